#!/usr/bin/python3
"""DSF and DSDIFF songs come into the library by every road and play, in the running program.

Usage: dsd_songs_running_program.py <Plektra> <artefact folder>   (plekdrvd beside Plektra)

The songs are made by tests/common/import/make_dsd_songs.py (the DSD fixtures' writers; the DSF's
ID3v2 tag written by mutagen), their titles unlike their file names. plekdrvd serves the program
with the virtual interface, silence on its guitar input, and writes what the program plays. A first
run writes the settings; the second run
  - adds a DSF through File > Add to Library, its path typed into the chooser's file box;
  - drops a DSDIFF on the library's list, as a file manager drops it (XDND, text/uri-list);
  - drops a folder holding a DSF, a DSDIFF, a text file and a damaged DSF: one notice, read off the
    screen by tesseract, names the text file and the damaged song with why;
and after each, double clicks the new song's row, found by the title its tags give: the player's
display shows that title and its time runs. After the quit, the library file (read by lxml) holds
the four songs with the tags an independent reader (mutagen, or the DSDIFF's own chunk) finds, and
the sound the program played (the daemon's output) is not silent.
"""
import difflib
import os
import sys

import numpy
from lxml import etree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import make_dsd_songs  # noqa: E402  (the fixture maker beside this check, which no test runs)
import running_plektra as rp  # noqa: E402
from file_port import RATE, read_output, silence_file  # noqa: E402
from read_text import compact, read_text  # noqa: E402

P = rp.Problems()
ALL_MUSIC = "3f0a9d5e7c2b4e61a8d4b0c7e915f2a3"
SECONDS = 20.0  # long enough to be still playing while a busy machine reads the display
LIST_DROP = (640, 150)  # a point of the library's list, from the transport strip's top


def screen_text(program, box, path):
    """The words the reader takes from the screen's box (left, top, right, bottom) now (see read_text)."""
    return read_text(program.shot(path).crop(box), path)


def reads_as(text, words, ratio=0.8):
    """Whether `words` stand in the text, give or take a letter tesseract misread."""
    text, words = compact(text), compact(words.lower())
    if words in text:
        return True
    n = len(words)
    return any(difflib.SequenceMatcher(None, text[i:i + n], words).ratio() >= ratio for i in range(max(1, len(text) - n + 1)))


# ---- the checks ---------------------------------------------------------------------------------

def import_ended(program, art, notice_words=None):
    """Waits until the import's windows are gone; with `notice_words`, the notice of the files not
    taken must come and say each of them (it is answered with Return). Its text, or ""."""
    said = ""
    if notice_words:
        seen = {}

        def notice():
            for window in rp.alert_windows(program):
                text = screen_text(program, program.box(window), art)
                if "not added" in text and seen.get(window) == text:
                    return window
                seen[window] = text
            return None

        window = rp.wait_until(notice, step=0.5)
        said = seen.get(window, "") if window else ""
        print("the notice says: %s" % said)
        if P.check(window, "no notice named the files the folder import did not take"):
            for words in notice_words:
                P.check(reads_as(said, words, 0.9), "the notice does not say %r: %s" % (words, said))
            P.check(program.press("Return", window=window), "the notice never took the focus")
    P.check(rp.wait_until(lambda: not rp.alert_windows(program)), "a box of the import stayed: %s" % rp.alert_windows(program))
    return said


def row_of(program, top, title, art, rows=6):
    """The list's row that shows `title` (its Name cell read by tesseract), once the list shows it;
    None by the deadline."""
    ox, oy = program.origin

    def find():
        for row in range(rows):
            y = oy + top + rp.FIRST_ROW_Y + row * rp.ROW_HEIGHT
            if reads_as(screen_text(program, (ox + 398, y - 8, ox + 600, y + 8), art), title):
                return row + 1  # 0 is false to wait_until
        return None

    found = rp.wait_until(find, step=0.5)
    return found - 1 if found else None


def plays(program, top, row, title, art):
    """Double clicks the row; whether the display then shows the title and a time that runs."""
    rp.open_row(program, top, rp.FIRST_ROW_Y + row * rp.ROW_HEIGHT)
    display = rp.display_text_box(program, top)
    readings = []

    def running():
        # The display takes turns with the song's name and artist above its running time: the
        # title has been read, and a later reading differs from the one before it.
        readings.append(screen_text(program, display, art))
        named = any(reads_as(text, title) for text in readings)
        return named and len(readings) > 1 and readings[-1] != readings[-2]

    ok = rp.wait_until(running, step=1.0)
    print("the display playing %r reads: %s" % (title, readings[-1] if readings else ""))
    return ok


