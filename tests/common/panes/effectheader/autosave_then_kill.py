#!/usr/bin/python3
"""An edit that an auto-save tick has written is there after a crash, in the running program.

Usage: autosave_then_kill.py <Plektra> <artefact folder>

A first run with a fresh settings folder only quits; its settings name the current program and its
edited level. The second run, with the auto-save period shortened to 1.5 s (PLEKTRA_AUTOSAVE_PERIOD_MS),
raises the program's level by three steps with the mouse; once a tick has written the new level into the settings
file (read with xmllint, no fixed wait), the program is killed with SIGKILL. The third run must
draw the level field as the second run showed it after the edit (its pixels), and after Ctrl+Q
its settings must still hold the edited level.
"""
import os
import shutil
import signal
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
# The header driver and the routing driver, as the Save check beside this one loads them.
import save_then_kill  # noqa: E402

header = save_then_kill.header
routing_driver = save_then_kill.routing_driver
from running_program_support import wait_until  # noqa: E402  (on the path once the drivers are loaded)

shared = header.shared
check = shared.check
LEVEL = "//Autoload/EditedState/Item[@Type='Effect' or @Type='EffectEx']/ProgramLevel/@Param"


def level_box(hx, hy):
    """The level field, right of the routing view's top (its buttons, which light under the mouse,
    to its right)."""
    return (hx + 700, hy + 62, hx + 700 + 85, hy + 62 + 30)


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    home = tempfile.mkdtemp(prefix="autosave_kill_")
    display = shared.Display()
    try:
        checks(app, art, home, display)
    finally:
        display.close()
        shutil.rmtree(home, ignore_errors=True)


def checks(app, art, home, display):
    program_id, _ = header.first_run(app, home, display)
    if program_id is None:
        return
    stored = shared.autoload(home, LEVEL)
    if not check(stored != "", "the first run stored no edited level"):
        return

    os.environ["PLEKTRA_AUTOSAVE_PERIOD_MS"] = "1500"
    try:
        program, (hx, hy) = header.start(app, home, display)
    finally:
        del os.environ["PLEKTRA_AUTOSAVE_PERIOD_MS"]
    if program is None:
        return
    box = level_box(hx, hy)
    before = program.shot(art("autosave_kill_before.png")).crop(box)
    for _ in range(3):
        program.xdo("mousemove", "--sync", str(hx + 700 + 85 + 5), str(hy + 62 + 3 + 6 + 5), "click", "1")
        time.sleep(0.4)
    program.xdo("mousemove", "--sync", "5", "5")
    time.sleep(0.4)
    edited = program.shot(art("autosave_kill_edited.png")).crop(box)
    check(not header.same(before, edited), "the level field did not change on its up button")
    # A tick writes the edit (each click of the up button raises the level by one step of 1);
    # only a tick can have written it, since nothing quit.
    def level():
        try:
            return float(shared.autoload(home, LEVEL))
        except ValueError:
            return None

    written = wait_until(lambda: level() == float(stored) + 3)
    check(written, "no auto-save tick wrote the edited level (the settings hold %r)" % shared.autoload(home, LEVEL))
    edited_level = shared.autoload(home, LEVEL)
    print("level %s at the first quit, %s written by a tick" % (stored, edited_level))
    os.kill(program.process.pid, signal.SIGKILL)
    program.process.wait(timeout=20)

    again, (hx, hy) = header.start(app, home, display)
    if not check(again is not None, "the run after the kill found no routing view"):
        return
    after = again.shot(art("autosave_kill_after.png")).crop(level_box(hx, hy))
    check(header.same(after, edited), "after the kill the level field is not drawn as it was after the edit")
    # The start after a crash says that it loaded the auto-save copy; the alert is answered first.
    main_window = again.current_window()
    alerts = header.windows(again) - {main_window}
    check(len(alerts) == 1, "the start after the kill showed %d alerts, not the one about the auto-save copy" % len(alerts))
    for box_window in alerts:
        again.xdo("windowfocus", "--sync", box_window)
        again.xdo("key", "--window", box_window, "Return")
        wait_until(lambda: box_window not in header.windows(again))
    check(again.quit() == 0, "the run after the kill did not end cleanly")
    check(shared.autoload(home, LEVEL) == edited_level,
          "after the kill the settings hold the level %r, not the edited %r" % (shared.autoload(home, LEVEL), edited_level))


if __name__ == "__main__":
    routing_driver.run(main, shared)
