#!/usr/bin/python3
"""The main window's place and its panes' layout across restarts, under a window manager that frames
windows (openbox), as a user meets them.

Usage: window_layout_running_program.py <Plektra> <artefact folder>

Three runs on one settings folder. Each run finds the window's content where the first run had it and
the player area's top rule at the main pane's row 432 (the effect section whole, with the routing
view's rows above the racks); after each quit Preferences.xml holds the same place and the heights
432 and 249. The second run maximises the window and restores it, and makes it taller and back (staying on
the screen, so that the window manager keeps its place), before it quits.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
PANE_HEIGHT = 681
FX_WHOLE = 432
PLAYER_HEIGHT = 249
DEADLINE = 60.0


def until(condition, deadline=DEADLINE, step=0.25):
    return rp.wait_until(condition, deadline, step)


content_place = rp.content_place
maximised_state = rp.maximised_state


class Program(rp.Program):
    def window_origin(self):
        return content_place(self.env, self.window)[:2] if self.window else (0, 0)

    def geometry(self, window):
        return content_place(self.env, window)


def gold_rules(program, img):
    """The main-pane rows where a gold rule across the main pane starts (the player area's top edge
    and the effect section's own rules), found at three columns."""
    px = img.load()
    ox, oy = program.origin
    height = content_place(program.env, program.window)[3] - rp.MENU_BAR_HEIGHT

    def gold(x, y):
        r, g, b = px[ox + x, oy + y]
        return abs(r - 197) <= 8 and abs(g - 155) <= 8 and b <= 30

    return [y for y in range(1, height - 150) if all(gold(x, y) for x in (300, 500, 800))
            and not all(gold(x, y - 1) for x in (300, 500, 800))]


def player_top(program):
    img = program.shot(os.path.join(program.env["PLEKTRA_HOME"], "shot.png"))
    rows = [y for y in gold_rules(program, img) if y >= 300]
    return rows[-1] if rows else None


def settled_rule(program, shot_path):
    """The main-pane row of the player area's top rule once two screenshots agree."""
    last = [None]

    def same_twice():
        program.origin = (lambda o: (o[0], o[1] + rp.MENU_BAR_HEIGHT))(program.window_origin())
        row = player_top(program)
        agreed = row is not None and row == last[0]
        last[0] = row
        return agreed

    until(same_twice, step=0.5)
    program.shot(shot_path)
    return last[0]


def maximised_quit(app, home, display, place):
    """A quit while maximised stores the place the window restores to, marked maximised; the next
    start opens maximised, and restoring it puts it at that place."""
    program = Program(app, home, display.name)
    if not P.check(program.window != "", "the maximised run opened no window"):
        return
    rp.set_maximised(display.name, program.window, True)
    P.check(until(lambda: maximised_state(program.env, program.window) and content_place(program.env, program.window) != place, 20.0),
            "the window manager did not maximise the window")
    P.check(program.quit() == 0, "the maximised run did not end cleanly")
    pos = rp.xpath(rp.preferences_file(home), "//Window/Settings/@PosAndSize")
    P.check(pos == "fs %d %d %d %d" % place, "after a quit while maximised PosAndSize is %r, not the restored place %s marked fs"
            % (pos, place))

    program = Program(app, home, display.name)
    if not P.check(program.window != "", "the run after the maximised one opened no window"):
        return
    P.check(until(lambda: maximised_state(program.env, program.window), 20.0),
            "the start after a quit while maximised is not maximised (%s)" % (content_place(program.env, program.window),))
    rp.set_maximised(display.name, program.window, False)
    # Maximised once openbox has framed it in its place, the window restores exactly there.
    P.check(until(lambda: content_place(program.env, program.window) == place, 20.0),
            "restored after a maximised start the window is at %s, not %s" % (content_place(program.env, program.window), place))
    P.check(program.quit() == 0, "the run after the maximised one did not end cleanly")


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    places, rules, stored = [], [], []
    with rp.session("window_layout_") as (home, display):
        wm = rp.WindowManager(display.name)
        try:
            if not P.check(wm.ready, "openbox did not start"):
                return
            for run in (1, 2, 3):
                program = Program(app, home, display.name)
                if not P.check(program.window != "", "run %d opened no window" % run):
                    return
                rule = settled_rule(program, os.path.join(artefacts, "window_layout_run%d.png" % run))
                place = content_place(program.env, program.window)
                places.append(place)
                rules.append(rule)
                if run == 2:
                    height = place[3]
                    rp.set_maximised(display.name, program.window, True)
                    P.check(until(lambda: content_place(program.env, program.window)[3] != height, 20.0),
                            "the window manager did not maximise the window")
                    settled_rule(program, os.path.join(artefacts, "window_layout_maximised.png"))
                    rp.set_maximised(display.name, program.window, False)
                    P.check(until(lambda: content_place(program.env, program.window) == place),
                            "restoring the maximised window gave %s, not %s"
                            % (content_place(program.env, program.window), place))
                    program.resize_window(program.window, place[2], 840)
                    until(lambda: content_place(program.env, program.window)[3] == 840, 20.0)
                    settled_rule(program, os.path.join(artefacts, "window_layout_taller.png"))
                    program.resize_window(program.window, place[2], place[3])
                    until(lambda: content_place(program.env, program.window)[3] == place[3], 20.0)
                    after = settled_rule(program, os.path.join(artefacts, "window_layout_restored.png"))
                    P.check(after == FX_WHOLE, "after maximise and restore the player area starts at row %s, not %d"
                            % (after, FX_WHOLE))
                at_quit = content_place(program.env, program.window)
                P.check(at_quit == place, "run %d: the window moved from %s to %s" % (run, place, at_quit))
                P.check(program.quit() == 0, "run %d did not end cleanly" % run)
                prefs = rp.preferences_file(home)
                stored.append((rp.xpath(prefs, "//Window/Settings/@PosAndSize"), rp.xpath(prefs, "//View/@FxPaneHeight"),
                               rp.xpath(prefs, "//View/@PlayerPaneHeight")))
            if places:
                maximised_quit(app, home, display, places[0])
        finally:
            wm.close()
    print("places", places, "rules", rules, "stored", stored)
    for run, place in enumerate(places, 1):
        P.check(place == places[0], "run %d put the window at %s, run 1 at %s" % (run, place, places[0]))
        P.check(place[3] == PANE_HEIGHT + rp.MENU_BAR_HEIGHT, "run %d: window content %s high" % (run, place[3]))
    for run, rule in enumerate(rules, 1):
        P.check(rule == FX_WHOLE, "run %d: the player area starts at row %s of the main pane, not %d"
                % (run, rule, FX_WHOLE))
    for run, (pos, fx, player) in enumerate(stored, 1):
        P.check(pos == stored[0][0], "after run %d PosAndSize is %r, after run 1 %r" % (run, pos, stored[0][0]))
        P.check(pos == "%d %d %d %d" % places[0], "after run %d PosAndSize is %r for a window at %s" % (run, pos, places[0]))
        P.check((fx, player) == (str(FX_WHOLE), str(PLAYER_HEIGHT)),
                "after run %d Preferences.xml holds FxPaneHeight %r and PlayerPaneHeight %r" % (run, fx, player))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
