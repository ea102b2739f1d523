#!/usr/bin/python3
"""A library of 200,000 songs in the running program: a search typed as soon as the window is up, and
every song still there after a restart.

Usage: large_library_running_program.py <Plektra> <artefact folder>

A first run from an empty settings folder only quits. Its library file is then filled through the
library browser's generator (make_library.py, the program's own file as the template) with 200,000
songs in All Music and two lists, and three more songs whose names hold a word no other song holds.
The second run is timed from its spawn to its window; as soon as the window shows its panes, All
Music is clicked in the tree and the word typed into the transport strip's search field once it shows
itself open; the field must keep the focus while the word is typed. Checked: the list
shows exactly three rows (the fourth row of the table stays empty) within the deadline; after Ctrl+Q
the library file (read with lxml) holds every song of before, the three included. The third run
searches again and finds the three. The settings folder is gone afterwards, once the device daemon
has ended too.
"""
import os
import subprocess
import sys
import time

from lxml import etree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
SONGS = 200000
ALL_MUSIC = "3f0a9d5e7c2b4e61a8d4b0c7e915f2a3"
WORD = "Quokkatune"
FOUND = ["%s Sunrise" % WORD, "Blue %s" % WORD.upper(), "Night %s Road" % WORD.lower()]
# Main-pane places below the transport strip's top (the lowest gold rule, rp.transport_top): the
# search field at the strip's right, All Music in the tree, and the Name cells of the table's rows.
SEARCH = (894, 40)
TREE_ALL_MUSIC = (225, 104)
ROW_NAME_X = (405, 470)
FIRST_ROW_Y, ROW_HEIGHT = 97, 16


def library_file(home):
    for folder, _, files in os.walk(home):
        if "Libraries.xml" in files:
            return os.path.join(folder, "Libraries.xml")
    return None


def fill_library(path):
    """The generator's 200,000 songs and two lists, then the three songs with the word."""
    made = path + ".made"
    subprocess.run(["/usr/bin/python3", os.path.join(HERE, "make_library.py"), path, made, str(SONGS), "2", "7"],
                   check=True)
    tree = etree.parse(made)
    all_music = tree.getroot().find(".//Library[@ID='%s']" % ALL_MUSIC)
    for n, name in enumerate(FOUND):
        song_id = "5a%030x" % (n + 1)
        etree.SubElement(all_music, "Item", Type="Music", ID=song_id, OriginalID=song_id, Name=name, Artist="Perf",
                         Path="/nonexistent/found%d.wav" % n, Order=str(SONGS + n))
    tree.write(made, xml_declaration=True, encoding="UTF-8")
    os.replace(made, path)
    return song_ids(path)


def song_ids(path):
    root = etree.parse(path).getroot()
    all_music = root.find(".//Library[@ID='%s']" % ALL_MUSIC)
    return [e.get("ID") for e in all_music.findall("Item") if e.get("Type") == "Music"]


def row_has_text(img, program, top, row):
    """Whether the Name cell of a table row shows text: light pixels on the row's dark fill."""
    px = img.load()
    ox, oy = program.origin
    y0 = oy + top + FIRST_ROW_Y + row * ROW_HEIGHT
    light = 0
    for y in range(y0 - 5, y0 + 5):
        for x in range(ox + ROW_NAME_X[0], ox + ROW_NAME_X[1]):
            r, g, b = px[x, y][:3]
            light += 1 if min(r, g, b) >= 150 else 0
    return light >= 8


def white_field(img, box):
    """Whether the search field's window shows its white ground: the field open to type in."""
    crop = img.crop(box).convert("L")
    return sum(1 for v in crop.getdata() if v >= 240) * 2 >= crop.width * crop.height


def search(program, artefacts, name):
    """All Music, then the word into the search field; the rows with text once they settle."""
    shot = os.path.join(artefacts, name)
    # As a user would, once the window shows its panes and keeps still: two screenshots agree.
    program.settled_shot(shot, program.box())
    top = rp.transport_top(program)
    program.click(TREE_ALL_MUSIC[0], top + TREE_ALL_MUSIC[1])
    # The field types in a window of its own, which a slow program maps a while after the click:
    # keys typed before it has the focus go to the main window.
    before = program.windows()
    program.click(SEARCH[0], top + SEARCH[1])
    field = program.new_window(before, seconds=60)
    if not P.check(program.focus(field), "the search field opened no window of its own to type in"):
        return None
    # Typed once the field shows itself open (its white ground) and still has the focus, as a user
    # who types on seeing it; the program must not take the focus away from it afterwards.
    box = program.box(field)
    P.check(program.settled_shot(shot, box, shows=lambda img: white_field(img, box), or_none=True) is not None,
            "the search field's window never showed the field open (%s)" % name)
    P.check(program.focus(field), "the search field lost the focus before the typing began")
    program.type(WORD.lower(), window=field)
    # Keys sent on now would give the field the focus again: a focus the program took away while
    # the word was typed is a fault, seen here.
    P.check(rp.x_session.has_focus(program.env, field),
            "the search field lost the focus while the word was typed")
    program.keys("Return", window=field)

    def three_rows():
        img = program.shot(shot)
        rows = [row_has_text(img, program, top, r) for r in range(4)]
        return rows if rows == [True, True, True, False] else None

    # A deadline only against a search that never ends: under ThreadSanitizer on a busy machine a
    # search has taken four minutes. Scaled by PLEKTRA_TEST_WAIT_SCALE like every wait.
    return rp.wait_until(three_rows, seconds=300)


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("large_library_run_") as (home, display):
        rp.first_run(app, home, display, P)
        path = library_file(home)
        if not P.check(path is not None, "the first run wrote no library file"):
            return
        before = fill_library(path)
        P.check(len(before) == SONGS + len(FOUND), "the generated library holds %d songs" % len(before))

        spawned = time.monotonic()
        second = rp.Program(app, home, display.name)
        if not P.check(second.started and second.window != "", "the second run opened no window"):
            return
        print("window after %.2f s" % (time.monotonic() - spawned))
        typed = time.monotonic()
        P.check(search(second, artefacts, "large_search.png") is not None,
                "the search for %r did not leave exactly three rows (large_search.png)" % WORD)
        print("three rows %.2f s after the search began" % (time.monotonic() - typed))
        P.check(second.quit() == 0, "the second run did not end cleanly")
        after = song_ids(path)
        P.check(sorted(after) == sorted(before),
                "after the restart the library holds %d songs, %d of before missing"
                % (len(after), len(set(before) - set(after))))

        third = rp.Program(app, home, display.name)
        if not P.check(third.started and third.window != "", "the third run opened no window"):
            return
        P.check(search(third, artefacts, "large_search_again.png") is not None,
                "after the restart the search for %r did not leave exactly three rows" % WORD)
        P.check(third.quit() == 0, "the third run did not end cleanly")
        P.check(sorted(song_ids(path)) == sorted(before), "the third run lost songs")
    # Nothing stays in the shared temporary folder, also once the device daemon has ended.
    rp.wait_until(lambda: not rp.x_session.daemons_serving(home), 2 * rp.WAIT_SECONDS)
    P.check(not os.path.exists(home), "the settings folder %s stayed behind" % home)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
