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
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
# The header driver and the routing driver, as the Save check beside this one loads them.
import save_then_kill  # noqa: E402

header = save_then_kill.header
routing_driver = save_then_kill.routing_driver
from running_program_support import geometry, press, settled_shot, wait_until  # noqa: E402  (on the path once the drivers are loaded)

shared = header.shared
check = shared.check
LEVEL = "//Autoload/EditedState/Item[@Type='Effect' or @Type='EffectEx']/ProgramLevel/@Param"



def in_session(prefix, checks_of):
    """A driver's main: `checks_of` (app, artefact namer, home, display) in a fresh settings folder
    on an X server of its own, both gone afterwards."""
    def main(app, artefacts):
        os.makedirs(artefacts, exist_ok=True)
        art = lambda name: os.path.join(artefacts, name)  # noqa: E731
        home = tempfile.mkdtemp(prefix=prefix)
        display = shared.Display()
        try:
            checks_of(app, art, home, display)
        finally:
            display.close()
            shutil.rmtree(home, ignore_errors=True)

    return main


def edit_then_kill(app, art, home, display):
    """A first run that only quits; a second run, with ticks every 1.5 s, that raises the level three
    steps and is killed once a tick wrote it. The level field as drawn after the edit and the level
    the tick wrote; (None, None) when a step failed."""
    program_id, _ = header.first_run(app, home, display)
    if program_id is None:
        return None, None
    stored = shared.autoload(home, LEVEL)
    if not check(stored != "", "the first run stored no edited level"):
        return None, None

    program = shared.Program(app, home, display.name, extra_env={"PLEKTRA_AUTOSAVE_PERIOD_MS": "1500"})
    origin = routing_origin(program)
    if not check(origin is not None, "the second run found no routing view"):
        program.quit()
        return None, None
    hx, hy = origin
    box = header.level_box(hx, hy)
    before = program.settled_shot(art("autosave_kill_before.png"), box=box).crop(box)
    header.raise_level(program, hx, hy, art("autosave_kill_clicked.png"))
    program.xdo("mousemove", "--sync", "5", "5")
    # Without the mouse over them the field's buttons are lit no more.
    edited = header.settled(program, art("autosave_kill_edited.png"), box=box).crop(box)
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
    return edited, edited_level


def start_with_alert(app, home, display, on_alert):
    """Starts the program, whose start waits on a modal alert after its main window is up: the alert
    (a window named as the program, narrower than the main window) is handed to `on_alert` and then
    answered with Return, so that the start ends. The program, once its start is over; `on_alert`
    is not called when no alert came."""
    started = {}
    thread = threading.Thread(target=lambda: started.setdefault("program", shared.Program(app, home, display.name)))
    thread.start()
    env = dict(os.environ, DISPLAY=display.name)

    def alert():
        for window in header.run(env, "xdotool", "search", "--onlyvisible", "--name", "^Plektra$", capture=True).split():
            out = header.run(env, "xdotool", "getwindowgeometry", "--shell", window, capture=True)
            width = dict(line.split("=", 1) for line in out.split() if "=" in line).get("WIDTH", "0")
            if 0 < int(width) < 900:
                return window
        return None

    window = wait_until(lambda: alert() or not thread.is_alive())
    if isinstance(window, str):
        x, y, w, h = geometry(env, window) or (0, 0, 1, 1)
        settled_shot(env, os.path.join(home, "alert_probe.png"), box=(x, y, x + w, y + h))  # drawn
        on_alert(window)
        check(press(env, window, "Return"), "the alert at the start never took the focus")
    thread.join()
    return started["program"]


def routing_origin(program):
    """The effect header's top left, found by the routing view's signal bar as the header driver
    finds it; None when it is not in the window."""
    probe = os.path.join(program.home, "routing_probe.png")

    def found():
        shot = program.shot(probe)
        return shared.find_routing(shot, (0, 0) + shot.size)

    origin = wait_until(found, step=1.0)
    return (origin[0], origin[1] - 62) if origin else None


def checks(app, art, home, display):
    edited, edited_level = edit_then_kill(app, art, home, display)
    if edited is None:
        return
    seen = []
    again = start_with_alert(app, home, display, lambda window: seen.append(window))
    check(len(seen) == 1, "the start after the kill showed no alert about the auto-save copy")
    origin = routing_origin(again)
    if not check(origin is not None, "the run after the kill found no routing view"):
        again.quit()
        return
    hx, hy = origin
    box = header.level_box(hx, hy)
    after = again.settled_shot(art("autosave_kill_after.png"), box=box, shows=lambda shot: header.same(shot.crop(box), edited)).crop(box)
    check(header.same(after, edited), "after the kill the level field is not drawn as it was after the edit")
    check(again.quit() == 0, "the run after the kill did not end cleanly")
    check(shared.autoload(home, LEVEL) == edited_level,
          "after the kill the settings hold the level %r, not the edited %r" % (shared.autoload(home, LEVEL), edited_level))


if __name__ == "__main__":
    routing_driver.run(in_session("autosave_kill_", checks), shared)
