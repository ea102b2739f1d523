#!/usr/bin/python3
"""Writes a library file for the library browser's tests and benchmark, from the built-in template.

Usage: make_library.py <template> <out.xml> <songs> <lists> <seed>

All Music gets <songs> songs; My Library gets the folder "Generated" (ID 9e...01) holding <lists>
lists, the second half of them in the sub-folder "Deeper" (ID 9e...02); each list holds references to
a random choice of the songs, so that songs are shared between lists. Names and artists mix upper
and lower case; some songs have no Time. The same arguments give the same file.
"""
import random
import sys

from lxml import etree

ALL_MUSIC = "3f0a9d5e7c2b4e61a8d4b0c7e915f2a3"
MY_LIBRARY = "52edcdf1cc59400ec4f036611a505d63"
FOLDER = "9e000000000000000000000000000001"
SUBFOLDER = "9e000000000000000000000000000002"
WORDS = ["love", "Night", "RIVER", "blue", "Stone", "fire", "Road", "echo", "Delta", "moon", "Rain", "alpha",
         "Zebra", "zulu", "Mango", "apple", "Apple", "bravo", "Charlie", "eclair", "Eclair"]


def main(argv):
    template, out, songs, lists, seed = argv[1], argv[2], int(argv[3]), int(argv[4]), int(argv[5])
    rnd = random.Random(seed)
    tree = etree.parse(template)
    root = tree.getroot()
    all_music = root.find(".//Library[@ID='%s']" % ALL_MUSIC)
    my_library = root.find(".//Folder[@ID='%s']" % MY_LIBRARY)
    artists = ["%s %s" % (rnd.choice(WORDS), rnd.choice(WORDS)) for _ in range(max(4, songs // 20))]
    ids = []
    for n in range(songs):
        song_id = "%032x" % rnd.getrandbits(128)
        ids.append(song_id)
        item = etree.SubElement(all_music, "Item")
        item.set("Type", "Music")
        item.set("ID", song_id)
        item.set("OriginalID", song_id)
        item.set("Name", " ".join(rnd.choice(WORDS) for _ in range(rnd.randint(1, 3))))
        artist = rnd.choice(artists)
        item.set("Artist", artist.upper() if rnd.random() < 0.2 else artist)
        if rnd.random() < 0.9:
            item.set("Time", "%.3f" % rnd.uniform(1, 600))
        item.set("Year", str(rnd.randint(1960, 2020)))
        item.set("DateAdded", "2009/%02d/%02d %02d:%02d:%02d" % (rnd.randint(1, 12), rnd.randint(1, 28),
                                                                rnd.randint(0, 23), rnd.randint(0, 59), rnd.randint(0, 59)))
        item.set("Path", "/nonexistent/song%d.wav" % n)
        item.set("Order", str(n))
    folder = etree.SubElement(my_library, "Folder", ID=FOLDER, OriginalID=FOLDER, Name="Generated", Place="Local")
    deeper = etree.SubElement(folder, "Folder", ID=SUBFOLDER, OriginalID=SUBFOLDER, Name="Deeper", Place="Local")
    for k in range(lists):
        parent = folder if k < (lists + 1) // 2 else deeper
        list_id = "9e1%029x" % k
        library = etree.SubElement(parent, "Library", ID=list_id, OriginalID=list_id, Name="List %d" % k, Place="Local")
        chosen = rnd.sample(ids, min(len(ids), max(1, songs * 2 // max(1, lists))))
        for order, song_id in enumerate(chosen):
            etree.SubElement(library, "Item", ID="%032x" % rnd.getrandbits(128), OriginalID=song_id, Order=str(order))
    tree.write(out, xml_declaration=True, encoding="UTF-8")


if __name__ == "__main__":
    main(sys.argv)
