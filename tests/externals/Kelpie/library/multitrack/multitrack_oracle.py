#!/usr/bin/env python3
"""Independent reading of multitrack song files (python3-soundfile, numpy, sox, struct).

  join <expected> <channels> <part>...
      <expected> holds the source as interleaved 16-bit little-endian samples of <channels> channels;
      each <part> is its track files joined by commas, in track order. Prints "soundfile 1" when
      soundfile reads the parts, tracks side by side and parts one after another, as the source, and
      "sox 1" when sox joining each track's parts gives the same.
  cues <wav>
      The sample offsets of the cue points of a WAV file's "cue " chunk, one "cue <offset>" per line.
"""
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np
import soundfile


def read_int16(path):
    data, _ = soundfile.read(path, dtype="int16", always_2d=True)
    return data


def join(expected_path, channels, parts):
    expected = np.fromfile(expected_path, dtype="<i2").reshape(-1, channels)
    tracks = [p.split(",") for p in parts]
    whole = np.vstack([np.hstack([read_int16(t) for t in part]) for part in tracks])
    print("soundfile", int(whole.shape == expected.shape and np.array_equal(whole, expected)))
    with tempfile.TemporaryDirectory() as tmp:
        joined = []
        for k in range(len(tracks[0])):
            out = os.path.join(tmp, "track%d.wav" % k)
            subprocess.run(["sox"] + [part[k] for part in tracks] + [out], check=True)
            joined.append(read_int16(out))
        whole = np.hstack(joined)
    print("sox", int(whole.shape == expected.shape and np.array_equal(whole, expected)))


def cues(path):
    with open(path, "rb") as f:
        data = f.read()
    pos = 12
    while pos + 8 <= len(data):
        cid, size = struct.unpack_from("<4sI", data, pos)
        if cid == b"cue ":
            (count,) = struct.unpack_from("<I", data, pos + 8)
            for i in range(count):
                fields = struct.unpack_from("<II4sIII", data, pos + 12 + 24 * i)
                print("cue", fields[5])
        pos += 8 + size + (size & 1)


def main():
    if sys.argv[1] == "join":
        join(sys.argv[2], int(sys.argv[3]), sys.argv[4:])
    elif sys.argv[1] == "cues":
        cues(sys.argv[2])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
