#!/usr/bin/env python3
"""Writes Mp4GenreTable.cpp: the 149 genre names that an MP4 "gnre" item indexes (one based in the
file), built from the ID3v1 list of ID3v1Genres.cpp with the later extensions and the spellings this
table has always used. Run it from anywhere; it writes next to itself (or to the path given)."""
import pathlib
import re
import sys

here = pathlib.Path(__file__).resolve().parent
source = (here.parent / "ID3v1Genres.cpp").read_text(encoding="utf-8")
body = source[source.index("genreNames[id3v1GenreCount] = {"):]
body = body[:body.index("};")]
names = re.findall(r'"((?:[^"\\]|\\.)*)"', body)
assert len(names) == 126, len(names)

respelled = {
    81: "Folk/Rock",
    82: "National folk",
    84: "Fast-fusion",
    117: "Powder Ballad",
    123: "A Capella",
}
for index, name in respelled.items():
    names[index] = name

names += [
    "Goa", "Drum & Bass", "Club House", "Hardcore", "Terror", "Indie", "BritPop", "Afro-Punk",
    "Polsk Punk", "Beat", "Christian Gangsta", "Heavy Metal", "Black Metal", "Crossover",
    "Contemporary C", "Christian Rock", "Merengue", "Salsa", "Thrash Metal", "Anime", "JPop",
    "SynthPop", "Unknown",
]
assert len(names) == 149, len(names)

lines = [
    "// Written by make_mp4_genre_table.py from the ID3v1 list; edit the script, not this file.",
    '#include "externals/Kelpie/library/util/Mp4GenreTable.h"',
    "",
    "namespace kelpie",
    "{",
    "namespace",
    "{",
    "const char* const mp4GenreNames[mp4GenreCount] = {",
]
lines += [f'    "{n}", // {i}' for i, n in enumerate(names)]
lines += [
    "};",
    "} // namespace",
    "",
    "const char* getMp4GenreName (int index) noexcept",
    "{",
    "    return index >= 0 && index < mp4GenreCount ? mp4GenreNames[index] : nullptr;",
    "}",
    "} // namespace kelpie",
    "",
]
out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here / "Mp4GenreTable.cpp"
out.write_text("\n".join(lines), encoding="utf-8")
