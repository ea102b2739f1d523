#!/usr/bin/python3
"""The developer debug window in the running program, on an X server of its own.

Usage: running_program.py <Plektra> <artefact folder>

A first run with a fresh settings folder gets Ctrl+Alt+Shift+D from xdotool: the window
"PKDebugWindow" must appear (screenshot kept) and "shown" must be stored as 1 with the window's
place, size and tab once the program has quit. A second run opens the window by itself and writes
the start-up marker for it. With "shown" set to 0 a third run opens no debug window.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from running_plektra import Display, debug_element, remove_home, run, startup_log, wait_until, x_session  # noqa: E402

Program = x_session.Program

PROBLEMS = []
ARTEFACTS = [tempfile.gettempdir()]
DEBUG_MARKER = "F1555D6C-B849-41ba-91F8-BBBA95C780A6"


def check(ok, what):
    if not ok:
        PROBLEMS.append(what)
    return ok


def start(app, home, display):
    """A run of the program; what it says on its way goes beside the screenshots, for a run that fails."""
    start.runs += 1
    log = open(os.path.join(ARTEFACTS[0], "plektra_run_%d.log" % start.runs), "w")
    program = Program(app, home, display, output=log)
    log.close()  # the program has its own copy
    return program


start.runs = 0


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    ARTEFACTS[0] = artefacts
    home = tempfile.mkdtemp(prefix="debug_window_run_")
    display = Display()
    try:
        first = start(app, home, display.name)
        if not check(first.window != "", "the program opened no window"):
            first.quit()
            return
        check(first.started, "the first run did not finish its start")
        check(not first.windows("^PKDebugWindow$"), "the debug window showed before its keys")
        before = first.windows()
        check(first.press("ctrl+alt+shift+d"), "the main window never took the focus for Ctrl+Alt+Shift+D")
        debug = first.new_window(before, "^PKDebugWindow$")
        check(debug != "", "Ctrl+Alt+Shift+D opened no debug window")
        # Taking the native title bar gives the window a new X window once shown: look it up again.
        geometry = [""]

        def sized():
            window = min(first.windows("^PKDebugWindow$"), default=debug)
            geometry[0] = run(first.env, "xdotool", "getwindowgeometry", window, capture=True) if window else ""
            return "550x450" in geometry[0]

        wait_until(sized, step=0.5)
        geometry = geometry[0]
        first.shot(os.path.join(artefacts, "running_debug_window.png"))
        check("550x450" in geometry, "the debug window is not 550 x 450: %s" % geometry.strip())
        check(first.quit() == 0, "the first run did not end cleanly")
        _, _, element = debug_element(home)
        if check(element is not None, "no Debug / DebugWindow element after the first run"):
            check(element.get("shown") == "1", "shown is %r, not 1" % element.get("shown"))
            for name in ("x", "y", "width", "height", "tab"):
                check(element.get(name) is not None, "no %s stored" % name)
            check(element.get("width") == "550", "width %r stored" % element.get("width"))

        second = start(app, home, display.name)
        reopened = second.new_window(set(), "^PKDebugWindow$")
        check(reopened != "", "the second run did not open the debug window by itself")
        second.shot(os.path.join(artefacts, "running_debug_window_reopened.png"))
        check(DEBUG_MARKER in startup_log(home), "the start-up log has no debug window marker")
        check(second.quit() == 0, "the second run did not end cleanly")

        tree, path, element = debug_element(home)
        if element is not None:
            element.set("shown", "0")
            tree.write(path, encoding="UTF-8", xml_declaration=True)
        third = start(app, home, display.name)
        check(third.started, "the third run did not finish its start")
        check(not third.windows("^PKDebugWindow$"), "the debug window opened although shown is 0")
        check(third.quit() == 0, "the third run did not end cleanly")
    finally:
        display.close()
        remove_home(home)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    for p in PROBLEMS:
        print("FAIL:", p)
    sys.exit(1 if PROBLEMS else 0)
