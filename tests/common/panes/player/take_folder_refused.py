#!/usr/bin/python3
"""A take folder that is not the user's alone is refused with an alert that says why, in the running
program.

Usage: take_folder_refused.py <Plektra> <artefact folder>

With PLEKTRA_HOME set the takes lie in $PLEKTRA_HOME/tmp. For each case of the table that folder is
made as the case says (open to every user, or a link to a private folder elsewhere); the program
starts, Ctrl+R (Record) is pressed in its focused main window, and the alert that comes up is read
off the screen by tesseract, until two readings agree: it names the folder (a letter or two of its
random name may be misread) and says what is wrong with it. Once it is answered, no take lies anywhere under the home, nothing was filed, and the
program ends cleanly.
"""
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
import takes  # noqa: E402
from read_text import compact  # noqa: E402

P = rp.Problems()


def open_to_everyone(folder, home):
    os.makedirs(folder, exist_ok=True)
    os.chmod(folder, 0o777)


def a_link(folder, home):
    private = os.path.join(home, "elsewhere")
    os.makedirs(private, mode=0o700, exist_ok=True)
    shutil.rmtree(folder, ignore_errors=True)
    os.symlink(private, folder)


# (name, how the take folder is made, the words the alert must say besides the folder)
CASES = [
    ("open_to_others", open_to_everyone, ("cannot record", "take folder", "open to other users", "mode 0777", "yours alone")),
    ("link", a_link, ("cannot record", "take folder", "is a link", "remove the link")),
]


def named_folder(text):
    """The folder the alert's text names, as tesseract read it: what stands between "take folder" and
    the words after the path, the blanks left out (the path has none)."""
    found = re.search(r"takefolder(/.+?)(?:isopen|isalink|belongs|cannot)", compact(text))
    return found.group(1) if found else ""


def says(text, words):
    """Whether the text holds the words, read as the path is, without blanks."""
    return compact(words) in compact(text)


def names(text, folder):
    """Whether the text names the folder (see takes.reads_as_folder)."""
    return takes.reads_as_folder(named_folder(text), folder)


def case(app, artefacts, home, display, name, make, words):
    art = lambda what: os.path.join(artefacts, "%s_%s" % (name, what))  # noqa: E731
    folder = os.path.join(home, "tmp")
    make(folder, home)
    program = rp.Program(app, home, display.name)
    if not P.check(program.window != "", "%s: the program opened no window" % name):
        return
    before = program.windows()
    P.check(program.press("ctrl+r"), "%s: the main window never took the focus for Ctrl+R" % name)
    # The alert: a window of the program narrower than its main window.
    window = program.new_window(before, ".", accept=lambda w: 0 < program.geometry(w)[2] < 900)
    if P.check(window, "%s: Record brought up no alert" % name):
        said = takes.read_alert(program, window, art("alert.png"), lambda text: names(text, folder) and all(says(text, w) for w in words))
        print("%s: the alert says: %s" % (name, said))
        P.check(names(said, folder), "%s: the alert names %r, not the take folder %s" % (name, named_folder(said), folder))
        for w in words:
            P.check(says(said, w), "%s: the alert does not say %r: %s" % (name, w, said))
        P.check(program.press("Return", window=window), "%s: the alert never took the focus" % name)
        P.check(rp.wait_until(lambda: rp.alert_window(program) is None), "%s: the alert stayed after Return" % name)
    P.check(takes.raw_takes(home) == [], "%s: a take was begun: %s" % (name, takes.raw_takes(home)))
    P.check(program.quit() == 0, "%s: the program did not end cleanly" % name)
    P.check(takes.recordings(home) == [], "%s: something was filed: %s" % (name, takes.recordings(home)))
    if os.path.islink(folder):
        os.unlink(folder)
    else:
        shutil.rmtree(folder)


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("take_folder_refused_") as (home, display):
        rp.first_run(app, home, display, P)
        for name, make, words in CASES:
            case(app, artefacts, home, display, name, make, words)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
