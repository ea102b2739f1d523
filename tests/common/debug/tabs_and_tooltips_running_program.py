#!/usr/bin/python3
"""The debug window's tab menu and tooltips in the running program, on a 1024 x 768 screen of its own.

Usage: tabs_and_tooltips_running_program.py <Plektra> <artefact folder>

First run: Ctrl+Alt+Shift+D opens the window at its own size and in its place from the first sight,
where the tab bar shows only its first tabs. A press on the bar's "+" that lasts a moment, as a
hand's does, opens the menu of the other tabs, and choosing "Calyx" in it shows that tab; after the
quit the stored tab is 11. The next runs open the window by themselves on the tab stored for them:
over the Reference tab's "JUCE API" link its address shows as a tooltip at the link's bottom-right
corner, and over the Routing tab's "ms to spend moving" slider the slider's tooltip shows at its
corner.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from running_plektra import Display, changed_box, debug_element, remove_home, run, wait_until, x_session  # noqa: E402

Program = x_session.Program

PROBLEMS = []
WIDTH, HEIGHT = 1024, 768
PANE = (550, 450)
TAB_BAR_DEPTH = 25
# The tabs that find no room at the window's own size, in their order: the menu lists them so.
HIDDEN_TABS = ["Metronome", "Dialog", "UserInfo", "Mixer", "Hardware", "Calyx", "Amp", "Tuner", "Loudness"]
FIRST_HIDDEN_INDEX = 6


def check(ok, what):
    if not ok:
        PROBLEMS.append(what)
    return ok


class Run(Program):
    def debug_window(self):
        return self.find_window("^PKDebugWindow$")

    def debug_geometry(self):
        """The shown debug window's (x, y, width, height) on the screen, or None."""
        window = self.debug_window()
        return x_session.geometry(self.env, window) if window else None

    def debug_origin(self):
        """The debug window's top-left corner on the screen once it has its own size and has drawn
        its page, or None. A slow program maps the window a while before it paints it, and until
        then the screen shows what lies under it: a reading taken then as the one to compare with
        differs from every later one."""
        found = [None]

        def sized():
            geometry = self.debug_geometry()
            if geometry is None or geometry[2:] != PANE:
                return False
            found[0] = geometry[:2]
            return True

        if not wait_until(sized, step=0.5):
            return None
        shot_path = os.path.join(self.home, "debug_drawn.png")
        if not wait_until(lambda: page_drawn(self.shot(shot_path), found[0]), step=0.3):
            return None
        return found[0]

    def settled_shot(self, path, box, differs_from=None, where=None):
        """A screenshot whose `box` reads the same twice in a row (and, with `differs_from`, differs
        from that screenshot there, or within `where` when given); None when it never settles so by
        the deadline."""
        def differs(shot):
            return differs_from is None or changed_box(differs_from, shot, where or box) is not None

        return super().settled_shot(path, box, differs, threshold=24, or_none=True)


def page_drawn(shot, origin):
    """Whether the debug window's page shows its white ground at its four corners: the program
    under it is dark there."""
    ox, oy = origin
    page_bottom = PANE[1] - TAB_BAR_DEPTH
    corners = ((3, 3), (PANE[0] - 4, 3), (3, page_bottom - 4), (PANE[0] - 4, page_bottom - 4))
    return all(min(shot.getpixel((ox + x, oy + y))) >= 235 for x, y in corners if 0 <= ox + x < WIDTH and 0 <= oy + y < HEIGHT)


def within(origin, x, y, w, h):
    ox, oy = origin
    return (max(0, ox + x), max(0, oy + y), min(WIDTH, ox + x + w), min(HEIGHT, oy + y + h))


