#!/usr/bin/python3
"""The split between the library tree and the list view, as the user drags it, across a restart.

Usage: split_running_program.py <Plektra> <artefact folder>

A first run from an empty settings folder only quits. The second run finds the resizer bar between
tree and list on the screen, drags it 200 pixels to the right and quits with Ctrl+Q. Checked: the
bar stood where it was dragged to; Preferences.xml (read with lxml) holds a tree proportion other
than the default -0.22; the third run shows the bar where the second left it.
"""
import os
import sys

from lxml import etree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
DRAG = 200
BAR_DARK = (22, 22, 22)  # the bar's fill, 0xFF161616


def bar_x(program, artefacts, name):
    """The main-pane column where the resizer bar's dark fill begins, on a row through the list pane
    (the lower part of the player area); None when no bar is found."""
    img = program.shot(os.path.join(artefacts, name))
    px = img.load()
    ox, oy = program.origin
    pane_width = program.geometry(program.window)[2]
    pane_height = program.geometry(program.window)[3] - rp.MENU_BAR_HEIGHT
    y = oy + pane_height - 90
    # The tree starts right of the side column; the bar is a run of its fill, darker on its left.
    for x in range(ox + 200, ox + pane_width - 10):
        if px[x, y] == BAR_DARK and px[x + 1, y] == BAR_DARK and px[x - 1, y] != BAR_DARK:
            return x - ox
    return None


def stored_proportion(home):
    prefs = os.path.join(home, "config", "ALDOR", "Plektra", "Preferences.xml")
    values = [e.get("LibraryLayoutRelativeSize_Library") for e in etree.parse(prefs).iter()
              if e.get("LibraryLayoutRelativeSize_Library") is not None]
    return float(values[0]) if values else None


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("split_run_") as (home, display):
        rp.first_run(app, home, display, P)

        second = rp.Program(app, home, display.name)
        if not P.check(second.started and second.window != "", "the second run opened no window"):
            return
        start = rp.wait_until(lambda: bar_x(second, artefacts, "split_start.png"))
        if not P.check(start is not None, "no resizer bar between tree and list"):
            second.quit()
            return
        pane_height = second.geometry(second.window)[3] - rp.MENU_BAR_HEIGHT
        y = pane_height - 90
        second.drag([(start + 2, y)] + [(start + 2 + d, y) for d in range(20, DRAG + 1, 20)])
        # The bar lights up under the pointer: it is read with the pointer away.
        second.move_to(*second.on_screen(start + DRAG + 100, y))
        def moved():
            x = bar_x(second, artefacts, "split_dragged.png")
            return x if x not in (None, start) else None

        dragged = rp.wait_until(moved)
        P.check(dragged is not None and abs(dragged - (start + DRAG)) <= 3,
                "the bar did not follow the drag: %s, from %s" % (dragged, start))
        P.check(second.quit() == 0, "the second run did not end cleanly")

        proportion = stored_proportion(home)
        P.check(proportion is not None and abs(proportion + 0.22) > 0.05,
                "Preferences.xml keeps the tree at %s of the width" % proportion)

        third = rp.Program(app, home, display.name)
        if not P.check(third.started and third.window != "", "the third run opened no window"):
            return
        again = rp.wait_until(lambda: bar_x(third, artefacts, "split_restarted.png"))
        P.check(again is not None and dragged is not None and abs(again - dragged) <= 2,
                "after the restart the bar stands at %s, not where it was dragged to (%s)" % (again, dragged))
        P.check(third.quit() == 0, "the third run did not end cleanly")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
