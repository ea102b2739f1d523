#!/usr/bin/python3
"""Makes the media reader target's seeds (corpus/media_read): short songs of every format the media
reader takes, each as it is and followed by the tails of the song-tail checks: zeros (a download that
reserved its size), junk, its header again and again, and the song cut inside its last frame; a DSDIFF
song also with its form's size never written. Each tail is longer than the target's read gate allows
past the audio (fuzz/MediaReadFuzz.cpp), and every seed fits in -max_len=65536.

Usage: make_media_read.py [folder]   (corpus/media_read beside this script by default; needs ffmpeg)

The first byte of a seed picks the reader, as the target reads it: 0 QuickTime (M4A, MP3), 1 Windows
Media (WMA, MP3), 2 the general one.
"""
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TAIL = 36 << 10
QUICKTIME, WINDOWS_MEDIA, GENERAL = 0, 1, 2

# Name, extension, ffmpeg's arguments, the reader, and where the audio begins (None: ffprobe tells).
FORMATS = [
    ("flac", "flac", ["-c:a", "flac"], GENERAL),
    ("mp3", "mp3", ["-c:a", "libmp3lame", "-b:a", "32k"], WINDOWS_MEDIA),
    ("mp3-quicktime", "mp3", ["-c:a", "libmp3lame", "-b:a", "32k"], QUICKTIME),
    ("m4a", "m4a", ["-c:a", "aac", "-b:a", "32k", "-movflags", "+faststart"], QUICKTIME),
    ("ogg", "ogg", ["-c:a", "libvorbis", "-q:a", "0"], GENERAL),
    ("opus", "opus", ["-c:a", "libopus", "-b:a", "16k"], GENERAL),
    ("wma", "wma", ["-c:a", "wmav2", "-b:a", "32k"], WINDOWS_MEDIA),
    ("wav", "wav", ["-c:a", "pcm_alaw"], GENERAL),
    ("aiff", "aiff", ["-c:a", "pcm_s16be"], GENERAL),
]
# The DSD songs are the DSD readers' own seeds, with their header's length.
DSD = [("dsf", os.path.join(HERE, "dsf_read", "seed.dsf"), 92), ("dsdiff", os.path.join(HERE, "dsdiff_read", "mono.dff"), 126)]


def encode(fmt, folder):
    path = os.path.join(folder, "song." + fmt[1])
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=0.2",
                    "-ac", "1", "-map_metadata", "-1", "-fflags", "+bitexact"] + fmt[2] + [path], check=True)
    with open(path, "rb") as f:
        return f.read()


def audio_start(song, ext, folder):
    path = os.path.join(folder, "start." + ext)
    with open(path, "wb") as f:
        f.write(song)
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "packet=pos", "-read_intervals", "%+#1",
                          "-of", "csv=p=0", path], stdout=subprocess.PIPE, text=True, check=True).stdout
    return int(out.split()[0].split(",")[0])


def tails(song, header):
    junk = random.Random(1234).randbytes(TAIL)
    repeated = (header * (TAIL // len(header) + 1))[:TAIL]
    return {"none": song, "zeros": song + bytes(TAIL), "junk": song + junk, "header": song + repeated, "cut": song[:len(song) - len(song) // 8]}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "media_read")
    os.makedirs(out, exist_ok=True)
    seeds = {}
    with tempfile.TemporaryDirectory() as work:
        for fmt in FORMATS:
            song = encode(fmt, work)
            for tail, data in tails(song, song[:audio_start(song, fmt[1], work)]).items():
                seeds["%s-%s" % (fmt[0], tail)] = bytes([fmt[3]]) + data
    for name, path, header_bytes in DSD:
        with open(path, "rb") as f:
            song = f.read()
        for tail, data in tails(song, song[:header_bytes]).items():
            seeds["%s-%s" % (name, tail)] = bytes([GENERAL]) + data
        if name == "dsdiff":
            unsized = song[:4] + bytes(8) + song[12:]
            seeds["dsdiff-form-size-zero"] = bytes([GENERAL]) + unsized
            seeds["dsdiff-form-size-zero-junk"] = bytes([GENERAL]) + unsized + random.Random(99).randbytes(TAIL)
    for name, data in sorted(seeds.items()):
        assert len(data) <= 65536, name
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