def stored_songs(home):
    library = os.path.join(os.path.dirname(rp.preferences_file(home)), "Libraries.xml")
    root = etree.parse(library).getroot()
    all_music = root.find(".//Library[@ID='%s']" % ALL_MUSIC)
    return {e.get("Path"): e for e in (all_music.iter("Item") if all_music is not None else [])}


def checks(app, artefacts, home, display):
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    songs = os.path.join(home, "songs")
    tags = {}
    tags.update(make_dsd_songs.make(os.path.join(songs, "chosen"), SECONDS, dff=None))
    tags.update(make_dsd_songs.make(os.path.join(songs, "dropped"), SECONDS, dsf=None, seed=41))
    album = os.path.join(songs, "album")
    tags.update(make_dsd_songs.make(album, SECONDS, dsf=("c3.dsf", {"Name": "Salt Flats", "Artist": "Kestrel Trio", "Album": "Far Shores"}),
                                    dff=("d4.dff", {"Name": "Night Ferry", "Artist": "The Moorings"}), seed=51))
    with open(os.path.join(album, "liner notes.txt"), "w") as f:
        f.write("words")
    with open(os.path.join(album, "broken.dsf"), "wb") as f:
        f.write(b"DSD not really a song")

    rp.first_run(app, home, display, P, {"PLEKTRA_DEVICE_SOCKET": os.path.join(home, "first.sock")})
    guitar = os.path.join(home, "silence.wav")
    silence_file(guitar, 600)
    plekdrvd = os.path.join(os.path.dirname(os.path.abspath(app)), "plekdrvd")
    output = os.path.join(home, "played.wav")
    server = rp.FilePortDaemon(plekdrvd, os.path.join(home, "plekdrv.sock"), guitar, output, art("plekdrvd.log"))
    try:
        if not P.check(server.began is not None, "plekdrvd did not serve: %s" % server.said()):
            return
        program = rp.Program(app, home, display.name, args=())
        if not P.check(program.window != "", "the second run opened no window"):
            return
        top = rp.transport_top(program)
        ox, oy = program.origin

        # The chooser: the DSF's path typed into its file box.
        chosen = os.path.join(songs, "chosen", "a1.dsf")
        if rp.add_to_library(program, chosen, P):
            import_ended(program, art("chooser_box.png"))
            row = row_of(program, top, "Dune Sea", art("chooser_row.png"))
            if P.check(row is not None, "All Music does not list the chosen DSF by its title"):
                P.check(plays(program, top, row, "Dune Sea", art("chooser_display.png")), "the chosen DSF did not play")

        # A drop of one DSDIFF on the list, and of the folder.
        for name, paths, title, notice in (
                ("drop", [os.path.join(songs, "dropped", "b2.dff")], "Harbour Lights", None),
                ("folder", [album], "Night Ferry", ["liner notes.txt: not a kind of file the library takes",
                                                     "broken.dsf: not readable as a song"])):
            program.shot(art(name + "_before.png"))
            dropped = program.drop_files(ox + LIST_DROP[0], oy + top + LIST_DROP[1], paths)
            if not P.check(dropped, "%s: the list did not take the drop" % name):
                continue
            import_ended(program, art(name + "_box.png"), notice)
            row = row_of(program, top, title, art(name + "_row.png"))
            if P.check(row is not None, "%s: All Music does not list %r" % (name, title)):
                P.check(plays(program, top, row, title, art(name + "_display.png")), "%s: %r did not play" % (name, title))
        P.check(program.quit() == 0, "the second run did not end cleanly")
    finally:
        server.stop()

    stored = stored_songs(home)
    for path, expected in tags.items():
        song = stored.get(path)
        if not P.check(song is not None, "the library file does not hold %s" % path):
            continue
        for key, value in expected.items():
            P.check(song.get(key) == value, "%s: stored %s %r, the file's tag says %r" % (os.path.basename(path), key, song.get(key), value))
        P.check(song.get("Kind") == ("DSF" if path.endswith(".dsf") else "DSDIFF"), "%s: stored Kind %r" % (path, song.get("Kind")))
    for name in ("liner notes.txt", "broken.dsf"):
        P.check(os.path.join(album, name) not in stored, "the library took %s" % name)
    samples = read_output(output) * 32767
    windows = samples[:len(samples) // RATE * RATE].reshape(-1, RATE)
    loudest = float(numpy.sqrt((windows ** 2).mean(axis=1)).max()) if len(windows) else 0.0
    print("the loudest second of what the program played: RMS %.0f of 32767" % loudest)
    P.check(loudest > 100, "what the program played is silent (loudest second RMS %.1f)" % loudest)


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("dsd_songs_") as (home, display):
        checks(app, artefacts, home, display)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
