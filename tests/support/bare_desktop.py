"""A desktop that does not help the program to the keyboard focus, for the running-program checks:

- LateWindowManager, a window manager that maps each window it is asked to map only a while later,
  as a busy one does, and gives no window the focus: it never sets it, and acts on no request for it
  (_NET_ACTIVE_WINDOW), as one that gives new windows no focus does;
- FocusHolder, another program's window that holds the keyboard focus, as the terminal a user
  started the program from does.

Each is a process of its own: this file, run with the stand-in's name and the display.
"""
import ctypes
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import x_session  # noqa: E402

MAP_REQUEST = 20
CONFIGURE_REQUEST = 23
SUBSTRUCTURE_REDIRECT = 1 << 20
SUBSTRUCTURE_NOTIFY = 1 << 19
IS_VIEWABLE = 2
REVERT_TO_PARENT = 2


class _MapRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class _ConfigureRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("above", ctypes.c_ulong),
                ("detail", ctypes.c_int), ("value_mask", ctypes.c_ulong)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("map", _MapRequest), ("configure", _ConfigureRequest), ("pad", ctypes.c_long * 24)]


class _WindowChanges(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("sibling", ctypes.c_ulong), ("stack_mode", ctypes.c_int)]


class _Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
                ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


def _xlib():
    """The shared declarations, X errors ignored (a window gone before it was mapped or placed is no
    reason for a stand-in to end), and the calls only the stand-ins make; their events land in
    buffers of their own."""
    x = x_session.xlib()
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XConfigureWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_void_p]
    x.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
    x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    return x


def _run_window_manager(display, delay):
    x = _xlib()
    dpy = x.XOpenDisplay(display.encode())
    if not dpy:
        sys.exit(1)
    x.XSelectInput(dpy, x.XDefaultRootWindow(dpy), SUBSTRUCTURE_REDIRECT | SUBSTRUCTURE_NOTIFY)
    x.XSync(dpy, 0)
    print("ready", flush=True)
    due = []  # (when, window) of the maps asked for
    event = _Event()
    while True:
        now = time.monotonic()
        for when, window in [d for d in due if d[0] <= now]:
            x.XMapWindow(dpy, window)
            due.remove((when, window))
        if x.XPending(dpy) == 0:
            x.XFlush(dpy)
            time.sleep(0.005)
            continue
        x.XNextEvent(dpy, ctypes.byref(event))
        if event.type == MAP_REQUEST:
            due.append((now + delay, event.map.window))
        elif event.type == CONFIGURE_REQUEST:
            # A place and size asked for are given as asked, at once.
            c = event.configure
            changes = _WindowChanges(c.x, c.y, c.width, c.height, c.border_width, c.above, c.detail)
            x.XConfigureWindow(dpy, c.window, c.value_mask & 0x7f, ctypes.byref(changes))
        # Everything else, requests for the focus among it, goes unanswered.


def _run_focus_holder(display):
    x = _xlib()
    dpy = x.XOpenDisplay(display.encode())
    if not dpy:
        sys.exit(1)
    window = x.XCreateSimpleWindow(dpy, x.XDefaultRootWindow(dpy), 0, 0, 240, 80, 0, 0, 0xffffff)
    x.XStoreName(dpy, window, b"another program")
    x.XMapWindow(dpy, window)
    x.XSync(dpy, 0)
    # A window manager maps it when it sees fit; X gives the focus only to a window on the screen.
    attributes = _Attributes()
    deadline = time.monotonic() + 30
    while x.XGetWindowAttributes(dpy, window, ctypes.byref(attributes)) and attributes.map_state != IS_VIEWABLE:
        if time.monotonic() > deadline:
            sys.exit(1)
        time.sleep(0.02)
    x.XSetInputFocus(dpy, window, REVERT_TO_PARENT, 0)
    x.XSync(dpy, 0)
    print(window, flush=True)
    sys.stdin.read()  # until the check closes the pipe


class _StandIn:
    def __init__(self, *argv):
        self.process = subprocess.Popen([sys.executable, os.path.abspath(__file__)] + list(argv), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        # Its first line says it is ready (a window manager that redirects the maps, a window that
        # has the focus); none when it ended.
        self.said = self.process.stdout.readline().strip()

    def close(self):
        self.process.stdin.close()
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait()


class LateWindowManager(_StandIn):
    """The window manager on `display` (see above), mapping each window `delay` seconds after it was
    asked to; `ready` says whether it took the display's maps over. Started before the program
    opens the display."""

    def __init__(self, display, delay=0.5):
        super().__init__("window-manager", display, str(delay))
        self.ready = self.said == "ready"


class FocusHolder(_StandIn):
    """Another program's window on `display` that has the keyboard focus once `window` (its id as
    xdotool gives it) is set; "" when it never had it."""

    def __init__(self, display):
        super().__init__("focus-holder", display)
        self.window = self.said if self.said.isdigit() else ""


if __name__ == "__main__":
    if sys.argv[1] == "window-manager":
        _run_window_manager(sys.argv[2], float(sys.argv[3]))
    elif sys.argv[1] == "focus-holder":
        _run_focus_holder(sys.argv[2])
