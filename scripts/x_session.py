"""Plektra on an X server of its own: the display, the program and its windows, input through
xdotool (the one road of clicks, keys and typed text, which waits for the focus and for a hint to
clear), screenshots, waits with deadlines and a clean quit. Used by the running-program tests
(through tests/support/running_plektra.py and beside it), by the owner's manual's pictures
(docs/manual/take_screenshots.py) and by the start-up benchmark (bench/app/startup_to_window.py)."""
import atexit
import contextlib
import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import time
import urllib.parse

from PIL import Image, ImageChops

# The deadline of every wait in these checks, in seconds: generous, because a loaded machine needs it
# and a wait whose condition holds returns at once. PLEKTRA_TEST_WAIT_SCALE (a factor) stretches it.
WAIT_SECONDS = 30
# The pace of input, in milliseconds between keys and between typed letters: a hand's, one for every
# check, so that no check keeps a pace of its own.
KEY_DELAY_MS = 100
TYPE_DELAY_MS = 40
STARTED = "908D50B7-3439-4199-9E41-59FD1994B12D"  # the start-up log's last line of a finished start


def outside_hosts_tried(pid=None):
    """What the test run's outside-host guard refused to the test process `pid` (this one by default)
    and the programs it started: one line a try, empty when nothing was refused."""
    log = os.environ.get("PLEKTRA_TEST_OUTSIDE_LOG")
    if not log:
        return ""
    try:
        with open("%s-%d" % (log, pid or os.getpid()), errors="replace") as f:
            return f.read()
    except OSError:
        return ""


@atexit.register
def _fail_on_outside_hosts():
    # A test that reached past its run fails, whatever it found otherwise.
    refused = outside_hosts_tried()
    if refused:
        sys.stderr.write("The test reached past its run (another host, refused, or the shared temporary folder):\n" + refused)
        sys.stderr.flush()
        os._exit(1)


def wait_scale():
    try:
        scale = float(os.environ.get("PLEKTRA_TEST_WAIT_SCALE", "1"))
    except ValueError:
        scale = 1.0
    return scale if scale > 0 else 1.0


def work_scale():
    """How many times the program's own processor work is slower than in the default tree: a
    sanitizer's instrumentation (the sanitizer presets set PLEKTRA_TEST_WORK_SCALE), not the
    machine's speed, which wait_scale covers. 1 by default."""
    try:
        scale = float(os.environ.get("PLEKTRA_TEST_WORK_SCALE", "1"))
    except ValueError:
        scale = 1.0
    return scale if scale > 0 else 1.0


def wait_until(condition, seconds=WAIT_SECONDS, step=0.1):
    """Polls `condition` until it gives a true value, which it returns; at the deadline (`seconds`
    times the scale) it returns the last value it got."""
    deadline = time.monotonic() + seconds * wait_scale()
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


def changed_box(a, b, box=None, threshold=24):
    """Where two screenshots differ by more than `threshold` in some channel (within `box`), or None."""
    if box:
        a, b = a.crop(box), b.crop(box)
    return ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v > threshold else 0).getbbox()


def startup_log(home):
    for folder, _, files in os.walk(home):
        if "Startup.log" in files:
            with open(os.path.join(folder, "Startup.log"), errors="replace") as f:
                return f.read()
    return ""


class Display:
    """An Xvfb of the test's own, without a window manager; it picks a free number itself and tells it
    (-displayfd)."""

    def __init__(self, width=1280, height=1024):
        read, write = os.pipe()
        # -noreset: a server that resets as its last client leaves turns the next ones away while it
        # does (35 of 900 connections on a busy machine, none with it).
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (width, height),
                                        "-nolisten", "tcp", "-noreset"],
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


# What xdotool, xprop, xwininfo and ImageMagick's import say when the X server turned their
# connection away: a busy X server resets a new connection now and then (an Xvfb started without
# -noreset does so each time its last client leaves).
_NO_DISPLAY = ("can't open display", "unable to open display", "unable to open x server")


