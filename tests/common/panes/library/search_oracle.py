#!/usr/bin/python3
"""The rows a search leaves in a library node, read independently from the library file: the songs of
the node (a list's entries, or every song of the lists below a folder), each by its song ID, whose
Artist, Name, Album, SongName or Genre holds every blank-separated word of the text, case ignored.

Usage: search_oracle.py <library.xml> <node ID> <text>
Prints the matching song IDs, sorted, one a line.
"""
import sys

from lxml import etree

ATTRIBUTES = ("Artist", "Name", "Album", "SongName", "Genre")


def main(argv):
    path, node_id, text = argv[1:4]
    root = etree.parse(path).getroot()
    songs = {e.get("ID"): e for e in root.iter("Item") if e.get("Type") == "Music"}
    node = root.find(".//*[@ID='%s']" % node_id)
    libraries = [node] if node.tag == "Library" else list(node.iter("Library"))
    found = set()
    for library in libraries:
        for entry in library.findall("Item"):
            original = entry.get("OriginalID") or entry.get("ID")
            if original in songs:
                found.add(original)
    words = [w.lower() for w in text.split(" ") if w.strip()]

    def matches(song):
        return all(any(w in (song.get(a) or "").lower() for a in ATTRIBUTES) for w in words)

    print("\n".join(sorted(i for i in found if matches(songs[i]))))


if __name__ == "__main__":
    main(sys.argv)
