#!/usr/bin/python3
"""A library file whose root carries a million attributes neither holds the start nor loses the library.

Usage: crowded_root_start.py <Plektra> <artefact folder>

A first run writes the settings and the library. The second run adds a song made by sox through File >
Add to Library and quits, so that the library file names it. Then 1,000,000 attributes of distinct
names go onto the file's root element (12 MB; no version of the program writes them: a damaged or
hostile file of the kind a user may have). Every name was put into the toolkit's name pool, which took
each new one longer than the one before: the start stayed under the splash screen for over four
minutes. The third run must finish its start within a few seconds of the runs before, its library
still holding the song; it adds a second song and quits. The file it saved holds both songs, and its
root none of the million attributes (the library keeps no attributes it does not know beyond a few).
"""
import os
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
ATTRIBUTES = 1000000
# How much longer than the runs before it the start with the crowded file may take, in seconds.
LATER_START = 10.0


def library_file(home):
    return os.path.join(os.path.dirname(rp.preferences_file(home)), "Libraries.xml")


def song_paths(path):
    """The Path of every element of the saved library, read back by another XML reader."""
    return {e.get("Path") for e in ET.parse(path).getroot().iter() if e.get("Path")}


def crowd_the_root(path):
    """The file's root start tag gets ATTRIBUTES attributes of names the program does not know."""
    with open(path, "rb") as f:
        text = f.read()
    at = text.index(b"<", text.index(b"?>") + 2 if text.startswith(b"<?xml") else 0)
    while text[at + 1:at + 2] in (b"!", b"?"):  # comments and instructions before the root
        at = text.index(b"<", at + 1)
    end = text.index(b">", at)
    end -= 1 if text[end - 1:end] == b"/" else 0
    crowd = b"".join(b' x%d="1"' % i for i in range(ATTRIBUTES))
    with open(path + ".crowded", "wb") as f:
        f.write(text[:end] + crowd + text[end:])
    os.replace(path + ".crowded", path)


def sox_song(path, frequency):
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", "5", "sine", str(frequency), "vol", "-12dB"],
                   check=True)


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("crowded_root_") as (home, display):
        first_song, second_song = os.path.join(home, "kept song.wav"), os.path.join(home, "added song.wav")
        sox_song(first_song, 440)
        sox_song(second_song, 660)
        second, starts = rp.second_run(app, home, display, P)
        if second is None:
            return
        added = rp.add_to_library(second, first_song, P)
        P.check(second.quit() == 0, "the second run did not end cleanly")
        if not added or not P.check(first_song in song_paths(library_file(home)), "the second run's library names no song"):
            return

        crowd_the_root(library_file(home))
        size = os.path.getsize(library_file(home))
        started = time.monotonic()
        third = rp.Program(app, home, display.name)
        waited = time.monotonic() - started
        print("the library file of %.1f MB: main window after %.1f s (the runs before: %s)"
              % (size / 1e6, waited, ", ".join("%.1f s" % s for s in starts)))
        if not P.check(third.started and third.window != "", "no main window after %.0f s: the crowded file held the start" % waited):
            third.process.kill()
            third.process.wait()
            return
        P.check(waited < max(starts) + LATER_START * rp.wait_scale(),
                "the start took %.1f s, the runs before at most %.1f s" % (waited, max(starts)))
        third.shot(os.path.join(artefacts, "started.png"))
        P.check(not [name for _, name in rp.other_windows(third) if name], "the start showed %s" % rp.other_windows(third))
        if rp.add_to_library(third, second_song, P):
            third.shot(os.path.join(artefacts, "added.png"))
        P.check(third.quit() == 0, "the third run did not end cleanly")

        saved = library_file(home)
        paths = song_paths(saved)
        P.check(first_song in paths, "the saved library lost the song of the file that was loaded: %s" % sorted(paths))
        P.check(second_song in paths, "the saved library lacks the song the third run added: %s" % sorted(paths))
        root = ET.parse(saved).getroot()
        crowd = [name for name in root.attrib if name.startswith("x") and name[1:].isdigit()]
        P.check(len(crowd) <= 1000, "the saved root still carries %d of the attributes put on it" % len(crowd))
        print("the saved file: %.2f MB, its root with %d of the %d attributes" % (os.path.getsize(saved) / 1e6, len(crowd), ATTRIBUTES))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
