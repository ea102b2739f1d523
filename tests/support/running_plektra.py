"""The running program's main window on an X server of its own, driven with real input through the
shared road (scripts/x_session.py) and read back from screenshots (ImageMagick's import) and from
its stored files (xmllint): the main pane's places, the library table, the transport strip, the
window manager, the settings.

Used by the running-program checks; each keeps its list of problems and exits 1 when any was found.
"""
import contextlib
import ctypes
import math
import os
import re
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import x_session  # noqa: E402
from x_session import (WAIT_SECONDS, Display, FilePortDaemon, changed_box, remove_home, run, startup_log,  # noqa: E402,F401
                       wait_scale, wait_until)  # (the checks take these from here)


MENU_BAR_HEIGHT = 24


class Problems:
    def __init__(self):
        self.found = []

    def check(self, ok, what):
        if not ok:
            self.found.append(what)
        return ok

    def finish(self):
        for p in self.found:
            print(p)
        return 1 if self.found else 0


@contextlib.contextmanager
def session(prefix, width=1280, height=1024):
    """An empty settings folder and an X server of its own, both gone afterwards."""
    home = tempfile.mkdtemp(prefix=prefix)
    display = Display(width, height)
    try:
        yield home, display
    finally:
        display.close()
        remove_home(home)


def first_run(app, home, display, problems, extra_env=None):
    """A run that only starts and quits, so that the settings and the library are written."""
    first = Program(app, home, display.name, extra_env)
    problems.check(first.started, "the first run did not finish its start")
    problems.check(first.quit() == 0, "the first run did not end cleanly")


def second_run(app, home, display, problems):
    """A first run (see first_run) and a second run, left open once its window is up: the second
    Program, None when it opened no window, and how long each start took in seconds."""
    started = time.monotonic()
    first_run(app, home, display, problems)
    starts = [time.monotonic() - started]
    started = time.monotonic()
    second = Program(app, home, display.name)
    starts.append(time.monotonic() - started)
    if not problems.check(second.window != "", "the second run opened no window"):
        return None, starts
    # Its panes drawn: the screen reads the same twice in a row.
    second.settled_shot(os.path.join(home, "second_run.png"), second.box())
    return second, starts


class Program(x_session.Program):
    def __init__(self, app, home, display, extra_env=None, args=("--sound=null",), output=None, unset=()):
        super().__init__(app, home, display, unset=unset, extra_env=extra_env, args=args, output=output)
        # Coordinates given to click and drag are the main pane's: it lies under the window's menu
        # bar (the look and feel's default height, 24) with no border at the left.
        ox, oy = self.window_origin()
        self.origin = (ox, oy + MENU_BAR_HEIGHT)

    def settled_window(self):
        # The splash screen comes first, and the main window can be made again while the main pane
        # settles: a window as wide as the main pane whose id stays for a while.
        return super().settled_window(lambda window: self.geometry(window)[2] >= 900)

    def below_player(self, at):
        """Main-pane coordinates of a point given below the player area's top (see transport_top)."""
        return at[0], transport_top(self) + at[1]

    def click_below_player(self, at, button=1):
        """A click at a point given below the player area's top, the program made the active one."""
        self.click(*self.below_player(at), button=button, focus=True)

    def open_search_editor(self):
        """Clicks the transport strip's search field; its in-place editor's window, once it stays
        ("" when none came)."""
        for _ in range(3):
            before = self.windows()
            self.click_below_player(SEARCH_FIELD)
            editor = self.new_window(before, seconds=10)
            if editor:
                return editor
        return ""

    def select_song(self):
        """All Music in the tree (the keys from its first row), then the table's first row: the
        song of a library that holds one, and no recordings. A busy program takes the click and the
        keys a while after they were sent, draws the tree's new selection before the table that
        follows it, and may stand still for seconds on a row the keys pass (Local, which lists the
        guitar programs too): the song is clicked once the tree shows All Music selected and the
        table lists one row alone, after the click had moved the selection to My Recordings and
        emptied the table, so that what stood there before the click counts for nothing."""
        path = os.path.join(self.home, "table.png")
        top = transport_top(self)

        def shows(tree_row_y, table):
            shot = self.shot(path)
            return tree_row_selected(self, shot, top, tree_row_y) and table(shot)

        self.click_below_player(LIBRARY_TREE)
        wait_until(lambda: shows(LIBRARY_TREE[1], lambda shot: not row_shows(self, shot, top)))
        self.press("Home", "Down")
        wait_until(lambda: shows(ALL_MUSIC_TREE_Y, lambda shot: row_shows(self, shot, top, alone=True)))
        self.click_below_player(FIRST_ROW_AFTER_NAME)