def pointer(env):
    """Where the pointer is, (x, y) on the screen; None when the display did not say."""
    result = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    values = dict(line.split("=", 1) for line in result.stdout.split() if "=" in line)
    try:
        return int(values["X"]), int(values["Y"])
    except (KeyError, ValueError):
        return None


def with_real_moves(env, argv):
    """xdotool's arguments with a move to where the pointer already is made a real one, by way of the
    point beside it: xdotool's --sync waits for a motion that never comes, 15 s, and a click that no
    motion came before was lost on a window that had just come up under the pointer."""
    argv = list(argv)
    if argv[:1] != ["xdotool"]:
        return argv
    out, at, asked = [], None, False
    for i, word in enumerate(argv):
        if word == "mousemove" and argv[i + 1:i + 2] == ["--sync"] and len(argv) > i + 3 \
                and all(a.lstrip("-").isdigit() for a in argv[i + 2:i + 4]):
            if not asked:
                at, asked = pointer(env), True
            x, y = int(argv[i + 2]), int(argv[i + 3])
            if (x, y) == at:
                out += ["mousemove", "--sync", str(x - 1 if x > 0 else x + 1), str(y)]
            at = (x, y)
        out.append(word)
    return out


def keys_sent_to_a_window(argv):
    """The keys of an xdotool key command given --window; none for any other command.

    xdotool decides per key event: while the window has the input focus it presses and releases
    through the server, otherwise it sends the event to the window alone. A key that moves the focus
    (Return closing a box) is pressed through the server and released to the window, and the server
    holds it down and repeats it until something releases it."""
    if argv[:1] != ["xdotool"] or "key" not in argv:
        return []
    i, window = argv.index("key") + 1, False
    while i < len(argv) and argv[i].startswith("--"):
        window = window or argv[i] == "--window"
        i += 2 if argv[i] in ("--window", "--delay", "--repeat", "--repeat-delay") else 1
    return argv[i:] if window else []


