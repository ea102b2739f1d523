#!/usr/bin/python3
"""A library that cannot be written is said at once and again at the quit, in the running program.

Usage: library_not_saved_running_program.py <Plektra> <artefact folder>   (plekdrvd beside Plektra)

For each case of the table a first run writes the settings and the library file; then the library
file (or the folder it lies in) is made unwritable: read-only by chmod, or, for root, whom a mode
does not stop, immutable (chattr +i); or the second run finds the settings folder's disk full (the
tests' preloaded guard answers its writes there with ENOSPC; left out where the guard is not
preloaded, as in the sanitizer trees). The second run records a take without a song as a user does
(Ctrl+R, Space; a 220 Hz tone on the virtual interface's guitar input) and stops it (Space): the
take is filed in My Recordings, and the alert that comes up, read off the screen by tesseract, must
say that the library could not be saved, name the library file and give the system's reason in the
alert's words. Ctrl+Q then brings the alert up again: the library still cannot be saved, and the
changes were kept in the auto-save copy beside it, or, when the folder takes no copy either, in the
state folder (under PLEKTRA_HOME), which the alert names; that copy, read back, holds the take. The
library file stays byte for byte what the first run wrote. Once it is writable again, a third run
starts: its box says that it loaded the copy the quit kept (not that the program was not shut down
properly), and names it; after its quit the library file, read by lxml, lists the take in My
Recordings once and everything the first run wrote, and no copy, temporary file or filing note is
left.
"""
import difflib
import glob
import os
import re
import subprocess
import sys

from lxml import etree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import running_plektra as rp  # noqa: E402
import takes  # noqa: E402
from read_text import compact, window_text  # noqa: E402

P = rp.Problems()
ROOT = os.geteuid() == 0


def library_folder(home):
    return os.path.dirname(rp.preferences_file(home))


def block(path):
    """Makes `path` unwritable for the program: a mode for a user, immutable for root."""
    if ROOT:
        subprocess.run(["chattr", "+i", path], check=True)
    else:
        os.chmod(path, 0o555 if os.path.isdir(path) else 0o444)


def unblock(path):
    if ROOT:
        subprocess.run(["chattr", "-i", path], check=True)
    else:
        os.chmod(path, 0o755 if os.path.isdir(path) else 0o644)


# The system's reason as the English table words it: root meets the immutable file (EPERM), a user
# the mode (EACCES); the full disk, ENOSPC.
REASON = "the operation is not permitted" if ROOT else "access is denied"
FULL_REASON = "the disk is full"


def copy_beside(home):
    return os.path.join(library_folder(home), ".Libraries.xml")


def copy_in_state(home):
    """Where the copy goes when the settings folder takes none: the state folder under PLEKTRA_HOME."""
    return os.path.join(home, "state", "Plektra", ".Libraries.xml")


# (name, what is made unwritable (None: the settings folder's disk is full), the reason the alerts
# give, where the quit keeps the changes)
CASES = [
    ("read_only_file", lambda home: os.path.join(library_folder(home), "Libraries.xml"), REASON, copy_beside),
    ("read_only_folder", library_folder, REASON, copy_in_state),
    ("full_disk", None, FULL_REASON, copy_in_state),
]
# The preloaded guard stands in for the full disk; the sanitizer trees run without it.
GUARDED = "OutsideHostGuard" in os.environ.get("LD_PRELOAD", "")


def says(text, words):
    return compact(words) in compact(text)


def names(text, path, before, after):
    """Whether the text names `path` between the words `before` and `after`: tesseract may misread a
    letter or two of the random folder names, but no other path reads this close and ends as this."""
    found = re.search(re.escape(compact(before)) + r"(/.+?)" + re.escape(compact(after)), compact(text))
    named = found.group(1) if found else ""
    return named.endswith("/plektra/libraries.xml") and difflib.SequenceMatcher(None, named, path.lower()).ratio() >= 0.9


def alert_saying(program, art, words, seconds=rp.WAIT_SECONDS):
    """The box whose text holds `words` once two readings of it agree: (window, text); (None, last
    text read) by the deadline. Other boxes (the take's progress window) come and go meanwhile."""
    seen = {}
    last = [""]

    def settled():
        for window in rp.alert_windows(program):
            text = window_text(program, window, art)
            last[0] = text
            if says(text, words) and seen.get(window) == text:
                return window
            seen[window] = text
        return None

    window = rp.wait_until(settled, seconds, step=0.5)
    return (window, seen.get(window, "")) if window else (None, last[0])


def answer(program, window, what):
    """Return on the box; whether it went."""
    P.check(program.press("Return", window=window), "%s: the box never took the focus" % what)
    return P.check(rp.wait_until(lambda: window not in program.windows()), "%s: the box stayed after Return" % what)


def listed_once_with_the_first_run(home, first_ids, what):
    library = os.path.join(library_folder(home), "Libraries.xml")
    try:
        root = etree.parse(library).getroot()
    except (OSError, etree.XMLSyntaxError) as e:
        P.check(False, "%s: the library file does not parse: %s" % (what, e))
        return
    listed = takes.listed(home)
    P.check(listed.count("My Recording 1") == 1, "%s: My Recordings lists %s, not the take once" % (what, listed))
    ids = {e.get("ID") for e in root.iter("Item")}
    missing = sorted(first_ids - ids)
    P.check(not missing, "%s: the library file lost %d items of the first run, such as %s" % (what, len(missing), missing[:3]))


