#!/usr/bin/python3
"""The CD window in German in the running program, with keys through the X server of its own.

Usage: escape_german_running_program.py <Plektra> <strings folder> <artefact folder>

The interface language is German (LANGUAGE=de). A first run from an empty settings folder only
quits. The second is started with a two-track BIN/CUE image on its command line, which opens the CD
window listing the image's tracks, all ticked. tesseract's German model reads the window's title and
its "Open Image..." button off the screen: the German table's texts, not the English ones. Escape
then closes the window as its close box does: the main pane shows again and nothing is imported.
File > Import CD... opens the window again (the menu's commands are back), and Escape closes it
again; Ctrl+Q quits.

Checked besides: after the quit All Music holds what it held after the first run (read from the
library file): Escape imported nothing.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import cd_image as cd  # noqa: E402
import running_plektra as rp  # noqa: E402
from read_text import letters, read_text  # noqa: E402

P = rp.Problems()
GERMAN = {"LANGUAGE": "de", "LC_ALL": "C.UTF-8"}
# In the window's own coordinates: its title over the plate's top rule, and the "Open Image..." button.
TITLE = (45, 8, 300, 28)
OPEN_IMAGE = (275, 406, 385, 432)


def reads(program, artefacts, name, box, wanted):
    """Whether tesseract's German model reads `wanted` in the window's `box`, once two readings agree."""
    readings = [None]

    def settled():
        shot = program.shot(os.path.join(artefacts, name + "_screen.png"))
        text = read_text(shot.crop(program.pane_box(box)), os.path.join(artefacts, name + ".png"), psm=7, language="deu")
        agreed = text == readings[0] and letters(wanted) in letters(text)
        readings[0] = text
        return agreed

    rp.wait_until(settled, step=0.5)
    print("%s reads %r" % (name, readings[0]))
    return P.check(letters(wanted) in letters(readings[0] or ""), "the window's %s reads %r, not %r" % (name, readings[0], wanted))


def closed_by_escape(program, artefacts, what):
    P.check(program.press("Escape"), "%s: the main window never took the focus for Escape" % what)
    closed = program.wait_for(lambda: not program.window_shown(artefacts), 20)
    program.settled_shot(os.path.join(artefacts, what.replace(" ", "_") + "_after_escape.png"), program.box())
    P.check(closed, "%s: Escape left the CD window open" % what)


def main(app, strings, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    german, english = rp.texts(strings, "ge"), rp.texts(strings)
    work = tempfile.mkdtemp(prefix="cd_escape_")
    try:
        cue, _ = cd.make_image(work, P)
        with rp.session("cd_escape_home_") as (home, display):
            rp.first_run(app, home, display, P, GERMAN)
            before = cd.music_paths(home)
            program = cd.Window(app, home, display.name, extra_env=GERMAN, args=("--sound=null", cue))
            if not P.check(program.window != "", "the second run opened no window"):
                return
            listed = program.wait_for(lambda: program.tracks_listed(artefacts, len(cd.SECTORS)), 60)
            program.shot(os.path.join(artefacts, "cd_window.png"))
            if P.check(listed, "the window did not list the image's tracks"):
                for name, box, key in (("title", TITLE, "ImportCD_WindowTitle"), ("open_image", OPEN_IMAGE, "ImportCD_OpenImageButton")):
                    P.check(german[key] != english[key], "%s: the German text is the English one" % key)
                    reads(program, artefacts, name, box, german[key])
                closed_by_escape(program, artefacts, "the listed image")

            # The menu's commands are back: the window opens again, and Escape closes it again.
            P.check(program.focus(), "the main window never took the focus back after Escape")
            program.open_import_cd()
            if P.check(program.wait_for(lambda: program.window_shown(artefacts), 30), "File > Import CD... showed no CD window after Escape"):
                closed_by_escape(program, artefacts, "the window opened again")
            P.check(program.quit() == 0, "the second run did not end cleanly")
            after = cd.music_paths(home)
            P.check(after == before, "Escape imported something: All Music held %s, then %s" % (before, after))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
    sys.exit(P.finish())
