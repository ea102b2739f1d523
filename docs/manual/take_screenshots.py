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
import shutil
import subprocess
import sys
import tempfile

# The program on an X server of its own, as the running-program tests drive it: the display, the
# program, keys and screenshots. The script is run from the source tree (by hand, by the build and
# by the pictures' test).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from x_session import Display, Program, changed_box, geometry, remove_home, wait_until  # noqa: E402
from PIL import Image  # noqa: E402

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


class MainWindowProgram(Program):
    def settled_window(self):
        # The main window is the one as wide as the main pane, once its id has stayed for a while.
        return super().settled_window(lambda window: self.geometry(window)[2] >= 900)


def drawn_over(under, shot, place):
    """Whether the window at `place` has drawn itself over the screen `under` it (None: the empty
    black screen): what it covers has changed from edge to edge. A slow program maps a window a
    while before it paints it, and until then the screen shows what lies under it there."""
    x, y, w, h = place
    if under is None:
        under = Image.new("RGB", shot.size)
    changed = changed_box(under, shot, (x, y, x + w, y + h))
    return changed is not None and changed[2] - changed[0] >= 0.9 * w and changed[3] - changed[1] >= 0.9 * h


def settled_picture(program, find, path, under=None):
    """The part of the screen of the window `find` gives once two readings in a row agree and it
    has drawn itself over `under` (see drawn_over); the window's id. A slow program can make a
    window again after it first stayed: it is looked for again while the deadline lasts. The screen
    is read whole: a reading of the window alone waits for a click on the screen when the window
    has just gone."""
    screen = path + ".screen.png"
    seen = [None, None, None]  # the window, its place, its settled picture

    def settled():
        window = find()
        place = geometry(program.env, window) if window else None
        shot = None
        if place is not None:
            shot = program.settled_shot(screen, (place[0], place[1], place[0] + place[2], place[1] + place[3]),
                                        shows=lambda shot: geometry(program.env, window) == place and drawn_over(under, shot, place),
                                        seconds=DEADLINE / 4, or_none=True)
        seen[:] = [window, place, shot]
        return shot is not None

    wait_until(settled, DEADLINE, step=0.25)
    window, place, shot = seen
    if os.path.exists(screen):
        os.remove(screen)
    if shot is None:
        sys.exit("take_screenshots: the picture of window %s did not settle" % window)
    shot.crop((place[0], place[1], place[0] + place[2], place[1] + place[3])).save(path)
    return window


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    app, folder = os.path.realpath(sys.argv[1]), sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    for tool in ("Xvfb", "xdotool", "import"):
        if shutil.which(tool) is None:
            sys.exit("take_screenshots: %s is missing (scripts/deps.sh installs it)" % tool)
    work = tempfile.mkdtemp(prefix="plektra-manual-")
    home = os.path.join(work, "home")
    display = Display()
    log = open(os.path.join(work, "log"), "w")
    program = None
    try:
        program = MainWindowProgram(app, home, display.name, extra_env={"LANGUAGE": "en", "LC_ALL": "C.UTF-8"}, output=log)
        if not program.started:
            with open(os.path.join(work, "log"), errors="replace") as f:
                sys.exit("take_screenshots: Plektra did not start\n" + f.read())
        window = program.window
        if not window:
            sys.exit("take_screenshots: Plektra opened no main window")
        for name, key in PICTURES:
            under = None
            if key is not None:
                before = program.windows()
                under = program.shot(os.path.join(work, "under.png"))
                if not program.press(key, window=window):
                    sys.exit("take_screenshots: the main window never took the focus for %s" % key)
                # The window the key opened: the largest new one, once a new one has stayed.
                if not program.new_window(before, seconds=DEADLINE):
                    sys.exit("take_screenshots: %s opened no window" % key)

                def largest_new(before=before):
                    sizes = {w: program.geometry(w) for w in program.windows() - before}
                    return max(sizes, key=lambda w: sizes[w][2] * sizes[w][3]) if sizes else ""

                find = largest_new
            else:
                find = lambda: window  # noqa: E731
            shown = settled_picture(program, find, os.path.join(folder, name), under)
            # The same key closes a floating window again; Preferences, the last, ends with the program.
            if key is not None and (name, key) != PICTURES[-1]:
                program.press(key, window=window)
                if not wait_until(lambda: shown not in program.windows(), DEADLINE):
                    sys.exit("take_screenshots: %s did not close the window it opened" % key)
    finally:
        if program is not None and program.process.poll() is None:
            program.process.terminate()
            try:
                program.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                program.process.kill()
                program.process.wait()
        log.close()
        display.close()
        # The device daemon the program started stays a few seconds after it and writes below the
        # settings folder when it ends: the folder goes once no daemon serves inside it.
        remove_home(home)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
