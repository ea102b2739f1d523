#!/usr/bin/python3
"""The developer debug window in the running program, on an X server of its own.

Usage: running_program.py <Plektra> <artefact folder>

A first run with a fresh settings folder gets Ctrl+Alt+Shift+D from xdotool: the window
"PKDebugWindow" must appear (screenshot kept) and "shown" must be stored as 1 with the window's
place, size and tab once the program has quit. A second run opens the window by itself and writes
the start-up marker for it. With "shown" set to 0 a third run opens no debug window.
"""
import os
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from running_program_support import Display, remove_home, run, startup_log, wait_until, wait_scale, STARTED, WAIT_SECONDS  # noqa: E402

PROBLEMS = []
ARTEFACTS = [tempfile.gettempdir()]
DEBUG_MARKER = "F1555D6C-B849-41ba-91F8-BBBA95C780A6"


def check(ok, what):
    if not ok:
        PROBLEMS.append(what)
    return ok


class Program:
    runs = 0

    def __init__(self, app, home, display):
        self.env = dict(os.environ, DISPLAY=display, PLEKTRA_HOME=home, PLEKTRA_DEVICE_SOCKET=os.path.join(home, "plekdrv.sock"))
        starts = startup_log(home).count(STARTED)
        Program.runs += 1
        # What the program says on its way goes beside the screenshots, for a run that fails.
        self.log = open(os.path.join(ARTEFACTS[0], "plektra_run_%d.log" % Program.runs), "w")
        self.process = subprocess.Popen([app, "--sound=null"], env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        # Whatever the start shows (the debug window too) is there once its log's last marker is.
        self.started = wait_until(lambda: startup_log(home).count(STARTED) > starts or self.process.poll() is not None,
                                  2 * WAIT_SECONDS) and self.process.poll() is None
        self.window = self.settled("^Plektra$")

    def find(self, name):
        # The display is this program's alone; not every window of it carries its process id.
        out = run(self.env, "xdotool", "search", "--onlyvisible", "--name", name, capture=True).split()
        return out[0] if out else ""

    def settled(self, name, tries=240):
        # The window can be made again while the main pane settles: its id must stay for a while.
        last = ""
        for _ in range(tries):
            window = self.find(name)
            if window and window == last:
                return window
            last = window
            time.sleep(0.5)
        return last

    def wait_for(self, name, seconds=WAIT_SECONDS):
        return wait_until(lambda: self.find(name), seconds, step=0.25)

    def keys(self, window, combo):
        # Through the X server itself, once the window has the focus: a key sent to a window (--window)
        # goes there through the server only while that window has the focus, and the rest as events
        # to the window alone. Ctrl+Alt+Shift+D gives the focus to the debug window between press and
        # release, and the server would hold the keys down and repeat them to the focused window.
        run(self.env, "xdotool", "windowfocus", "--sync", window)
        focused = lambda: run(self.env, "xdotool", "getwindowfocus", "-f", capture=True).strip() == str(window)
        if wait_until(focused, 4):
            run(self.env, "xdotool", "key", "--clearmodifiers", combo)

    def shot(self, path):
        run(self.env, "import", "-window", "root", path)

    def main_window(self):
        # This process's main window: the debug window and the splash are other windows of it.
        out = run(self.env, "xdotool", "search", "--all", "--pid", str(self.process.pid), "--onlyvisible", "--name", "^Plektra$",
                  capture=True).split()
        return out[0] if out else self.window

    def quit(self):
        # A key that arrives before the window has the focus is sent again, until the deadline; a
        # loaded machine takes its time to store the settings and close.
        deadline = time.monotonic() + 3 * WAIT_SECONDS * wait_scale()
        while time.monotonic() < deadline:
            self.window = self.main_window()
            self.keys(self.window, "ctrl+q")
            try:
                return self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        self.process.kill()
        self.process.wait()
        return -1


def preferences(home):
    for folder, _, files in os.walk(home):
        if "Preferences.xml" in files:
            return os.path.join(folder, "Preferences.xml")
    return None


def debug_element(home):
    path = preferences(home)
    if path is None:
        return None, None, None
    tree = ET.parse(path)
    element = tree.getroot().find("Debug/DebugWindow")
    return tree, path, element


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    ARTEFACTS[0] = artefacts
    home = tempfile.mkdtemp(prefix="debug_window_run_")
    display = Display()
    try:
        first = Program(app, home, display.name)
        if not check(first.window != "", "the program opened no window"):
            first.quit()
            return
        check(first.started, "the first run did not finish its start")
        check(first.find("^PKDebugWindow$") == "", "the debug window showed before its keys")
        debug = ""
        for _ in range(5):
            # The splash screen can carry the name first: the main window is looked up again.
            first.window = first.main_window()
            first.keys(first.window, "ctrl+alt+shift+d")
            debug = first.wait_for("^PKDebugWindow$", 4)
            if debug:
                break
        check(debug != "", "Ctrl+Alt+Shift+D opened no debug window")
        # Taking the native title bar gives the window a new X window once shown: look it up again.
        geometry = [""]

        def sized():
            window = first.find("^PKDebugWindow$") or debug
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

        second = Program(app, home, display.name)
        reopened = second.wait_for("^PKDebugWindow$")
        check(reopened != "", "the second run did not open the debug window by itself")
        second.shot(os.path.join(artefacts, "running_debug_window_reopened.png"))
        check(DEBUG_MARKER in startup_log(home), "the start-up log has no debug window marker")
        check(second.quit() == 0, "the second run did not end cleanly")

        tree, path, element = debug_element(home)
        if element is not None:
            element.set("shown", "0")
            tree.write(path, encoding="UTF-8", xml_declaration=True)
        third = Program(app, home, display.name)
        check(third.started, "the third run did not finish its start")
        check(third.find("^PKDebugWindow$") == "", "the debug window opened although shown is 0")
        check(third.quit() == 0, "the third run did not end cleanly")
    finally:
        display.close()
        remove_home(home)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    for p in PROBLEMS:
        print("FAIL:", p)
    sys.exit(1 if PROBLEMS else 0)
