#!/usr/bin/python3
"""A damaged auto-save copy beside a good library file: the start says what happened, in the running
program.

Usage: damaged_autosave_copy.py <Plektra> <artefact folder>

A first run writes the library file; a second run, with ticks every 1.5 s, edits the program until a
tick has written the auto-save copy, and is killed. The copy the program wrote is then cut in half,
newer than the library file. The next start must keep the cut copy aside byte for byte, load the
library file, and say so: its alert, read from the screen by tesseract, tells that the auto-save
copy could not be read and was kept aside and that the library file was loaded, names the kept
file, and does not say that a new library was created. After Ctrl+Q the library file is still a
library with the first run's programs.
"""
import glob
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import effect_section as header  # noqa: E402
from effect_section import check, edit_then_kill, geometry, in_session, start_with_alert, wait_until, x_session  # noqa: E402
from read_text import read_text  # noqa: E402


def checks(app, art, home, display):
    edited, _ = edit_then_kill(app, art, home, display)
    if edited is None:
        return
    folder = os.path.join(home, "config", "ALDOR", "Plektra")
    copy, library = os.path.join(folder, ".Libraries.xml"), os.path.join(folder, "Libraries.xml")
    if not check(os.path.exists(copy) and os.path.exists(library), "no auto-save copy beside the library file after the kill"):
        return
    with open(copy, "rb") as f:
        whole = f.read()
    half = whole[:len(whole) // 2]
    with open(copy, "wb") as f:
        f.write(half)
    later = os.path.getmtime(library) + 60
    os.utime(copy, (later, later))
    with open(library, "rb") as f:
        library_before = f.read()

    said = []

    def read_alert(window):
        # The alert's window is up a while before it is drawn, and until then its place still shows
        # what was there, the start's splash: it is read until it speaks of the auto-save copy.
        env = dict(os.environ, DISPLAY=display.name)

        def reading():
            screen = x_session.shot(env, art("damaged_copy_alert.png"))
            x, y, w, h = geometry(env, window) or (0, 0, 0, 0)
            said[:] = [read_text(screen.crop((x, y, x + w, y + h)), art("damaged_copy_alert_text.png"))]
            return "auto-save" in said[0]

        wait_until(reading, step=0.5)

    program = start_with_alert(app, home, display, read_alert)
    if not check(said, "the start showed no alert about the damaged copy"):
        program.quit()
        return
    print("the alert says: %s" % said[0])
    for words in ("auto-save copy", "could not be read", "kept aside", "loaded your library file", "libraries.damaged-"):
        check(words in said[0], "the alert does not say %r: %s" % (words, said[0]))
    check("created a new library" not in said[0], "the alert says a new library was created: %s" % said[0])
    kept = glob.glob(os.path.join(folder, ".Libraries.damaged-*"))
    if check(len(kept) == 1, "kept aside: %s" % kept):
        with open(kept[0], "rb") as f:
            check(f.read() == half, "the damaged copy was not kept byte for byte")
    check(program.quit() == 0, "the start with the damaged copy did not end cleanly")
    with open(library, "rb") as f:
        after = f.read()
    check(b"<Libraries" in after and after.count(b"Type=\"Effect") >= library_before.count(b"Type=\"Effect") > 0,
          "the library file lost the first run's programs")


if __name__ == "__main__":
    header.run(in_session("damaged_copy_", checks))
