"""The running program under tests' own X servers: the display, the program and its window, input
through xdotool, screenshots and a clean quit. Shared by the tests that follow a feature in the
running program (tests/common/panes/*/running_program.py)."""
import os
import subprocess
import time

from PIL import Image


class Display:
    """An Xvfb of the test's own, without a window manager; it picks a free number itself and tells it
    (-displayfd)."""

    def __init__(self, width=1280, height=1024):
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (width, height),
                                        "-nolisten", "tcp"],
                                       pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 1)
            if not chunk:
                break
            number += chunk
        os.close(read)
        self.name = ":" + number.decode().strip()

    def close(self):
        self.server.terminate()
        self.server.wait()


def run(env, *argv, capture=False):
    result = subprocess.run(list(argv), env=env, stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, text=True)
    return result.stdout if capture else result.returncode


class Program:
    """Plektra with its own settings folder and no sound; `unset` names variables it must not see,
    `extra_env` adds some."""

    def __init__(self, app, home, display, unset=(), extra_env=None, args=("--sound=null",)):
        self.env = dict(os.environ, DISPLAY=display, PLEKTRA_HOME=home, PLEKTRA_DEVICE_SOCKET=os.path.join(home, "plekdrv.sock"))
        for name in unset:
            self.env.pop(name, None)
        self.env.update(extra_env or {})
        self.process = subprocess.Popen([app] + list(args), env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = self.settled_window()

    def find_window(self, name="^Plektra$"):
        out = run(self.env, "xdotool", "search", "--all", "--pid", str(self.process.pid), "--onlyvisible", "--name", name,
                  capture=True).split()
        return out[0] if out else ""

    def settled_window(self):
        # The window can be made again while the main pane settles: its id must stay for a while.
        last = ""
        for _ in range(120):
            window = self.find_window()
            if window and window == last:
                return window
            last = window
            time.sleep(0.5)
        return last

    def xdo(self, *args):
        run(self.env, "xdotool", *args)

    def shot(self, path):
        run(self.env, "import", "-window", "root", path)
        return Image.open(path).convert("RGB")

    def quit(self):
        # A key that arrives before the window has the focus is sent again.
        for _ in range(5):
            self.window = self.find_window() or self.window
            self.xdo("windowfocus", "--sync", self.window)
            self.xdo("key", "--clearmodifiers", "--window", self.window, "ctrl+q")
            try:
                return self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        self.process.kill()
        return -1
