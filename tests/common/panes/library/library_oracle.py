#!/usr/bin/python3
"""The folder view's rows of a library file as an independent reading of it: the songs of every list
below a folder, each song once, in decreasing order of the song IDs (as the library gathers a folder),
then sorted by an attribute.

Usage: library_oracle.py <library.xml> <folder ID> <attribute> <text|number|none> [reverse]
Prints one song ID a line, in row order. Text sorts like sorted(key=str.casefold); numbers read a
missing value as 0; both keep equal keys in their first order. With ORACLE_TIMING set it prints, instead
of the rows, the seconds the parse and the de-duplication and sort took.
"""
import os
import sys
import time

from lxml import etree


def main(argv):
    path, folder_id, attribute, kind = argv[1:5]
    reverse = len(argv) > 5 and argv[5] == "reverse"
    started = time.perf_counter()
    root = etree.parse(path).getroot()
    parsed = time.perf_counter()
    songs = {e.get("ID"): e for e in root.iter("Item") if e.get("Type") == "Music"}
    folder = root.find(".//Folder[@ID='%s']" % folder_id)
    found = set()
    for library in folder.iter("Library"):
        for entry in library.findall("Item"):
            original = entry.get("OriginalID") or entry.get("ID")
            if original in songs:
                found.add(original)
    rows = sorted(found, reverse=True)
    if kind == "text":
        rows = sorted(rows, key=lambda i: songs[i].get(attribute, "").casefold(), reverse=reverse)
    elif kind == "number":
        rows = sorted(rows, key=lambda i: float(songs[i].get(attribute, "0") or 0), reverse=reverse)
    done = time.perf_counter()
    if os.environ.get("ORACLE_TIMING"):
        # Seconds: parsing the file, then de-duplicating and sorting.
        print("%.6f %.6f" % (parsed - started, done - parsed))
        return
    print("\n".join(rows))


if __name__ == "__main__":
    main(sys.argv)