def run(env, *argv, capture=False):
    """Runs an X tool; one that could not reach the display is run again (a key or click otherwise
    goes missing without a word), for a few seconds at most. Keys sent to a window are released
    through the server afterwards (a release of a key that is not down changes nothing)."""
    argv = with_real_moves(env, argv)
    deadline = time.monotonic() + 5
    while True:
        result = subprocess.run(list(argv), env=env, stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        refused = result.returncode != 0 and any(m in result.stderr.lower() for m in _NO_DISPLAY)
        if not refused or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    held = keys_sent_to_a_window(argv)
    if held:
        subprocess.run(["xdotool", "keyup"] + held, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return result.stdout if capture else result.returncode


def focused_window(env):
    """The window that has X's input focus (its id as xdotool gives it, in decimal); "" when the
    display did not say."""
    return run(env, "xdotool", "getwindowfocus", "-f", capture=True).strip()


def _parent(env, window):
    # xwininfo names the parent of a window; the root's parent, and a window gone, give None.
    out = run(env, "xwininfo", "-children", "-id", str(window), capture=True)
    for line in out.splitlines():
        if line.strip().startswith("Parent window id:"):
            parent = int(line.split(":", 1)[1].split()[0], 16)
            return str(parent) if parent else None
    return None


def has_focus(env, window):
    """Whether `window` or a window inside it has X's input focus."""
    at = focused_window(env)
    for _ in range(16):  # deeper than any program's windows nest
        if not at.isdigit() or int(at) <= 1:  # None (0) and PointerRoot (1) are no window
            return False
        if at == str(window):
            return True
        at = _parent(env, at)
        if at is None:
            return False
    return False


def focus(env, window, seconds=10):
    """Gives `window` X's input focus unless it or a window inside it has it, and waits until X says
    so; whether it did by the deadline."""
    window = str(window or "")
    if not window:
        return False
    asked = [0.0]

    def focused():
        if has_focus(env, window):
            return True
        # Asked again now and then: the program or a window coming up can take the focus back.
        if time.monotonic() - asked[0] > 1.0:
            run(env, "xdotool", "windowfocus", window)
            asked[0] = time.monotonic()
        return False

    return bool(wait_until(focused, seconds, step=0.05))


def press(env, window, *keys, delay=None, seconds=10):
    """Presses `keys` (xdotool's names: "ctrl+q", "Return") through the X server once `window` has
    the input focus: gives it the focus unless it or a window inside it has it, and waits until X
    says so. Whether the focus was seen; keys are pressed only then.

    Keys go through the server, never to a window alone (xdotool's --window): xdotool presses
    through the server only while the window has the focus and sends the rest to the window alone,
    and a key that moves the focus between its press and its release (Return closing a box, the
    debug window's shortcut) stayed held and repeated. `delay` puts milliseconds between keys (the
    shared pace, KEY_DELAY_MS, by default)."""
    if not focus(env, window, seconds):
        return False
    press_where_focused(env, *keys, delay=delay)
    return True


def press_where_focused(env, *keys, delay=None):
    """Presses `keys` through the X server into whichever window has the input focus now, giving
    none the focus first: for a check that the program put the focus where its keys go itself (a
    box that takes it as it shows). `delay` as for press."""
    run(env, *(["xdotool", "key", "--clearmodifiers", "--delay", str(KEY_DELAY_MS if delay is None else delay)] + list(keys)))


def hint_over(env, pid, x, y):
    """Whether one of the hint windows (named "Tooltip") of process `pid` covers the screen point (x, y)."""
    for window in windows(env, pid, "^Tooltip$"):
        wx, wy, w, h = geometry(env, window) or (0, 0, 0, 0)
        if wx <= x < wx + w and wy <= y < wy + h:
            return True
    return False


def windows(env, pid=None, name=None):
    """The visible windows of process `pid` (any process's when None) whose name matches the regular
    expression `name` (any when None): their ids, as a set."""
    argv = ["xdotool", "search", "--all", "--onlyvisible"] + (["--pid", str(pid)] if pid else [])
    return set(run(env, *(argv + ["--name", name or ""]), capture=True).split())


def geometry(env, window):
    """(x, y, width, height) of a window on the screen; None when the display does not know it."""
    values = dict(line.split("=", 1) for line in run(env, "xdotool", "getwindowgeometry", "--shell", str(window),
                                                     capture=True).split() if "=" in line)
    try:
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    except (KeyError, ValueError):
        return None


def new_window(env, pid, before, name=None, seconds=WAIT_SECONDS, accept=lambda window: True):
    """The id of a visible window of process `pid` (see windows) that was not in `before` (a set of
    ids), that `accept` takes, and that stays: the same id at the same place and size in two readings
    a quarter of a second apart, since a window can be made again, and a window manager moves it, as
    it comes up. Without a `name`, the hint windows (named "Tooltip") are none of them: a hint comes
    up wherever the pointer rests. "" when none came by the deadline."""
    seen = [("", None)]

    def stays():
        hints = windows(env, pid, "^Tooltip$") if name is None else set()
        fresh = sorted((w for w in windows(env, pid, name) - set(before) - hints if accept(w)), key=int)
        window = seen[0][0] if seen[0][0] in fresh else (fresh[0] if fresh else "")
        now = (window, geometry(env, window) if window else None)
        steady = window != "" and now[1] is not None and now == seen[0]
        seen[0] = now
        return window if steady else ""

    return wait_until(stays, seconds, step=0.25)


def transient_owner(env, window):
    """The window `window` is transient for (WM_TRANSIENT_FOR), as an int; None when it names none or
    the display does not know the window."""
    out = run(env, "xprop", "-id", str(window), "WM_TRANSIENT_FOR", capture=True)
    if "window id #" not in out:
        return None
    try:
        return int(out.rsplit("#", 1)[1].split()[0], 16)
    except (IndexError, ValueError):
        return None


def shot(env, path):
    """A screenshot of the whole screen, kept at `path`; taken again, for a few seconds, while the
    file holds no picture: on a busy machine ImageMagick's import now and then leaves a file it
    did not finish."""
    deadline = time.monotonic() + 5 * wait_scale()
    while True:
        run(env, "import", "-window", "root", path)
        try:
            return Image.open(path).convert("RGB")
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.1)


def settled_shot(env, path, box=None, shows=lambda shot: True, seconds=WAIT_SECONDS, threshold=0, or_none=False):
    """A screenshot once the screen has settled: two readings in a row agree (within `box`, left,
    top, right, bottom; by `threshold` in every channel) and the last one shows what `shows` looks
    for. A window's pixels come some time after it appears, and a repaint some time after what
    caused it. At the deadline, the last reading (None with `or_none`)."""
    readings = [None]

    def settled():
        before, readings[0] = readings[0], shot(env, path)
        return before is not None and changed_box(before, readings[0], box, threshold) is None and shows(readings[0])

    if wait_until(settled, seconds, step=0.1):
        return readings[0]
    return None if or_none else readings[0]


# ---- X events sent by hand through Xlib: what another client (a window manager, a file manager)
# sends the program ----------------------------------------------------------------------------

class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]


