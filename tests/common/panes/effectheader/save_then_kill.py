#!/usr/bin/python3
"""Save reaches the disk at once, in the running program: a kill right after it loses nothing.

Usage: save_then_kill.py <Plektra> <artefact folder>

A first run with a fresh settings folder only quits; its library file and Autoload EffectID name the
current program. The second run raises the program's level with the mouse, clicks Save, answers the
overwrite question with Return and, as soon as the question has gone, is killed with SIGKILL: no quit
and no auto-save copy can write anything after that. The library file must hold the changed program
(read with ElementTree, beside the copy the first run wrote), and a third run must start from it and
quit cleanly.
"""
import os
import shutil
import signal
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import effect_section as header  # noqa: E402
from effect_section import check, wait_until  # noqa: E402

SAVE = (380, 32, 66, 19)


def program_elements(path, program_id):
    """The serialised elements that are the program or refer to it, in file order."""
    root = ET.parse(path).getroot()
    found = []
    for e in root.iter():
        ids = {header.plain(e.get("ID")), header.plain(e.get("OriginalID"))}
        if program_id in ids:
            found.append(ET.tostring(e))
    return found


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp(prefix="save_kill_")
    display = header.Display()
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    try:
        program_id, libraries = header.first_run(app, home, display)
        if program_id is None:
            return
        before = program_elements(libraries, program_id)
        shutil.copy(libraries, art("library_before.xml"))
        if not check(before, "the library holds no element of program %s" % program_id):
            return

        program, origin = header.start(app, home, display)
        if program is None:
            return
        hx, hy = origin
        # The level field's up button, right of the routing view's top: an edit Save can keep.
        check(header.raise_level(program, hx, hy, art("save_kill_edited.png")), "the level field did not change on its up button")
        shown = header.windows(program)
        header.click(program, hx, hy, SAVE)
        box = program.new_window(shown)
        program.shot(art("save_kill_question.png"))
        if check(box, "Save asked nothing before saving over the program"):
            check(program.press("Return", window=box), "the overwrite question never took the focus")
            check(wait_until(lambda: box not in program.windows()), "Return did not close the overwrite question")
        # The question goes before Save writes (on a slow machine the write comes noticeably later):
        # the kill follows as soon as the library file holds the change. Only Save can have written
        # it: the quit never came, and the auto-save copy is a file of its own.
        wait_until(lambda: program_elements(libraries, program_id) != before)
        # Killed the moment Save has written: nothing of the program runs after this.
        os.kill(program.process.pid, signal.SIGKILL)
        program.process.wait(timeout=20)

        after = program_elements(libraries, program_id)
        shutil.copy(libraries, art("library_after_kill.xml"))
        check(after and after != before, "the library file does not hold the saved program after the kill")

        third = header.Program(app, home, display.name)
        check(third.window != "", "the run after the kill opened no window")
        third.settled_shot(art("save_kill_after.png"))
        check(third.quit() == 0, "the run after the kill did not end cleanly")
        check(program_elements(libraries, program_id) == after, "the run after the kill lost the saved program")
    finally:
        display.close()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    header.run(main)
