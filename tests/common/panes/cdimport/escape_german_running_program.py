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
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import running_program as cd  # noqa: E402

rp = cd.rp
from running_program_support import read_text  # noqa: E402  (on the path running_plektra sets)

P = cd.P  # the problems its helpers find are this check's too
GERMAN = {"LANGUAGE": "de", "LC_ALL": "C.UTF-8"}
# In the window's own coordinates: its title over the plate's top rule, and the "Open Image..." button.
TITLE = (45, 8, 300, 28)
OPEN_IMAGE = (275, 406, 385, 432)


def texts(strings, language):
    return {e.tag: e.get("Text") for e in ET.parse(os.path.join(strings, language + ".xml")).getroot()}


def words(text):
    """The letters and digits of a text in lower case, blanks and dots left out: tesseract spaces and
    dots the narrow letters as it likes."""
    return "".join(c for c in text.lower() if c.isalnum())


def on_screen(program, box):
    """The screen's box of a box in the window's coordinates (the window is centred on the main pane)."""
    width, height = program.geometry(program.window)[2:]
    ox = program.origin[0] + (width - cd.PANE[0]) // 2
    oy = program.origin[1] + (height - rp.MENU_BAR_HEIGHT - cd.PANE[1]) // 2
    return (ox + box[0], oy + box[1], ox + box[2], oy + box[3])


def reads(program, artefacts, name, box, wanted):
    """Whether tesseract's German model reads `wanted` in the window's `box`, once two readings agree."""
    readings = [None]

    def settled():
        shot = program.shot(os.path.join(artefacts, name + "_screen.png"))
        text = read_text(shot, on_screen(program, box), os.path.join(artefacts, name + ".png"), "deu", line=True)
        agreed = text == readings[0] and words(wanted) in words(text)
        readings[0] = text
        return agreed

    rp.wait_until(settled, step=0.5)
    print("%s reads %r" % (name, readings[0]))
    return P.check(words(wanted) in words(readings[0] or ""), "the window's %s reads %r, not %r" % (name, readings[0], wanted))


def closed_by_escape(program, artefacts, what):
    P.check(program.press("Escape"), "%s: the main window never took the focus for Escape" % what)
    closed = program.wait_for(lambda: not program.window_shown(artefacts), 20)
    program.settled_shot(os.path.join(artefacts, what.replace(" ", "_") + "_after_escape.png"), program.box())
    P.check(closed, "%s: Escape left the CD window open" % what)


def main(app, strings, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    german, english = texts(strings, "ge"), texts(strings, "en")
    work = tempfile.mkdtemp(prefix="cd_escape_")
    try:
        cue, _ = cd.make_image(work)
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
            program.xdo("windowfocus", "--sync", program.window)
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
