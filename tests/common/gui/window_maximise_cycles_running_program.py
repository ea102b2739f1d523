#!/usr/bin/python3
"""The main window's place and size across five cycles of maximise, quit, start, restore, quit,
under a window manager that frames windows (openbox), read from X as a user meets them.

Usage: window_maximise_cycles_running_program.py <Plektra>

A first run opens the window centred on the screen and leaves that place. Each cycle then starts the program, finds the window there, has openbox
maximise it and quits; starts again, finds it maximised, has openbox restore it, finds it back where
it was and quits. At every start and after every restore the window's content stands where the first
run left it, as xwininfo tells it, 976 wide beside openbox's frame of one pixel a side (970 and the
8 px border together); after each quit Preferences.xml holds that place, marked "fs" after the
maximised quits.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
CYCLES = 5
# The main window's width, frame included: the 970 of its content and the border of 8.
WIDTH_WITH_FRAME = 970 + 8
SCREEN = (1280, 1024)


def main_window(program):
    """The program's main window, looked up again through the shared road: a restart gives it anew."""
    found = sorted(program.windows("^Plektra$"), key=int)
    return found[0] if found else ""


def settled(program, maximised):
    """The main window's content place once openbox has framed it, says it is (or is not) maximised,
    and two readings a quarter of a second apart agree; None when that never came."""
    last = [None]

    def same_twice():
        window = main_window(program)
        now = None
        if window and rp.frame_extents(program.env, window) and rp.maximised_state(program.env, window) == maximised:
            now = rp.content_place(program.env, window)
        agreed = now is not None and now == last[0]
        last[0] = now
        return now if agreed else None

    return rp.wait_until(same_twice, step=0.25) or None


def centred(program):
    """The first start's window, framed and not maximised, once its content stands centred on the
    screen as the program places it (the window's bounds, its border of 8 with them, halfway across
    and down); what X said last when that never came. Read until then: a slow program puts the
    content back some time after openbox has put the frame where the content was asked to be."""
    seen = [None]

    def there():
        window = main_window(program)
        if not window or not rp.frame_extents(program.env, window) or rp.maximised_state(program.env, window):
            return None
        seen[0] = rp.content_place(program.env, window)
        wanted = ((SCREEN[0] - WIDTH_WITH_FRAME) // 2, max(0, (SCREEN[1] - seen[0][3]) // 2)) if seen[0] else None
        return seen[0] if seen[0] and seen[0][:2] == wanted else None

    found = rp.wait_until(there)
    P.check(found, "the first run's window never stood centred: its content stands at %s" % (seen[0],))
    return found or None


def stands_at(program, place, what):
    """Waits for the restored or started window to stand at `place`; whether it came, the problem
    noted with what X said last."""
    seen = [None]

    def there():
        window = main_window(program)
        seen[0] = rp.content_place(program.env, window) if window else None
        return window and not rp.maximised_state(program.env, window) and seen[0] == place

    return P.check(rp.wait_until(there), "%s the window's content stands at %s, not at %s" % (what, seen[0], place))


def stored(home):
    return rp.xpath(rp.preferences_file(home), "//Window/Settings/@PosAndSize")


def main(app):
    readings = []
    with rp.session("window_cycles_", *SCREEN) as (home, display):
        wm = rp.WindowManager(display.name)
        try:
            if not P.check(wm.ready, "openbox did not start"):
                return
            program = rp.Program(app, home, display.name)
            if not P.check(program.started and program.window != "", "the first run opened no window"):
                return
            left = centred(program)
            frame = rp.frame_extents(program.env, main_window(program))
            P.check(program.quit() == 0, "the first run did not end cleanly")
            if not P.check(left is not None and frame is not None, "the first run's window never settled framed"):
                return
            readings.append(("first run", left))
            P.check(left[2] + frame[0] + frame[1] == WIDTH_WITH_FRAME,
                    "the first run's window is %d wide beside a frame of %d and %d, not %d in all"
                    % (left[2], frame[0], frame[1], WIDTH_WITH_FRAME))
            P.check(stored(home) == "%d %d %d %d" % left, "after the first run PosAndSize is %r for a window at %s" % (stored(home), left))
            place_text = "%d %d %d %d" % left
            for cycle in range(1, CYCLES + 1):
                program = rp.Program(app, home, display.name)
                if not P.check(program.started and program.window != "", "cycle %d: the start opened no window" % cycle):
                    return
                if stands_at(program, left, "cycle %d, started:" % cycle):
                    readings.append(("cycle %d started" % cycle, left))
                window = main_window(program)
                rp.set_maximised(display.name, window, True)
                maximised = settled(program, True)
                P.check(maximised is not None and maximised != left, "cycle %d: openbox did not maximise the window" % cycle)
                readings.append(("cycle %d maximised" % cycle, maximised))
                P.check(program.quit() == 0, "cycle %d: the maximised run did not end cleanly" % cycle)
                P.check(stored(home) == "fs " + place_text, "cycle %d: after a quit while maximised PosAndSize is %r, not %r"
                        % (cycle, stored(home), "fs " + place_text))

                program = rp.Program(app, home, display.name)
                if not P.check(program.started and program.window != "", "cycle %d: the start after it opened no window" % cycle):
                    return
                reopened = settled(program, True)
                P.check(reopened is not None, "cycle %d: the start after a quit while maximised is not maximised" % cycle)
                readings.append(("cycle %d started maximised" % cycle, reopened))
                rp.set_maximised(display.name, main_window(program), False)
                if stands_at(program, left, "cycle %d, restored:" % cycle):
                    readings.append(("cycle %d restored" % cycle, left))
                P.check(program.quit() == 0, "cycle %d: the restored run did not end cleanly" % cycle)
                P.check(stored(home) == place_text, "cycle %d: after the restored run PosAndSize is %r, not %r"
                        % (cycle, stored(home), place_text))
        finally:
            wm.close()
            for what, place in readings:
                print(what, place)
    # Maximised, it is the same window each time too: as wide, beside the same frame.
    maximised = [place for what, place in readings if "maximised" in what]
    for what, place in readings:
        if "maximised" in what:
            P.check(place == maximised[0], "%s the window's content stands at %s, at %s the first time" % (what, place, maximised[0]))


if __name__ == "__main__":
    main(sys.argv[1])
    sys.exit(P.finish())