def show_hint(program, origin, point, corner, min_width, name, artefacts):
    ox, oy = origin
    cx, cy = corner
    # Away from the page first, then onto the component: the hint waits for the mouse to rest.
    program.move_to(ox + 5, oy + 5)
    region = within(origin, cx, cy, WIDTH, 80)
    before = program.settled_shot(os.path.join(artefacts, name + "_before.png"), region)
    if before is None:
        return None
    program.move_to(ox + point[0], oy + point[1])
    # The hint covers its corner and the width it needs: the main window beside the debug window
    # may draw itself again meanwhile (a slow program does, as it takes the focus), which is no hint.
    after = program.settled_shot(os.path.join(artefacts, name + ".png"), region, differs_from=before,
                                 where=within(origin, cx, cy, min_width, 12))
    if after is None:
        return None
    box = changed_box(before, after, region)
    return None if box is None else (box[0] + region[0], box[1] + region[1], box[2] + region[0], box[3] + region[1])


def check_hint(box, origin, corner, min_width, what):
    if not check(box is not None, "no tooltip showed over the %s" % what):
        return
    x, y = origin[0] + corner[0], origin[1] + corner[1]
    check(abs(box[0] - x) <= 3 and abs(box[1] - y) <= 3,
          "the %s's tooltip is at %s, not at the corner (%d, %d)" % (what, box[:2], x, y))
    check(box[2] - box[0] >= min_width and box[3] - box[1] >= 10,
          "the %s's tooltip box is %d x %d, too small for its text" % (what, box[2] - box[0], box[3] - box[1]))


def set_stored_tab(home, tab):
    tree, path, element = debug_element(home)
    if element is None:
        return False
    element.set("tab", str(tab))
    tree.write(path, encoding="UTF-8", xml_declaration=True)
    return True


