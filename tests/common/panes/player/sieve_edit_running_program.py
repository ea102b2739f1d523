#!/usr/bin/python3
"""The transport strip's Sieve "Edit" button in the running program, on an X server of its own.

Usage: sieve_edit_running_program.py <Plektra> <artefact folder>

After a first run that only writes the settings, the second run clicks "Edit" (found from the strip's
top, which the pane finds by its gold rule): the Sieve edit panel must come up as a window of its own,
drawn (not one flat colour), and the button must light where the panel leaves it visible.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
EDIT = (563 + 21, 45 + 8)  # the button's middle in the strip, whose left edge is at 145


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("sieve_edit_run_") as (home, display):
        rp.first_run(app, home, display, P)
        program = rp.Program(app, home, display.name)
        if not P.check(program.window != "", "the program opened no window"):
            return
        top = rp.transport_top(program)
        x, y = 145 + EDIT[0], top + EDIT[1]
        ox, oy = program.origin
        before = program.shot(os.path.join(artefacts, "before.png"))
        program.click(x, y)
        if P.check(rp.wait_until(lambda: rp.panel_windows(program)), "Edit opened no Sieve edit panel"):
            wx, wy, ww, wh = program.geometry(rp.panel_windows(program)[0])
            panel = (wx, wy, wx + ww, wy + wh)
            button = (ox + x, oy + y - 6)
            hidden = wx <= ox + x < wx + ww and wy <= oy + y < wy + wh

            def drawn(shot):
                colours = shot.crop(panel).getcolors(1 << 16)
                return colours is None or len(colours) > 8

            def lit(shot):
                return hidden or shot.getpixel(button) != before.getpixel(button)

            # The panel's window is on the screen before its first paint, and the button lights with a
            # repaint of its own: read once both show.
            shot = program.settled_shot(os.path.join(artefacts, "panel.png"), panel,
                                        lambda shot: rp.changed_box(before, shot, panel) is not None and drawn(shot) and lit(shot))
            P.check(drawn(shot), "the panel is not drawn")
            P.check(lit(shot), "the Edit button did not light")
        P.check(program.quit() == 0, "the second run did not end cleanly")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
