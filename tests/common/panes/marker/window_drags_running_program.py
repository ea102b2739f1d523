#!/usr/bin/python3
"""The floating windows dragged quickly by their backgrounds in the running program, on an X server
of its own.

Usage: window_drags_running_program.py <Plektra> <artefact folder>

Each of the marker list (Ctrl+M), the pedal settings (Ctrl+P) and the Sieve panel (E) is opened with
its key, pressed on its background and dragged there as fast as xdotool's moves come: the window
must end as far from where it stood as the pointer went, 120 left and 90 down, and the key closes it
again. A window that measured the moves which came while it was being moved from its place before
went 70 and 50 pixels further than the pointer.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
from running_plektra import x_session  # noqa: E402

P = rp.Problems()
# The pointer's moves from the press; each window's key and a point of its background, from its
# top-left corner (None for the middle of its width).
DRAG = [(-10, 5), (-60, 45), (-120, 90)]
WINDOWS = [
    ("the marker list", "ctrl+m", (None, 8)),
    ("the pedal settings", "ctrl+p", (200, 12)),
    ("the Sieve panel", "e", (150, 203)),
]


def drag_by_background(program, artefacts, name, key, grip):
    known = program.windows()
    if not P.check(program.press(key), "the main window never took the focus for %s" % key):
        return
    # The window the program keeps above the main window, larger than a hint's placeholder: not the
    # fading picture of the one closed before.
    window = program.new_floating_window(known, accept=lambda w: min((x_session.geometry(program.env, w) or (0, 0, 0, 0))[2:]) > 40)
    placed = window and x_session.geometry(program.env, window)
    if not P.check(placed, "%s opened no window for %s" % (key, name)):
        return
    x, y, width, _ = placed
    gx, gy = x + (width // 2 if grip[0] is None else grip[0]), y + grip[1]
    program.drag_along([(gx, gy)] + [(gx + dx, gy + dy) for dx, dy in DRAG])
    wanted = (x + DRAG[-1][0], y + DRAG[-1][1])

    def stands():
        now = x_session.geometry(program.env, window)
        return now[:2] if now else "nowhere (its window is gone)"

    moved = rp.wait_until(lambda: stands() == wanted)
    if not P.check(moved, "%s dragged from %s by %s stands at %s, not at %s" % (name, (x, y), DRAG[-1], stands(), wanted)):
        program.shot(os.path.join(artefacts, "window_drags_%s.png" % key.replace("+", "_")))
    P.check(program.press(key), "the main window never took the focus for %s again" % key)
    P.check(rp.wait_until(lambda: window not in program.windows()), "%s left %s open" % (key, name))


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("window_drags_run_") as (home, display):
        program = rp.Program(app, home, display.name)
        if not P.check(program.started and program.window != "", "the program opened no window"):
            return
        for name, key, grip in WINDOWS:
            drag_by_background(program, artefacts, name, key, grip)
        P.check(program.quit() == 0, "the program did not end cleanly")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
