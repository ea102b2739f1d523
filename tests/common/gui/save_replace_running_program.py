#!/usr/bin/python3
"""A save over a file that is there already asks first, in the running program.

Usage: save_replace_running_program.py <Plektra> <artefact folder>

A first run opens the debug window (Ctrl+Alt+Shift+D) and quits, so that its settings say where the
window was. Its own settings file is then changed to show the Calyx tab, with HD-ROOM as the reverb of
the program it starts with (Calyx can only save then). The second run's Save opens the file chooser in
the settings folder, where "old.calyx" holds 12 bytes; "old" is typed as the name (the save adds the
extension). The question must come, and Escape in it (No) must leave the 12 bytes as they were, also
after the program has quit. The same save answered with Return (Yes) then writes the voicing over it.
"""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from x_session import Display, Program, geometry, remove_home, wait_until  # noqa: E402

PROBLEMS = []
OLD = b"old voicing\n"
CALYX_TAB = 11
HD_ROOM = 12


def check(ok, what):
    if not ok:
        PROBLEMS.append(what)
    return ok


def preferences(home):
    for folder, _, files in os.walk(home):
        if "Preferences.xml" in files:
            return os.path.join(folder, "Preferences.xml")
    return None


def file_name_box(shot, box):
    """The chooser's file name field: the lowest band of rows of one colour other than the box's own
    that spans most of the window, as tall as a line of text (the file list above it is taller)."""
    x, y, w, h = box
    ground = shot.getpixel((x + 3, y + h // 2))
    field_rows = []
    for row in range(y, y + h):
        run_length = best = 0
        last = None
        for col in range(x, x + w):
            pixel = shot.getpixel((col, row))
            run_length = run_length + 1 if pixel == last and pixel != ground else 0
            last = pixel
            best = max(best, run_length)
        field_rows.append(best > w // 2)
    bands, start = [], None
    for i, field in enumerate(field_rows + [False]):
        if field and start is None:
            start = i
        elif not field and start is not None:
            bands.append((start, i))
            start = None
    fields = [b for b in bands if 12 <= b[1] - b[0] <= 32]
    if not fields:
        return None
    top, bottom = fields[-1]
    # The chooser is drawn once its file list shows above the field: a window mapped but not yet
    # painted shows what lies under it, where another band of rows can pass for the field.
    if not any(b[1] - b[0] >= 100 and b[1] <= top for b in bands):
        return None
    return x + w // 2, y + (top + bottom) // 2


def save_answered(program, artefacts, answer, tag):
    """Presses Calyx's Save, types "old" in the chooser and answers the question with `answer`;
    whether the question came."""
    debug = program.new_window(set(), "^PKDebugWindow$")
    if not check(debug, "no debug window (%s)" % tag):
        return False
    place = wait_until(lambda: geometry(program.env, debug))
    before = program.windows()
    # The Save button lies at (148, 43, 96, 24) of the tab, whose top left is the window's.
    program.click_at(place[0] + 196, place[1] + 55)
    chooser = program.new_window(before)
    if not check(chooser, "Save opened no file chooser (%s)" % tag):
        return False
    box = wait_until(lambda: geometry(program.env, chooser))
    field = [None]

    def field_drawn(shot):
        field[0] = file_name_box(shot, box)
        return field[0]

    # Read once the chooser has settled: a list still filling moves the field's band.
    chooser_box = (box[0], box[1], box[0] + box[2], box[1] + box[3])
    program.settled_shot(os.path.join(artefacts, "chooser_%s.png" % tag), chooser_box, shows=field_drawn)
    if not check(field[0], "no file name field found in the chooser (%s)" % tag):
        program.press("Escape", window=chooser)
        return False
    program.click_at(*field[0])
    check(program.press("ctrl+a", window=chooser), "the file chooser never took the focus (%s)" % tag)
    program.type("old", window=chooser)
    before = program.windows()
    program.press("Return", window=chooser)
    question = program.new_window(before, "^Confirm Save As$")
    program.shot(os.path.join(artefacts, "question_%s.png" % tag))
    if not check(question, "no question before old.calyx was replaced (%s)" % tag):
        # A chooser still open would hold the quit.
        program.press("Escape", window=chooser)
        return False
    check(program.press(answer, window=question), "the question never took the focus (%s)" % tag)
    check(wait_until(lambda: not program.windows("^Confirm Save As$")), "the question stayed after %s (%s)" % (answer, tag))
    return True


def main(app, artefacts):
    app = os.path.abspath(app)
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp(prefix="save_replace_run_")
    display = Display()
    here = os.getcwd()
    try:
        # The chooser starts in the working folder: the settings folder, which the test removes.
        os.chdir(home)
        first = Program(app, home, display.name)
        if not check(first.window, "the program opened no window"):
            first.quit()
            return
        before = first.windows()
        check(first.press("ctrl+alt+shift+d"), "the main window never took the focus for Ctrl+Alt+Shift+D")
        check(first.new_window(before, "^PKDebugWindow$"), "Ctrl+Alt+Shift+D opened no debug window")
        check(first.quit() == 0, "the first run did not end cleanly")
        path = preferences(home)
        if not check(path is not None, "no settings file after the first run"):
            return
        with open(path, encoding="utf-8") as f:
            text = f.read()
        text, tabs = re.subn(r'(<DebugWindow\b[^>]*\btab=")\d+"', r'\g<1>%d"' % CALYX_TAB, text)
        text, reverbs = re.subn(r'(<Reverb\b[^>]*?\bModel=")\d+(")', r"\g<1>%d\2" % HD_ROOM, text, count=1, flags=re.S)
        if not check(tabs == 1 and reverbs == 1, "the settings hold no debug window place or no reverb"):
            return
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

        old = os.path.join(home, "old.calyx")
        with open(old, "wb") as f:
            f.write(OLD)
        second = Program(app, home, display.name)
        asked = save_answered(second, artefacts, "Escape", "no")
        with open(old, "rb") as f:
            check(f.read() == OLD, "old.calyx changed although the question was answered No")
        check(second.quit() == 0, "the second run did not end cleanly")
        with open(old, "rb") as f:
            check(f.read() == OLD, "old.calyx changed after the program quit")
        if not asked:
            return

        third = Program(app, home, display.name)
        save_answered(third, artefacts, "Return", "yes")
        check(wait_until(lambda: open(old, "rb").read().startswith(b'<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<Calyx')),
              "old.calyx was not replaced by the voicing although the question was answered Yes")
        check(third.quit() == 0, "the third run did not end cleanly")
    finally:
        os.chdir(here)
        display.close()
        remove_home(home)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else tempfile.gettempdir())
    for problem in PROBLEMS:
        print("FAIL:", problem)
    print("ok" if not PROBLEMS else "%d problem(s)" % len(PROBLEMS))
    sys.exit(1 if PROBLEMS else 0)
