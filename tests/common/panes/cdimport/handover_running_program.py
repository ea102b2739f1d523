#!/usr/bin/python3
"""A CD image given to a second start while Plektra runs opens the running program's CD window on it.

Usage: handover_running_program.py <Plektra> <artefact folder>

The image is the two-track BIN/CUE of the CD import checks (tests/support/cd_image.py) (sox, with cuetools as a second opinion). A
first run from an empty settings folder only quits. The second runs on; a third start, from the
image's own folder with the sheet's bare name on its command line, hands its command line over to it
and ends with 0 without a window of its own. The running program's CD window must list both tracks;
Import rips them, and after the quit All Music holds the image's samples (numpy).
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
import takes  # noqa: E402
from cd_image import Window, check_ripped, make_image, music_paths  # noqa: E402

P = rp.Problems()


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    work = tempfile.mkdtemp(prefix="cdhandover_run_")
    try:
        cue, tracks = make_image(work, P)
        with rp.session("cdhandover_home_") as (home, display):
            rp.first_run(app, home, display, P)
            before = music_paths(home)
            takes.choose_wave(home)  # WAVE rippings, whose samples can be compared whole
            program = Window(app, home, display.name)
            if not P.check(program.window != "", "the running program opened no window"):
                return
            program.shot(os.path.join(artefacts, "handover_running.png"))
            try:
                later = subprocess.run([os.path.abspath(app), "--sound=null", os.path.basename(cue)], cwd=work, env=program.env,
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                       timeout=60 * rp.wait_scale())
                P.check(later.returncode == 0, "the later start ended with %d: %s" % (later.returncode, later.stdout))
            except subprocess.TimeoutExpired:
                P.check(False, "the later start did not hand over and end")
            P.check(program.process.poll() is None, "the running program ended")
            program.rip(artefacts, "handover", P)
            P.check(program.quit() == 0, "the running program did not end cleanly")
            check_ripped(home, before, tracks, "handed over", P)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