class WindowManager:
    """openbox on the display, as on a desktop: it frames the windows and carries out the requests a
    user makes through it (maximise, close). Started before the program opens the display."""

    def __init__(self, display):
        env = dict(os.environ, DISPLAY=display)
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.ready = bool(wait_until(lambda: "window id" in run(env, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", capture=True)))

    def close(self):
        self.process.terminate()
        self.process.wait()


def _client_message(display, window, to_root, message_type, data):
    """Sends an X client message about `window`: to the root window (a request to the window manager)
    or to the window itself (what the window manager sends it)."""
    x11 = x_session.xlib()
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        return False
    atom = lambda name: x11.XInternAtom(dpy, name, 0)  # noqa: E731
    ev = x_session.client_message(window, atom(message_type), data, atom)
    target = x11.XDefaultRootWindow(dpy) if to_root else int(window)
    mask = (1 << 19) | (1 << 20) if to_root else 0  # SubstructureNotify | SubstructureRedirect
    x11.XSendEvent(dpy, target, 0, mask, ctypes.byref(ev))
    x11.XSync(dpy, 0)
    x11.XCloseDisplay(dpy)
    return True


def set_maximised(display, window, on):
    """Asks the window manager to maximise the window or to restore it (_NET_WM_STATE)."""
    return _client_message(display, window, True, b"_NET_WM_STATE",
                           [1 if on else 0, b"_NET_WM_STATE_MAXIMIZED_VERT", b"_NET_WM_STATE_MAXIMIZED_HORZ", 1])


def content_place(env, window):
    """The window's content (x, y, width, height) on the screen, as xwininfo reports it: without the
    window manager's frame; -1 for what it did not report (a window that is gone)."""
    out = run(env, "xwininfo", "-id", str(window), capture=True)
    values = {}
    for line in out.splitlines():
        line = line.strip()
        for label, key in (("Absolute upper-left X:", "x"), ("Absolute upper-left Y:", "y"), ("Width:", "w"),
                           ("Height:", "h")):
            if line.startswith(label):
                values[key] = int(line[len(label):].strip())
    return tuple(values.get(k, -1) for k in ("x", "y", "w", "h"))


def frame_extents(env, window):
    """The frame the window manager draws around `window`: its left, right, top and bottom widths as
    it tells them (_NET_FRAME_EXTENTS); None before it has told them."""
    out = run(env, "xprop", "-id", str(window), "_NET_FRAME_EXTENTS", capture=True)
    found = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    return tuple(int(v) for v in found.groups()) if found else None


def maximised_state(env, window):
    """Whether the window manager says it keeps `window` maximised (both of its states)."""
    state = run(env, "xprop", "-id", str(window), "_NET_WM_STATE", capture=True)
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


def close_as_the_window_manager_does(display, window):
    """The window manager's close (its title-bar button): WM_DELETE_WINDOW sent to the window."""
    return _client_message(display, window, False, b"WM_PROTOCOLS", [b"WM_DELETE_WINDOW", 0])


def other_windows(program):
    """The program's visible windows other than its main window (its boxes and choosers), each with
    its name."""
    return [(w, run(program.env, "xdotool", "getwindowname", w, capture=True).strip()) for w in sorted(program.windows(), key=int)
            if w != program.current_window()]


def transport_top(program):
    """The main-pane row where the transport strip starts: the top of the player area, which the
    main pane lays out at (145, its height - 249) until the user moves the bar above it, whose place
    is stored with the view. Found as the lowest gold rule across the main pane above the strip."""
    shot = os.path.join(tempfile.gettempdir(), "transport_top_%d.png" % os.getpid())
    img = program.shot(shot)
    px = img.load()
    os.remove(shot)  # the screenshot is read: nothing stays behind in the shared temporary folder
    ox, oy = program.origin
    pane_height = program.geometry(program.window)[3] - MENU_BAR_HEIGHT

    def gold(x, y):
        r, g, b = px[ox + x, oy + y]
        return abs(r - 197) <= 8 and abs(g - 155) <= 8 and b <= 30

    top = None
    for y in range(300, pane_height - 150):
        if all(gold(x, y) for x in (300, 500, 800)) and not all(gold(x, y - 1) for x in (300, 500, 800)):
            top = y
    return top if top is not None else pane_height - 249


# The library table's first row, from the transport strip's top: its Name cell, where a double
# click picks the row's song; and the display's song and time, above the table.
FIRST_ROW_Y = 98
ROW_NAME_X = (405, 470)
DISPLAY_TEXT = (330, 10, 600, 50)

# The table's rows stand 16 px apart (the list view's row height).
ROW_HEIGHT = 16
# Below the player area's top as well: the transport strip's search field, a point of the library
# tree, and the table's first row in its Name cell right of the name: a click on the name of a row
# that is still selected, as it is while a busy program has not refilled the table yet, opens the
# name's editor.
SEARCH_FIELD = (894, 40)
LIBRARY_TREE = (189, 160)
# The library tree's rows stand 20 px apart from its Local row (through LOCAL_TREE_Y below the
# strip's top): All Music the next, My Recordings (where LIBRARY_TREE falls) the fourth under it, and
# seven in all; their names and selected grounds span TREE_TEXT_X.
LOCAL_TREE_Y, ALL_MUSIC_TREE_Y, ALL_MUSIC_TREE_X = 86, 106, 225
TREE_TEXT_X = (196, 262)
FIRST_ROW_AFTER_NAME = (489, FIRST_ROW_Y)


# The transport strip's knobs (33 x 33) in main-pane coordinates, counted from the strip's top.
PITCH_KNOB = (145 + 615, 29, 33, 33)
TEMPO_KNOB = (145 + 654, 29, 33, 33)


def knob_box(program, top, knob):
    """The screen's box (left, top, right, bottom) of one of the transport strip's knobs."""
    ox, oy = program.origin
    x, y, w, h = knob
    return (ox + x, oy + top + y, ox + x + w, oy + top + y + h)


def knob_pointer_angle(image, box):
    """The angle of a transport knob's pointer in degrees clockwise from straight up: the direction
    of the bright gold pixels near the knob's middle (its rim and a focus tint are left out); None
    when too few show."""
    x0, y0, x1, y1 = box
    cx, cy = (x0 + x1 - 1) / 2.0, (y0 + y1 - 1) / 2.0
    px = image.convert("RGB").load()
    sx = sy = n = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            dx, dy = x - cx, y - cy
            r, g, b = px[x, y]
            if 3.0 <= math.hypot(dx, dy) <= 10.0 and r > 180 and g > 130 and b < 90:
                sx, sy, n = sx + dx, sy + dy, n + 1
    return math.degrees(math.atan2(sx, -sy)) if n >= 3 else None


def name_shown(shot, box):
    """Whether the table's cell `box` of the screenshot shows a name: light pixels on its dark fill."""
    return sum(1 for x in range(box[0], box[2]) for y in range(box[1], box[3]) if min(shot.getpixel((x, y))) >= 150) >= 8


def row_listed(program, top, path, row_y=FIRST_ROW_Y, before=None, alone=False):
    """A screenshot (kept at `path`) once the table's row at `row_y` from the transport strip's top
    `top` shows a name, light pixels on its dark fill, that the screenshot `before` (when given) did
    not show there, and with `alone` the row below it shows none (a list of that one row); None when
    none came by the deadline. A slow program fills the list a while after it was asked to, and a
    click on a row before it is drawn falls on nothing."""
    def listed():
        shot = program.shot(path)
        return shot if row_shows(program, shot, top, row_y, before, alone) else None

    return wait_until(listed)


def row_shows(program, shot, top, row_y=FIRST_ROW_Y, before=None, alone=False):
    """Whether the screenshot `shot` shows the table's row at `row_y` as row_listed waits for it."""
    ox, oy = program.origin
    row = (ox + ROW_NAME_X[0], oy + top + row_y - 5, ox + ROW_NAME_X[1], oy + top + row_y + 5)
    below = (row[0], row[1] + ROW_HEIGHT, row[2], row[3] + ROW_HEIGHT)
    return name_shown(shot, row) and (before is None or changed_box(before, shot, row) is not None) \
        and not (alone and name_shown(shot, below))


def tree_row_selected(program, shot, top, row_y):
    """Whether the screenshot `shot` shows the library tree's row through `row_y` (below the
    transport strip's top `top`) selected in the focused tree: most of its ground right of the
    icons gold (about 111, 93, 31; a row selected in a tree without the focus is a dull 73, 65, 41,
    an unselected one grey)."""
    ox, oy = program.origin
    points = [(ox + x, oy + top + row_y + dy) for x in range(TREE_TEXT_X[0], TREE_TEXT_X[1], 2) for dy in (-3, 0, 3)]
    rgb = [shot.getpixel(p)[:3] for p in points]
    return 2 * sum(1 for r, g, b in rgb if r - b > 50 and g - b > 40) > len(points)


def show_all_music(program, top, path):
    """A click on All Music in the library tree once the tree shows its selection: a busy program
    leaves the splash screen's last picture on the screen for a while after its start, and a click
    sent then has been lost. The screenshot (kept at `path`) taken before the click, once the tree
    was drawn, and whether the tree then showed All Music selected."""
    def drawn():
        shot = program.shot(path)
        return shot if any(tree_row_selected(program, shot, top, LOCAL_TREE_Y + 20 * row) for row in range(7)) else None

    before = wait_until(drawn) or program.shot(path)
    program.click(ALL_MUSIC_TREE_X, top + ALL_MUSIC_TREE_Y)
    return before, bool(wait_until(lambda: tree_row_selected(program, program.shot(path), top, ALL_MUSIC_TREE_Y)))


def open_row(program, top, row_y=FIRST_ROW_Y):
    """A double click on the Name cell of the table's row at `row_y` from the transport strip's top
    `top`: a song loads and plays, a program is applied."""
    program.click(424, top + row_y, times=2)


def pick_song(program, top, path, row_y=FIRST_ROW_Y, before=None):
    """A double click on the song of the table's row at `row_y` once the row lists it (see
    row_listed): the song loads and plays. The screenshot once the display above the table shows
    it; None when the row or the song never showed."""
    listed = row_listed(program, top, path, row_y, before)
    if listed is None:
        return None
    open_row(program, top, row_y)
    return program.wait_for_change(listed, display_text_box(program, top), path)


def display_text_box(program, top):
    """The screen's box of the display's song and time, above the table."""
    ox, oy = program.origin
    return (ox + DISPLAY_TEXT[0], oy + top + DISPLAY_TEXT[1], ox + DISPLAY_TEXT[2], oy + top + DISPLAY_TEXT[3])


# The transport's display, from the strip's top, and the strip's second button, Play.
DISPLAY = (145 + 173, 6, 145 + 551, 60)
PLAY = (145 + 50 + 18, 18 + 17)


def display_box(program, top):
    """The screen's box of the transport's display for the strip's top `top`."""
    ox, oy = program.origin
    return (ox + DISPLAY[0], oy + top + DISPLAY[1], ox + DISPLAY[2], oy + top + DISPLAY[3])


def open_in_chooser(program, dialog, path):
    """Opens `path` in the file chooser `dialog`: the path typed into its file box, which runs
    along the chooser's foot above its Open and Cancel buttons, then Return twice. The first Return
    takes the chooser to the file's folder and names the file there, the second opens it; the
    chooser does both on the key itself, so the second needs no wait for the first. Whether the
    chooser had the focus for the keys."""
    x, y, w, h = program.geometry(dialog)
    program.click_at(x + w // 2, y + h - 62)
    return program.type(path, window=dialog) and program.keys("Return", "Return", window=dialog)


def add_to_library(program, path, problems):
    """File > Add to Library with its shortcut; the path typed into the chooser's file box."""
    before = program.windows()
    program.press("ctrl+o")
    dialog = program.new_window(before)
    if not problems.check(dialog, "Ctrl+O opened no file chooser"):
        return False
    open_in_chooser(program, dialog, path)
    return problems.check(wait_until(lambda: not other_windows(program)), "the file chooser stayed open")


ALL_MUSIC_ID = "3f0a9d5e7c2b4e61a8d4b0c7e915f2a3"


def list_in_all_music(library, song_id, name, seconds, path):
    """Lists the song file `path` in All Music of the library file as the library browser adds it
    (the program not running): one Item of its own, first in the list."""
    from lxml import etree
    tree = etree.parse(library)
    all_music = tree.getroot().find(".//Library[@ID='%s']" % ALL_MUSIC_ID)
    item = etree.SubElement(all_music, "Item", Type="Music", ID=song_id, OriginalID=song_id, Name=name, Artist="Test Tone",
                            Time="%.3f" % seconds, Path=path, Order="0", DateAdded="2026/01/01 00:00:00")
    item.tail = "\n"
    tree.write(library, xml_declaration=True, encoding="UTF-8")


NULL_ID = "00000000000000000000000000000000"


def play_again_and_quit(program, home, path, problems):
    """Double clicks the library's one song so that it plays, and quits: the autoload names it
    again (a song played to its end with nothing after it in the list is not named for the next
    start). Whether it does."""
    if not problems.check(program.window != "", "a run to name the song again opened no window"):
        return False
    top = transport_top(program)
    before = program.shot(path)
    open_row(program, top)
    problems.check(program.wait_for_change(before, display_box(program, top), path) is not None,
                   "the transport's display did not change after the double click")
    problems.check(program.quit() == 0, "the run that named the song again did not end cleanly")
    return problems.check(preference(home, "//Autoload/@SongID") not in ("", NULL_ID), "the autoload names no song again")


def name_last_song(program, home, song, art, problems):
    """Adds the song through File > Add to Library, double clicks it in All Music so that it plays,
    and quits: the song's ID, which the autoload then names; None when a step failed."""
    if not add_to_library(program, song, problems):
        program.process.kill()
        return None
    program.shot(art("added.png"))
    # All Music lists the song as its first row a while after the chooser has gone; the transport's
    # display shows the song once it plays.
    problems.check(pick_song(program, transport_top(program), art("played.png")) is not None,
                   "the transport's display did not change after the double click")
    problems.check(program.quit() == 0, "the run that added the song did not end cleanly")
    song_id = preference(home, "//Autoload/@SongID")
    return song_id if problems.check(song_id not in ("", NULL_ID), "the autoload names no song after the run that played it") else None


def alert_windows(program, name=None):
    """The program's visible windows (whose name matches `name`) narrower than its main window: its
    boxes, oldest first."""
    return [w for w in sorted(program.windows(name), key=int) if 0 < program.geometry(w)[2] < 900]


def panel_windows(program):
    """The Sieve edit panel's windows, oldest first: the program's windows of its name and width."""
    return [w for w in sorted(program.windows("^PKSieveEditBasePane$"), key=int) if program.geometry(w)[2] == 512]


def alert_window(program):
    """A visible window of the program with a name, narrower than its main window: the alert."""
    return next(iter(alert_windows(program, ".")), None)


def new_window_titled(program, before, title):
    """A window of the program titled `title` that was not in `before` and stays (see
    x_session.new_window); "" when none came by the deadline."""
    return program.new_window(before, "^%s$" % re.escape(title))


def texts(strings, language="en"):
    """The texts of a string table of the folder `strings` ("en", "ge", ...), by key."""
    return {e.tag: e.get("Text") for e in ET.parse(os.path.join(strings, language + ".xml")).getroot()}


def preferences_file(home):
    return os.path.join(home, "config", "ALDOR", "Plektra", "Preferences.xml")


def xpath(path, expression):
    result = subprocess.run(["xmllint", "--xpath", "string(" + expression + ")", path], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    return result.stdout.strip()


def preference(home, expression):
    return xpath(preferences_file(home), expression)


def data_folder(home):
    """The folder of the program's own files (settings, library, notes)."""
    return os.path.dirname(preferences_file(home))


def debug_element(home):
    """The stored settings' debug window element: (the parsed settings, their file, the element),
    with None for what is not there."""
    path = next((os.path.join(folder, "Preferences.xml") for folder, _, files in os.walk(home) if "Preferences.xml" in files), None)
    if path is None:
        return None, None, None
    tree = ET.parse(path)
    return tree, path, tree.getroot().find("Debug/DebugWindow")
