#!/usr/bin/python3
"""Renders the owner's manual's pictures from the program: starts it under a private Xvfb with a
fresh PLEKTRA_HOME (nothing of the user's is read or written), waits for its main window, opens each
window the manual shows with the key a user presses, and saves each window as a PNG once its picture
has settled (two readings in a row agree).

  docs/manual/take_screenshots.py <path of Plektra> <folder>

The pictures kept in docs/manual/screens/ are made by this script:

  docs/manual/take_screenshots.py build/default/app/Plektra docs/manual/screens
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# The start-up log's last line of a finished start.
STARTED = "908D50B7-3439-4199-9E41-59FD1994B12D"
DEADLINE = 60

# The picture of each window: its file and the key that opens it from the main window (none for the
# main window itself).
PICTURES = (
    ("main-window.png", None),
    ("marker-list.png", "ctrl+m"),
    ("sieve-panel.png", "e"),
    ("pedal-settings.png", "ctrl+p"),
    ("preferences.png", "ctrl+comma"),
)


def wait_until(condition, seconds=DEADLINE, step=0.1):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


class Session:
    def __init__(self, app):
        for tool in ("Xvfb", "xdotool", "import"):
            if shutil.which(tool) is None:
                sys.exit("take_screenshots: %s is missing (scripts/deps.sh installs it)" % tool)
        self.work = tempfile.mkdtemp(prefix="plektra-manual-")
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                     pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 1)
            if not chunk:
                break
            number += chunk
        os.close(read)
        home = os.path.join(self.work, "home")
        self.home = home
        self.env = dict(os.environ, DISPLAY=":" + number.decode().strip(), PLEKTRA_HOME=home, LANGUAGE="en",
                        LC_ALL="C.UTF-8", GSETTINGS_BACKEND="memory",
                        PLEKTRA_DEVICE_SOCKET=os.path.join(home, "plekdrv.sock"))
        self.env.pop("XDG_CURRENT_DESKTOP", None)
        self.log = open(os.path.join(self.work, "log"), "w")
        self.app = subprocess.Popen([app, "--sound=null"], env=self.env, stdout=self.log, stderr=self.log)

    def x(self, *argv):
        # A busy X server turns a new connection away now and then: ask again for a few seconds.
        deadline = time.monotonic() + 5
        while True:
            try:
                result = subprocess.run(list(argv), env=self.env, capture_output=True, text=True, timeout=30)
            except subprocess.TimeoutExpired:
                return ""
            if result.returncode == 0 or "display" not in result.stderr.lower() or time.monotonic() > deadline:
                return result.stdout

    def press(self, window, key):
        """A key through the X server once `window` has X's focus. Sent to the window (--window), the
        release would go to that window alone once a window the key opened took the focus, and the
        server would keep the key held and repeat it."""
        self.x("xdotool", "windowfocus", "--sync", window)
        wait_until(lambda: self.x("xdotool", "getwindowfocus", "-f").strip() == window, 5)
        self.x("xdotool", "key", "--clearmodifiers", key)

    def started(self):
        for folder, _, files in os.walk(self.home):
            if "Startup.log" in files:
                with open(os.path.join(folder, "Startup.log"), errors="replace") as f:
                    return STARTED in f.read()
        return False

    def windows(self):
        return set(self.x("xdotool", "search", "--all", "--pid", str(self.app.pid), "--onlyvisible", "--name", ".").split())

    def box(self, window):
        """(x, y, width, height) of the window on the screen; None once it is gone."""
        out = self.x("xwininfo", "-id", window)
        values = {}
        for label, key in (("Absolute upper-left X:", "x"), ("Absolute upper-left Y:", "y"), ("Width:", "w"), ("Height:", "h")):
            m = re.search(re.escape(label) + r"\s*(-?\d+)", out)
            if not m:
                return None
            values[key] = int(m.group(1))
        return values["x"], values["y"], values["w"], values["h"]

    def settled_picture(self, window, path):
        """The window's part of the screen once two readings in a row agree. The screen is read
        whole: a reading of the window alone waits for a click on the screen when the window has
        just gone."""
        last = [None]
        screen = path + ".screen.png"

        def same():
            box = self.box(window)
            if box is None:
                return False
            self.x("import", "-window", "root", "-crop", "%dx%d+%d+%d" % (box[2], box[3], box[0], box[1]), "+repage", screen)
            try:
                with open(screen, "rb") as f:
                    data = f.read()
            except OSError:
                return False
            agreed = data == last[0]
            last[0] = data
            return agreed

        if not wait_until(same, step=0.5):
            sys.exit("take_screenshots: the picture of window %s did not settle" % window)
        os.replace(screen, path)

    def close(self):
        if self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
        # The device daemon the program started stays a few seconds after it and writes below the
        # settings folder when it ends: the folder goes once no daemon serves inside it.
        def daemon_gone():
            for pid in filter(str.isdigit, os.listdir("/proc")):
                try:
                    with open("/proc/%s/cmdline" % pid, "rb") as f:
                        if self.work.encode() in f.read():
                            return False
                except OSError:
                    pass
            return True
        wait_until(daemon_gone, 30)
        self.xvfb.terminate()
        self.xvfb.wait()
        self.log.close()
        shutil.rmtree(self.work, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    app, folder = os.path.realpath(sys.argv[1]), sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    session = Session(app)
    try:
        if not wait_until(lambda: session.started() or session.app.poll() is not None) or session.app.poll() is not None:
            with open(os.path.join(session.work, "log"), errors="replace") as f:
                sys.exit("take_screenshots: Plektra did not start\n" + f.read())
        # The main window is the one as wide as the main pane, once its id has stayed for a while.
        seen = [""]

        def main_window():
            wide = [w for w in session.windows() if (session.box(w) or (0, 0, 0, 0))[2] >= 900]
            window = wide[0] if len(wide) == 1 else ""
            steady = window != "" and window == seen[0]
            seen[0] = window
            return window if steady else ""

        window = wait_until(main_window, step=0.5)
        if not window:
            sys.exit("take_screenshots: Plektra opened no main window")
        for name, key in PICTURES:
            shown = window
            if key is not None:
                before = session.windows()
                session.press(window, key)
                # The window the key opened: the largest new one, once the new ones have stayed.
                last = [None]

                def opened():
                    new = session.windows() - before
                    steady = new and new == last[0]
                    last[0] = new
                    return new if steady else None

                new = wait_until(opened, step=0.3)
                if not new:
                    sys.exit("take_screenshots: %s opened no window" % key)
                sizes = {w: session.box(w) or (0, 0, 0, 0) for w in new}
                shown = max(new, key=lambda w: sizes[w][2] * sizes[w][3])
            session.settled_picture(shown, os.path.join(folder, name))
            # The same key closes a floating window again; Preferences, the last, ends with the program.
            if key is not None and (name, key) != PICTURES[-1]:
                session.press(window, key)
                # A floating window that took the keyboard focus as it opened keeps the key: a click on
                # the main window's empty menu bar gives the focus back, as a user's would.
                for _ in range(4):
                    if wait_until(lambda: shown not in session.windows(), 5):
                        break
                    x, y = (session.box(window) or (0, 0, 0, 0))[:2]
                    session.x("xdotool", "mousemove", "--sync", str(x + 700), str(y + 11), "click", "1")
                    session.press(window, key)
                else:
                    sys.exit("take_screenshots: %s did not close the window it opened" % key)
    finally:
        session.close()


if __name__ == "__main__":
    main()