class _Selection(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _ClientMessage), ("xselectionrequest", _SelectionRequest),
                ("xselection", _Selection), ("pad", ctypes.c_long * 24)]


CLIENT_MESSAGE, SELECTION_REQUEST, SELECTION_NOTIFY = 33, 30, 31
_IGNORE_X_ERRORS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, event: 0)


def xlib():
    """libX11 with the calls these events need declared. X errors are ignored: a window the program
    made again meanwhile (a new id) is a failure for the check to report, not the end of the test."""
    x11 = ctypes.CDLL("libX11.so.6")
    p, ul, i = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int
    for name, res, args in (("XOpenDisplay", p, [ctypes.c_char_p]), ("XInternAtom", ul, [p, ctypes.c_char_p, i]),
                            ("XDefaultRootWindow", ul, [p]), ("XConnectionNumber", i, [p]),
                            ("XCreateSimpleWindow", ul, [p, ul, i, i, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ul, ul]),
                            ("XSetSelectionOwner", i, [p, ul, ul, ul]), ("XSendEvent", i, [p, ul, i, ctypes.c_long, ctypes.POINTER(XEvent)]),
                            ("XFlush", i, [p]), ("XPending", i, [p]), ("XNextEvent", i, [p, ctypes.POINTER(XEvent)]),
                            ("XChangeProperty", i, [p, ul, ul, ul, i, i, ctypes.c_char_p, i]), ("XDestroyWindow", i, [p, ul]),
                            ("XCloseDisplay", i, [p]), ("XSync", i, [p, i])):
        getattr(x11, name).restype = res
        getattr(x11, name).argtypes = args
    x11.XSetErrorHandler(_IGNORE_X_ERRORS)
    return x11


def client_message(window, message_type, data, atom):
    """A ClientMessage event about `window` of `message_type` (an atom) with up to five longs of data."""
    ev = XEvent()
    ev.xclient.type = CLIENT_MESSAGE
    ev.xclient.window = int(window)
    ev.xclient.message_type = message_type
    ev.xclient.format = 32
    for n, value in enumerate(data):
        ev.xclient.data[n] = atom(value) if isinstance(value, bytes) else value
    return ev


