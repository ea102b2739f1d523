#!/usr/bin/python3
"""The debug window closed through the window manager's close, under openbox, as a user closes it
with the title bar's button.

Usage: closed_by_window_manager.py <Plektra> <artefact folder>

The first run opens the window with Ctrl+Alt+Shift+D and closes it through the window manager: it
goes, and "shown" is stored as 0 after the quit. The second run opens no debug window.
"""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
DEADLINE = 30.0


def until(condition, deadline=DEADLINE):
    return rp.wait_until(condition, deadline, step=0.25)


def debug_window(program):
    return min(program.windows("^PKDebugWindow$"), key=int, default="")


def shown_attribute(home):
    element = ET.parse(rp.preferences_file(home)).getroot().find("Debug/DebugWindow")
    return None if element is None else element.get("shown")


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("debug_wm_close_") as (home, display):
        wm = rp.WindowManager(display.name)
        try:
            if not P.check(wm.ready, "openbox did not start"):
                return
            first = rp.Program(app, home, display.name)
            if not P.check(first.window != "", "the program opened no window"):
                return

            before = first.windows()
            P.check(first.press("ctrl+alt+shift+d"), "the main window never took the focus for Ctrl+Alt+Shift+D")
            debug = first.new_window(before, "^PKDebugWindow$", 60.0)
            if not P.check(debug != "", "Ctrl+Alt+Shift+D opened no debug window"):
                return
            # The window is made again when it takes the native title bar: its id must stay a while.
            seen = []

            def settled():
                seen.append(debug_window(first))
                return len(seen) >= 4 and seen[-1] != "" and len(set(seen[-4:])) == 1

            until(settled)
            first.shot(os.path.join(artefacts, "debug_window_open.png"))

            def closed():
                window = debug_window(first)
                if window:
                    rp.close_as_the_window_manager_does(display.name, window)
                return until(lambda: debug_window(first) == "", 3.0)

            P.check(until(closed), "the window manager's close left the debug window open")
            first.shot(os.path.join(artefacts, "debug_window_closed.png"))
            P.check(first.quit() == 0, "the first run did not end cleanly")
            P.check(shown_attribute(home) == "0", "after the close \"shown\" is stored as %r, not 0" % shown_attribute(home))

            second = rp.Program(app, home, display.name)
            if P.check(second.window != "", "the second run opened no window"):
                # The window would come with the main window: a settled main window and no debug window.
                second.shot(os.path.join(artefacts, "debug_window_second_start.png"))
                P.check(debug_window(second) == "", "the debug window closed by the window manager came back at the next start")
                P.check(second.quit() == 0, "the second run did not end cleanly")
        finally:
            wm.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
