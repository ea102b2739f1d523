#!/usr/bin/python3
"""A CD image ripped into the library in the running program, driven with real input (xdotool) on an
X server of its own.

Usage: running_program.py <Plektra> <artefact folder>

sox makes two tracks of tones (whole sectors of 16-bit little-endian stereo) that become one BIN
file with a cue sheet; cuetools (cueprint, cuebreakpoints) read the sheet back as a second opinion
of its layout (tests/support/cd_image.py). A first run from an empty settings folder only quits. The second opens File > Import
CD... from the menu, clicks the window's "Open Image...", types the sheet's path into the file
chooser, clicks Import, closes the completion question and quits. The third is started with the
sheet on its command line, which opens the window on the image; it clicks Import again and quits.

Checked: each run's ripping added two songs to All Music (read from the saved library after
quitting), whose files hold the sox-made samples of tracks 1 and 2 (numpy), and the two runs made
separate rip folders.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
import takes  # noqa: E402
from cd_image import OPEN_IMAGE, Window, check_ripped, make_image, music_paths  # noqa: E402

P = rp.Problems()


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    work = tempfile.mkdtemp(prefix="cdimage_run_")
    try:
        cue, tracks = make_image(work, P)
        with rp.session("cdimage_home_") as (home, display):
            rp.first_run(app, home, display, P)
            before = music_paths(home)
            # WAVE rippings, so that the samples can be compared whole.
            takes.choose_wave(home)

            # Through the window's own control.
            program = Window(app, home, display.name)
            if not P.check(program.window != "", "the second run opened no window"):
                return
            # The main window drawn, its menu bar too: the screen reads the same twice in a row.
            program.settled_shot(os.path.join(artefacts, "start.png"), program.box())
            program.focus()
            program.open_import_cd()
            P.check(program.wait_for(lambda: program.window_shown(artefacts), 30), "File > Import CD... showed no CD window")
            program.shot(os.path.join(artefacts, "cd_window.png"))
            program.pane_click(OPEN_IMAGE)
            program.wait_for(lambda: program.other_window() != "", 30)
            chooser = program.other_window()
            if P.check(chooser != "", "\"Open Image...\" opened no file chooser"):
                program.shot(os.path.join(artefacts, "chooser.png"))
                P.check(rp.open_in_chooser(program, chooser, cue), "the file chooser never took the focus")
                P.check(program.wait_for(lambda: program.other_window() == "", 20), "the file chooser stayed open")
                program.rip(artefacts, "button", P)
            P.check(program.quit() == 0, "the second run did not end cleanly")
            first = check_ripped(home, before, tracks, "Open Image...", P)

            # From the command line.
            program = Window(app, home, display.name, args=("--sound=null", cue))
            if P.check(program.window != "", "the third run opened no window"):
                program.rip(artefacts, "command_line", P)
                P.check(program.quit() == 0, "the third run did not end cleanly")
            second = check_ripped(home, before + first, tracks, "command line", P)
            P.check(not first or not second or os.path.dirname(first[0]) != os.path.dirname(second[0]),
                    "the second rip went into the first rip's folder")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