def drop_files(display, target, x, y, paths, seconds=WAIT_SECONDS):
    """Drops `paths` at the screen point (x, y) on the top-level window `target` as a file manager
    does (XDND, version 3): XdndEnter and XdndPosition, the file list handed over as text/uri-list
    when the target asks for the selection, XdndDrop once it has accepted; whether it said
    XdndFinished by the deadline (`seconds` times the scale). The replies are waited for on the
    connection itself."""
    x11 = xlib()
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        return False
    atom = lambda name: x11.XInternAtom(dpy, name, 0)  # noqa: E731
    source = x11.XCreateSimpleWindow(dpy, x11.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
    uri_list = atom(b"text/uri-list")
    x11.XSetSelectionOwner(dpy, atom(b"XdndSelection"), source, 0)
    body = "".join("file://" + urllib.parse.quote(p) + "\r\n" for p in paths).encode()

    def send(kind, data):
        x11.XSendEvent(dpy, int(target), 0, 0, ctypes.byref(client_message(target, atom(kind), data, atom)))
        x11.XFlush(dpy)

    send(b"XdndEnter", [source, 3 << 24, uri_list, 0, 0])
    send(b"XdndPosition", [source, 0, (x << 16) | y, 0, b"XdndActionCopy"])
    accepted = served = dropped = finished = False
    deadline = time.monotonic() + seconds * wait_scale()
    while not finished:
        if not x11.XPending(dpy):
            left = deadline - time.monotonic()
            if left <= 0:
                break
            select.select([x11.XConnectionNumber(dpy)], [], [], left)
            continue
        ev = XEvent()
        x11.XNextEvent(dpy, ctypes.byref(ev))
        if ev.type == SELECTION_REQUEST:  # the target asks for the file list
            req = ev.xselectionrequest
            x11.XChangeProperty(dpy, req.requestor, req.property, uri_list, 8, 0, body, len(body))
            reply = XEvent()
            reply.xselection.type = SELECTION_NOTIFY
            reply.xselection.requestor = req.requestor
            reply.xselection.selection = req.selection
            reply.xselection.target = req.target
            reply.xselection.property = req.property
            reply.xselection.time = req.time
            x11.XSendEvent(dpy, req.requestor, 0, 0, ctypes.byref(reply))
            x11.XFlush(dpy)
            served = True
        elif ev.type == CLIENT_MESSAGE and ev.xclient.message_type == atom(b"XdndStatus"):
            accepted = accepted or bool(ev.xclient.data[1] & 1)
        elif ev.type == CLIENT_MESSAGE and ev.xclient.message_type == atom(b"XdndFinished"):
            finished = True
        if accepted and served and not dropped:
            send(b"XdndDrop", [source, 0, 0, 0, 0])
            dropped = True
    x11.XDestroyWindow(dpy, source)
    x11.XSync(dpy, 0)
    x11.XCloseDisplay(dpy)
    return finished


class Program:
    """Plektra with its own settings folder and no sound; `unset` names variables it must not see,
    `extra_env` adds some, `output` takes what it prints."""

    def __init__(self, app, home, display, unset=(), extra_env=None, args=("--sound=null",), output=None):
        self.env = dict(os.environ, DISPLAY=display, PLEKTRA_HOME=home, PLEKTRA_DEVICE_SOCKET=os.path.join(home, "plekdrv.sock"))
        for name in unset:
            self.env.pop(name, None)
        # The desktop's own animation setting stays out of the tests: it would bring up the
        # animations alert. A test that wants it gives its own settings through extra_env.
        self.env["GSETTINGS_BACKEND"] = "memory"
        self.env.pop("XDG_CURRENT_DESKTOP", None)
        self.env.update(extra_env or {})
        self.home = home
        starts_before = startup_log(home).count(STARTED)
        # `output`: a file that takes what the program writes to its standard output and error.
        sink = output if output is not None else subprocess.DEVNULL
        self.process = subprocess.Popen([app] + list(args), env=self.env, stdout=sink, stderr=sink)
        # Input sent before the start has finished meets the splash screen or a window about to be made
        # again: the start-up log's last marker says the program has reached its message loop.
        self.started = bool(wait_until(lambda: startup_log(home).count(STARTED) > starts_before or self.process.poll() is not None,
                                       2 * WAIT_SECONDS)) and self.process.poll() is None
        self.window = self.settled_window()

    def find_window(self, name="^Plektra$"):
        out = run(self.env, "xdotool", "search", "--all", "--pid", str(self.process.pid), "--onlyvisible", "--name", name,
                  capture=True).split()
        return out[0] if out else ""

    def settled_window(self, accept=lambda window: True):
        # The window can be made again while the main pane settles: its id must stay for a while.
        seen = [""]

        def settled():
            window = self.find_window()
            steady = window != "" and window == seen[0] and accept(window)
            seen[0] = window
            return window if steady else ""

        return wait_until(settled, 2 * WAIT_SECONDS, step=0.5)

    def geometry(self, window):
        """(x, y, width, height) of `window` on the screen; zeros for a window the display does not know."""
        return geometry(self.env, window) or (0, 0, 0, 0)

    def window_origin(self):
        """The main window's top-left corner on the screen."""
        return self.geometry(self.window)[:2] if self.window else (0, 0)

    def box(self, window=None):
        """The screen's box (left, top, right, bottom) of `window`, the main window by default."""
        x, y, w, h = self.geometry(window or self.window)
        return (x, y, x + w, y + h)

    def alive(self):
        return self.process.poll() is None

    def current_window(self):
        """The main window looked up again: the window manager or the program may have replaced it."""
        self.window = self.find_window() or self.window
        return self.window

    def wait_for_change(self, before, box, path, seconds=WAIT_SECONDS):
        """Screenshots until `box` differs from the screenshot `before`; the last one (or None when
        nothing changed by the deadline)."""
        shots = [None]

        def changed():
            shots[0] = self.shot(path)
            return changed_box(before, shots[0], box) is not None

        return shots[0] if wait_until(changed, seconds, step=0.2) else None

    def xdo(self, *args):
        run(self.env, "xdotool", *args)

    # Input, the one road of every check. The program takes X's events in the order they come, so
    # input that follows input needs no pause. What an input brings about (a window, a repaint, a
    # file) is waited for: the input methods below wait for `until` when given (see wait_until) and
    # give its value, True without. The coordinates given to click, drag and hold count from
    # `origin`: the screen's corner here, the main pane's in a program that sets it so.
    origin = (0, 0)

    def _then(self, until, seconds):
        return wait_until(until, seconds) if until else True

    def on_screen(self, x, y):
        """The screen point of the point (x, y) counted from `origin`."""
        return self.origin[0] + x, self.origin[1] + y

    def hint_over(self, x, y):
        """Whether one of the program's hint windows covers the screen point (x, y)."""
        return hint_over(self.env, self.process.pid, x, y)

    def move_to(self, x, y):
        """The pointer to the screen point (x, y), once the display has moved it there."""
        self.xdo("mousemove", "--sync", str(x), str(y))

    def click_at(self, x, y, until=None, seconds=WAIT_SECONDS, button=1, times=1, focus=None):
        """A click (`times` in a row, a double click with 2) of `button` at the screen point (x, y).
        The hint of the widget the pointer left stays until the program's next tick has seen the
        pointer go, and a click that lands on it is lost: the click comes once no hint covers the
        point. A program that is not the active one closes its menus and shows no hints: `focus`
        (a window, or True for the main window) is given the input focus first."""
        if focus:
            self.focus(None if focus is True else focus)
        self.move_to(x, y)
        wait_until(lambda: not self.hint_over(x, y), step=0.05)
        self.xdo(*(["click"] + (["--repeat", str(times), "--delay", "80"] if times > 1 else []) + [str(button)]))
        return self._then(until, seconds)

    def click(self, x, y, until=None, seconds=WAIT_SECONDS, button=1, times=1, focus=None):
        """A click at (x, y) counted from `origin` (see click_at)."""
        return self.click_at(*self.on_screen(x, y), until=until, seconds=seconds, button=button, times=times, focus=focus)

    def drag_along(self, points, until=None, seconds=WAIT_SECONDS, button=1, pace=None, hold=0.0):
        """A drag along screen points: pressed at the first, moved through the others, released at
        the last. With `pace` (seconds between moves) and `hold` (seconds held still at the last
        point) it goes at a hand's pace: the timing is the input, not a wait for a condition."""
        if pace is None and not hold:
            argv = []
            for i, (x, y) in enumerate(points):
                argv += ["mousemove", "--sync", str(x), str(y)] + (["mousedown", str(button)] if i == 0 else [])
            self.xdo(*(argv + ["mouseup", str(button)]))
            return self._then(until, seconds)
        self.move_to(*points[0])
        self.xdo("mousedown", str(button))
        for x, y in points[1:]:
            time.sleep(pace or 0.0)
            self.move_to(x, y)
        time.sleep(hold)
        self.xdo("mouseup", str(button))
        return self._then(until, seconds)

    def drag(self, path, until=None, seconds=WAIT_SECONDS):
        """A drag along points counted from `origin` (see drag_along)."""
        return self.drag_along([self.on_screen(x, y) for x, y in path], until=until, seconds=seconds)

    def hold_at(self, x, y, seconds, button=1):
        """A press of `button` at the screen point (x, y) that lasts `seconds`, then its release
        there: the length of the press is the input (a button that repeats while held, a press that
        lasts a moment as a hand's does), not a wait for a condition. Gives the shortest and the
        longest the press can have lasted, in seconds, as the two xdotool runs bound it."""
        self.move_to(x, y)
        down_began = time.monotonic()
        self.xdo("mousedown", str(button))
        down_ended = time.monotonic()
        time.sleep(seconds)
        up_began = time.monotonic()
        self.xdo("mouseup", str(button))
        return up_began - down_ended, time.monotonic() - down_began

    def keys(self, *keys, window=None, until=None, seconds=WAIT_SECONDS):
        """Presses `keys` in `window`: by default the program's window that has the focus, or the
        main window when none of them has it (see press). Whether the focus was seen, or the value
        of `until` when given."""
        pressed = self.press(*keys, window=window or self.window_with_focus() or None)
        return self._then(until, seconds) if pressed else False

    def type(self, text, until=None, seconds=WAIT_SECONDS, window=None):
        """Types `text` through the X server once `window` (by default the program's window that
        has the focus, or the main window) has the input focus, at the shared pace; whether the
        focus was seen, or the value of `until` when given."""
        if not self.focus(window or self.window_with_focus() or None):
            return False
        self.xdo("type", "--delay", str(TYPE_DELAY_MS), text)
        return self._then(until, seconds)

    def drop_files(self, x, y, paths, window=None, seconds=WAIT_SECONDS):
        """Drops `paths` at the screen point (x, y) on `window` (the main window, looked up again,
        by default) as a file manager does (see drop_files); whether the program finished the drop."""
        return drop_files(self.env["DISPLAY"], window or self.current_window(), x, y, paths, seconds)

    def move_window(self, window, x, y):
        """Moves `window` to the screen point (x, y), as a window manager would, once the display has."""
        self.xdo("windowmove", "--sync", str(window), str(x), str(y))

    def resize_window(self, window, width, height):
        """Sizes `window` to width x height, as a window manager would, once the display has."""
        self.xdo("windowsize", "--sync", str(window), str(width), str(height))

    def focused_window(self):
        """The window that has X's input focus (its id as xdotool gives it)."""
        return focused_window(self.env)

    def press(self, *keys, window=None, delay=None, seconds=10):
        """Presses `keys` once `window` (the main window, looked up again, by default) has the input
        focus (see press); whether the focus was seen."""
        return press(self.env, window or self.current_window(), *keys, delay=delay, seconds=seconds)

    def press_where_focused(self, *keys, delay=None):
        """Presses `keys` into whichever window has the input focus, giving none the focus first (see
        press_where_focused)."""
        press_where_focused(self.env, *keys, delay=delay)

    def focus(self, window=None, seconds=10):
        """Gives `window` (the main window, looked up again, by default) the input focus (see focus)."""
        return focus(self.env, window or self.current_window(), seconds)

    def window_with_focus(self):
        """This program's window that has X's input focus (or holds the window that has it): a box,
        a chooser, or the window of a text field being typed in; "" when none of them has it."""
        return next((w for w in sorted(self.windows(), key=int) if has_focus(self.env, w)), "")

    def windows(self, name=None):
        """The ids of this program's visible windows (whose name matches `name`), as a set."""
        return windows(self.env, self.process.pid, name)

    def new_window(self, before, name=None, seconds=WAIT_SECONDS, accept=lambda window: True):
        """A window of this program that was not in `before` (a set from windows) and stays; ""
        when none came by the deadline (see new_window)."""
        return new_window(self.env, self.process.pid, before, name, seconds, accept)

    def new_floating_window(self, before, seconds=WAIT_SECONDS, accept=lambda window: True):
        """A floating window (marker list, pedal settings, Sieve panel) of this program that was not in
        `before` and stays (see new_window), once the program has made it transient for the main
        window, as it does with each of them whenever it shows; "" when none came by the deadline.
        The other windows that come and go meanwhile are none of them, such as the picture of one
        that fades out as it closes (a slow program shows it for a while)."""
        owned = lambda window: accept(window) and transient_owner(self.env, window) == int(self.current_window() or 0)
        return new_window(self.env, self.process.pid, before, None, seconds, owned)

    def shot(self, path):
        return shot(self.env, path)

    def settled_shot(self, path, box=None, shows=lambda shot: True, seconds=WAIT_SECONDS, threshold=0, or_none=False):
        """A screenshot once the screen has settled (see settled_shot)."""
        return settled_shot(self.env, path, box, shows, seconds, threshold, or_none)

    def quit(self, first=None):
        """Ctrl+Q until the program ends; its exit status, or -1 when it was killed at the deadline.
        `first`, when given, is called before each Ctrl+Q (to answer a box that would hold it)."""
        # A key that arrives before the window has the focus is sent again, until the deadline.
        deadline = time.monotonic() + 3 * WAIT_SECONDS * wait_scale()
        while time.monotonic() < deadline:
            if first is not None:
                first()
            self.press("ctrl+q")
            try:
                return self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        self.process.kill()
        self.process.wait()
        return -1


class FilePortDaemon:
    """plekdrvd of the test's own on `socket`, its virtual interface reading `source` and writing
    `output` (WAV files); `began` is the monotonic time it began to serve (the output's time 0, give
    or take the start of its clock), None when it never served."""

    def __init__(self, plekdrvd, socket, source, output, log_path):
        self.log = open(log_path, "w")
        self.process = subprocess.Popen([plekdrvd, socket, "--virtual", "--cpu", "none", "--file-port", source, output],
                                        stdout=self.log, stderr=self.log)
        self.log_path = log_path
        serving = wait_until(lambda: "serving on" in self.said() or self.process.poll() is not None, step=0.05)
        self.began = time.monotonic() if serving and self.process.poll() is None else None

    def said(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def stop(self):
        """Ends it on SIGTERM, which completes the output file; its exit status."""
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=30 * wait_scale())
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        return self.process.returncode


def daemons_serving(home):
    """The process ids of the device daemons whose command line names a path inside `home`."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        if argv and os.path.basename(argv[0]) == b"plekdrvd" and any(a.startswith(os.fsencode(home)) for a in argv[1:]):
            found.append(int(pid))
    return found


def remove_home(home):
    """Removes a test's settings folder once the device daemons serving inside it have ended: the
    one the program started stays a few seconds after its last program and writes the machine
    settings below the folder when it ends, which would leave the folder behind. The test is over,
    so they are asked to end now (SIGTERM, on which a daemon writes its settings and ends)."""
    for pid in daemons_serving(home):
        with contextlib.suppress(ProcessLookupError):
            os.kill(pid, signal.SIGTERM)
    wait_until(lambda: not daemons_serving(home), 2 * WAIT_SECONDS)
    shutil.rmtree(home, ignore_errors=True)