def case(app, artefacts, name, make_path, reason, kept_in):
    art = lambda what: os.path.join(artefacts, "%s_%s" % (name, what))  # noqa: E731
    with rp.session("library_not_saved_%s_" % name) as (home, display):
        if not takes.first_run_in_wave(app, home, display, P):
            return
        library = os.path.join(library_folder(home), "Libraries.xml")
        with open(library, "rb") as f:
            first = f.read()
        first_ids = {e.get("ID") for e in etree.fromstring(first).iter("Item")}
        blocked = make_path(home) if make_path else None
        if blocked:
            block(blocked)
        kept = kept_in(home)
        server = takes.daemon(app, home, artefacts, name)
        try:
            if not P.check(server.began is not None, "%s: plekdrvd did not serve: %s" % (name, server.said())):
                return
            full = {} if blocked else {"PLEKTRA_TEST_FULL_DISK": library_folder(home)}
            program = rp.Program(app, home, display.name, args=(), extra_env=full)
            if not P.check(program.window != "", "%s: the second run opened no window" % name):
                return
            raw = takes.record(program, home, 3.0)
            if not P.check(raw is not None, "%s: no take was recorded: %s" % (name, takes.raw_takes(home))):
                program.process.kill()
                return
            P.check(program.press("space"), "%s: the main window did not take the focus for the stop" % name)
            filed = rp.wait_until(lambda: [os.path.basename(f) for f in takes.recordings(home)] == ["My Recording 1.wav"]
                                  and not takes.raw_takes(home))
            P.check(filed, "%s: the take was not filed: %s" % (name, takes.recordings(home)))

            window, said = alert_saying(program, art("alert.png"), "could not be saved")
            print("%s: the alert after the take says: %s" % (name, said))
            if P.check(window, "%s: no alert said that the library could not be saved (last read: %s)" % (name, said)):
                P.check(names(said, library, "write the library to", "("), "%s: the alert does not name %s: %s" % (name, library, said))
                P.check(says(said, "(" + reason + ")"), "%s: the alert does not give the reason %r: %s" % (name, reason, said))
                answer(program, window, name + " (the first alert)")

            # The quit says it again, and waits for the answer before it ends.
            P.check(program.press("ctrl+q"), "%s: the main window did not take the focus for Ctrl+Q" % name)
            window, said = alert_saying(program, art("quit_alert.png"), "still cannot write")
            print("%s: the alert at the quit says: %s" % (name, said))
            if P.check(window, "%s: the quit said nothing of the unsaved library (last read: %s)" % (name, said)):
                P.check(names(said, library, "write the library to", "("), "%s: the quit's alert does not name %s: %s" % (name, library, said))
                P.check(says(said, "(" + reason + ")"), "%s: the quit's alert does not give the reason %r: %s" % (name, reason, said))
                P.check(says(said, "kept in"), "%s: the quit's alert does not say where the changes were kept: %s" % (name, said))
                P.check(compact(os.path.basename(os.path.dirname(kept)) + "/.libraries.xml").lower() in compact(said).lower(),
                        "%s: the quit's alert does not name the copy %s: %s" % (name, kept, said))
                P.check(program.alive(), "%s: the program ended before the quit's alert was answered" % name)
                answer(program, window, name + " (the quit's alert)")
            try:
                P.check(program.process.wait(timeout=60 * rp.wait_scale()) == 0,
                        "%s: the second run did not end cleanly" % name)
            except subprocess.TimeoutExpired:
                P.check(False, "%s: the second run did not end after its quit" % name)
                program.process.kill()
                program.process.wait()
            if blocked:
                unblock(blocked)
            with open(library, "rb") as f:
                P.check(f.read() == first, "%s: the library file the first run wrote was changed" % name)
            # Read back independently: the copy the quit named holds the take.
            P.check(os.path.exists(kept) and "My Recording 1" in open(kept, encoding="utf-8", errors="replace").read(),
                    "%s: the copy %s does not hold the take" % (name, kept))

            # Writable again: a start and a quit leave the library file right.
            third = rp.Program(app, home, display.name, args=())
            if not P.check(third.window != "", "%s: the third run opened no window" % name):
                return
            # The start says what happened, in a box of its own: the library file not written at
            # the quit, and the copy it loaded.
            window, said = alert_saying(third, art("third_start_alert.png"), "have been loaded from there")
            print("%s: the third start says: %s" % (name, said))
            if P.check(window, "%s: the third start did not say it loaded the kept copy (last read: %s)" % (name, said)):
                P.check(not says(said, "not shutdown properly"), "%s: the third start calls the clean quit a crash: %s" % (name, said))
                P.check(compact(os.path.basename(os.path.dirname(kept)) + "/.libraries.xml").lower() in compact(said).lower(),
                        "%s: the third start does not name the copy %s: %s" % (name, kept, said))
                answer(third, window, name + " (the third start's box)")
            P.check(third.quit() == 0, "%s: the third run did not end cleanly" % name)
            listed_once_with_the_first_run(home, first_ids, name)
            folder = library_folder(home)
            left = [n for n in os.listdir(folder) if n == ".Libraries.xml" or ".tmp-" in n]
            P.check(not left, "%s: left in the settings folder: %s" % (name, left))
            P.check(not os.path.exists(copy_in_state(home)), "%s: the copy in the state folder stayed" % name)
            notes = glob.glob(os.path.join(home, "**", "*.filing"), recursive=True)
            P.check(not notes, "%s: filing notes left: %s" % (name, notes))
        finally:
            server.stop()
            if blocked and os.path.exists(blocked):
                subprocess.run(["chattr", "-i", blocked], stderr=subprocess.DEVNULL) if ROOT else os.chmod(blocked, 0o755)


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    for name, make_path, reason, kept_in in CASES:
        if make_path is None and not GUARDED:
            print("%s: left out, the guard that stands in for a full disk is not preloaded in this tree" % name)
            continue
        case(app, artefacts, name, make_path, reason, kept_in)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