def tab_menu(first, origin, artefacts):
    ox, oy = origin
    # The "+" sits at the right end of the bar, 17 pixels square, centred in the bar's depth.
    plus = (ox + PANE[0] - 9, oy + PANE[1] - TAB_BAR_DEPTH // 2)
    before = first.settled_shot(os.path.join(artefacts, "tab_bar_before.png"), (0, 0, WIDTH, HEIGHT))
    if not check(before is not None, "the screen never settled with the debug window open"):
        return
    # A press that lasts a moment, as a hand's does (the button fires on the release, not on the
    # press: the hold is what is tried, not a wait for a condition), then the release over it.
    first.hold_at(plus[0], plus[1], 0.4)
    # The menu: a box of one row per hidden tab, on one ground, above the button (the screen has no
    # room for it below); the rest of the screen may change (the meters) and is not looked at.
    above = (plus[0] - 20, 0, WIDTH, plus[1] - 10)
    menu = [None]

    def menu_shown():
        shot = first.shot(os.path.join(artefacts, "tab_menu.png"))
        box = changed_box(before, shot, above)
        if box is None or box[3] - box[1] < 19 * len(HIDDEN_TABS) or box[2] - box[0] < 60:
            menu[0] = None
            return False
        box = (box[0] + above[0], box[1] + above[1], box[2] + above[0], box[3] + above[1])
        corners = {shot.getpixel((x, y)) for x in (box[0] + 2, box[2] - 3) for y in (box[1] + 2, box[3] - 3)}
        steady = menu[0] == box and len(corners) == 1
        menu[0] = box
        return steady

    if not check(wait_until(menu_shown, step=0.3), "the \"+\" of the tab bar opened no menu of the other tabs"):
        # What the screen held then, for the cause: X's focus and every window of the program.
        windows = sorted(first.windows("."), key=int)
        print("focus %s, pointer %s, windows %s" % (first.focused_window(), x_session.pointer(first.env),
              [(w, run(first.env, "xdotool", "getwindowname", w, capture=True).strip(),
               " ".join(run(first.env, "xdotool", "getwindowgeometry", w, capture=True).split()[3:])) for w in windows]))
        # A menu left open takes the quit's key: the run would end at the test's time limit.
        first.press("Escape", window=first.window_with_focus() or None)
        return
    left, top, right, bottom = menu[0]
    check(not (left >= ox and right <= ox + PANE[0] and bottom <= oy + PANE[1] - TAB_BAR_DEPTH),
          "what changed lies inside the page: %s" % (menu[0],))
    row = (bottom - top) / float(len(HIDDEN_TABS))
    chosen = HIDDEN_TABS.index("Calyx")
    # The menu takes a click on a row once it has lit the row under the pointer.
    unlit = first.shot(os.path.join(artefacts, "tab_menu_row.png"))
    row_middle = ((left + right) // 2, int(top + (chosen + 0.5) * row))
    first.move_to(*row_middle)
    lit = (left + 2, int(top + chosen * row) + 1, right - 2, int(top + (chosen + 1) * row) - 1)
    check(first.wait_for_change(unlit, lit, os.path.join(artefacts, "tab_menu_row.png")) is not None,
          "the tab menu did not light the row under the pointer")
    first.click_at(*row_middle)
    page = (ox, oy, ox + PANE[0], oy + PANE[1] - TAB_BAR_DEPTH)
    shown = first.settled_shot(os.path.join(artefacts, "tab_chosen.png"), page, differs_from=before)
    check(shown is not None, "choosing Calyx in the tab menu changed nothing on the page")


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp(prefix="debug_tabs_run_")
    display = Display(WIDTH, HEIGHT)
    try:
        first = Run(app, home, display.name)
        if not check(first.window != "", "the program opened no window"):
            return
        check(first.started, "the first run did not finish its start")
        # Every place the window is seen at while it opens, looked at as often as the tools allow: a
        # window built on the screen showed half-made at the top-left corner before the placed one.
        sightings = []

        def sighted():
            geometry = first.debug_geometry()
            if geometry is not None:
                sightings.append(geometry)
            return geometry is not None and geometry[2:] == PANE

        check(first.press("ctrl+alt+shift+d"), "the main window never took the focus for Ctrl+Alt+Shift+D")
        wait_until(sighted, step=0.01)
        origin = first.debug_origin()
        if check(origin is not None, "Ctrl+Alt+Shift+D opened no debug window of 550 x 450"):
            check(all(g == origin + PANE for g in sightings),
                  "the debug window showed at %s before its place %s" % (sorted(set(sightings) - {origin + PANE}), origin))
            tab_menu(first, origin, artefacts)
        check(first.quit() == 0, "the first run did not end cleanly")
        _, _, element = debug_element(home)
        if check(element is not None, "no Debug / DebugWindow element after the first run"):
            check(element.get("tab") == str(FIRST_HIDDEN_INDEX + HIDDEN_TABS.index("Calyx")),
                  "the stored tab is %r, not Calyx's 11" % element.get("tab"))

        # The Reference tab (4): the "JUCE API" link at (30, 140), 50 x 18, shows its address.
        # The Routing tab (3): the "ms to spend moving" slider at (160, 370), 129 x 22.
        for tab, name, point, corner, min_width, what in (
                (4, "reference_link_tooltip", (55, 149), (80, 158), 150, "Reference tab's JUCE API link"),
                (3, "routing_slider_tooltip", (224, 381), (289, 392), 150, "Routing tab's \"ms to spend moving\" slider")):
            if not check(set_stored_tab(home, tab), "no debug window settings to open tab %d with" % tab):
                continue
            again = Run(app, home, display.name)
            origin = again.debug_origin() if again.window else None
            if check(origin is not None, "the run for tab %d opened no debug window by itself" % tab):
                # A click on the page's empty ground: the program has the focus, as under a hand.
                again.click_at(origin[0] + 420, origin[1] + 20)
                check_hint(show_hint(again, origin, point, corner, min_width, name, artefacts), origin, corner, min_width, what)
            check(again.quit() == 0, "the run for tab %d did not end cleanly" % tab)
    finally:
        display.close()
        remove_home(home)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    for p in PROBLEMS:
        print("FAIL:", p)
    sys.exit(1 if PROBLEMS else 0)
