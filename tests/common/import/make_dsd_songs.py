#!/usr/bin/python3
"""DSD songs with their tags, for the checks that add them to the library and play them:
make_dsd_songs.py OUTDIR [SECONDS] writes a stereo DSF ("a1.dsf", its ID3v2 tag written by mutagen)
and a stereo DSDIFF ("b2.dff", title and artist in its DIIN chunk) with the DSD fixtures' writers,
and prints, as JSON by path, the tags each holds as read back: the DSF's by mutagen. The titles
differ from the file names, so a library that shows them read the tags."""
import json
import os
import sys
from pathlib import Path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "externals", "Kelpie", "library", "data"))
import make_dsd_fixtures as fixtures  # noqa: E402
from mutagen.dsf import DSF  # noqa: E402
from mutagen.id3 import TALB, TCON, TIT2, TPE1  # noqa: E402

DSF_TAGS = {"Name": "Dune Sea", "Artist": "Kestrel Trio", "Album": "Far Shores", "Genre": "Jazz"}
DFF_TAGS = {"Name": "Harbour Lights", "Artist": "The Moorings"}


def make(folder, seconds=3.0, dsf=("a1.dsf", DSF_TAGS), dff=("b2.dff", DFF_TAGS), seed=31):
    """Writes the two songs into `folder`: (file name, tags) each; the tags read back, by path."""
    fixtures.out = Path(folder)
    fixtures.out.mkdir(parents=True, exist_ok=True)
    channel_bytes = int(2822400 * seconds / 8)
    made = {}
    if dsf:
        path = fixtures.out / dsf[0]
        fixtures.dsf(path.name, frames_bytes=channel_bytes, seed=seed)
        song = DSF(str(path))
        song.add_tags()
        for frame, key in ((TIT2, "Name"), (TPE1, "Artist"), (TALB, "Album"), (TCON, "Genre")):
            if key in dsf[1]:
                song.tags.add(frame(encoding=3, text=dsf[1][key]))
        song.save()
        read = DSF(str(path)).tags
        made[str(path)] = {key: str(read[frame.__name__]) for frame, key in
                           ((TIT2, "Name"), (TPE1, "Artist"), (TALB, "Album"), (TCON, "Genre")) if frame.__name__ in read}
    if dff:
        path = fixtures.out / dff[0]
        fixtures.dsdiff(path.name, frames_bytes=channel_bytes, seed=seed + 1,
                        diin=[fixtures.text_chunk(b"DITI", dff[1]["Name"].encode("latin-1")),
                              fixtures.text_chunk(b"DIAR", dff[1]["Artist"].encode("latin-1"))])
        made[str(path)] = dict(dff[1])
    for planar in fixtures.out.glob("*.planar"):
        planar.unlink()
    return made


if __name__ == "__main__":
    print(json.dumps(make(sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 3.0)))
