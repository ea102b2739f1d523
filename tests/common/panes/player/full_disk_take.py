#!/usr/bin/python3
"""A take that cannot be written on a full disk is said at once, and the recorder goes back to rest,
in the running program.

Usage: full_disk_take.py <Plektra> <artefact folder>   (plekdrvd is the one beside Plektra)

The tests' preloaded guard (tests/support/OutsideHostGuard.c) makes the take folder a full disk: under
PLEKTRA_TEST_FULL_DISK every write to a file fails with ENOSPC, while an empty file can still be made,
as on a full ext4. A first run writes the settings and a run without the full disk records a take of
a second (so that the take folder is the one the program made, and the recorder is known to work
here); the run with the full disk then records as a user does, without a song (Ctrl+R, then Space),
with plekdrvd's virtual interface playing a tone on the guitar input.

Checked: an alert comes up while the take would run, and says, as tesseract reads it, that the take
cannot be written, which folder refused it (the take folder the program names in its --help) and the
system's reason (the disk is full). Once Return has closed it, no raw take lies anywhere under the
home, and the recorder is at rest: Ctrl+R and Space start a take again, which meets the full disk
again and says so again (a recorder still armed or running would take the keys as its stop). The
program then ends cleanly, and nothing more than the first take was filed. What the run on the full
disk printed (standard output and error) holds no control character but tabs and line ends: the
toolkit's alert sound is a bell character written there, which was all a full disk once got.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
import takes  # noqa: E402
from read_text import compact  # noqa: E402

P = rp.Problems()
WORDS = ("cannot write the take", "cannot be written", "take folder", "the disk is full", "record again")


def named_folder(text):
    """The folder the alert names, as tesseract read it: what stands between "take folder" and the
    reason in brackets, the blanks left out (the path has none)."""
    found = re.search(r"takefolder(/.+?)\(", compact(text))
    return found.group(1) if found else ""


def names(text, folder):
    """Whether the text names the folder (see takes.reads_as_folder)."""
    return takes.reads_as_folder(named_folder(text), folder)


def read_alert(program, artefacts, name, folder):
    """The text of the alert Ctrl+R and Space bring up, once two readings agree ("" when none came);
    Return closes it."""
    before = program.windows()
    program.keys("ctrl+r")
    program.keys("space")
    window = program.new_window(before, ".", accept=lambda w: 0 < program.geometry(w)[2] < 900)
    if not P.check(window, "%s: the take on the full disk brought up no alert (raw takes: %s)" % (name, takes.raw_takes(program.home))):
        return ""
    said = takes.read_alert(program, window, os.path.join(artefacts, name + "_alert.png"),
                            lambda text: names(text, folder) and all(compact(w) in compact(text) for w in WORDS))
    print("%s: the alert says: %s" % (name, said))
    P.check(names(said, folder), "%s: the alert names %r, not the take folder %s" % (name, named_folder(said), folder))
    for w in WORDS:
        P.check(compact(w) in compact(said), "%s: the alert does not say %r: %s" % (name, w, said))
    P.check(program.press("Return", window=window), "%s: the alert never took the focus" % name)
    P.check(rp.wait_until(lambda: window not in program.windows()), "%s: the alert stayed after Return" % name)
    return said


def checks(app, artefacts, home, display):
    if not P.check("OutsideHostGuard" in os.environ.get("LD_PRELOAD", ""),
                   "the tests' guard is not preloaded (LD_PRELOAD=%r): it makes the full disk" % os.environ.get("LD_PRELOAD")):
        return
    server, program, raw = takes.start_take(app, artefacts, home, display, P, "full_disk", seconds=1.0)
    if server is None:
        return
    try:
        if program is None:
            return
        program.keys("ctrl+r")
        P.check(program.quit() == 0, "the run that recorded the first take did not end cleanly")
        if not P.check(len(takes.recordings(home)) == 1, "the first take was not filed: %s" % takes.recordings(home)):
            return
        folder = takes.take_folder(app, home)
        if not P.check(folder and os.path.isdir(folder), "the program names no take folder that is there: %r" % folder):
            return

        said = os.path.join(artefacts, "full_disk_output.txt")
        with open(said, "wb") as output:
            program = rp.Program(app, home, display.name, {"PLEKTRA_TEST_FULL_DISK": folder}, args=(), output=output)
            if not P.check(program.window != "", "the run on the full disk opened no window"):
                return
            for name in ("first", "again"):
                read_alert(program, artefacts, name, folder)
                P.check(takes.raw_takes(home) == [], "%s: a raw take is left: %s" % (name, takes.raw_takes(home)))
            P.check(program.quit() == 0, "the run on the full disk did not end cleanly")
        with open(said, "rb") as output:
            printed = output.read()
        print("the run on the full disk printed: %r" % printed)
        controls = sorted({"0x%02x" % c for c in printed if c < 0x20 and c not in b"\t\n" or c == 0x7F})
        P.check(not controls, "the run on the full disk printed control characters %s: %r" % (", ".join(controls), printed))
        P.check(len(takes.recordings(home)) == 1, "the run on the full disk filed something: %s" % takes.recordings(home))
        P.check(takes.raw_takes(home) == [], "a raw take is left after the quit: %s" % takes.raw_takes(home))
    finally:
        server.stop()


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("full_disk_take_") as (home, display):
        checks(app, artefacts, home, display)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
