#!/usr/bin/python3
"""The windows the program shows while it starts, as the X server maps them.

Usage: startup_windows_running_program.py <Plektra> <artefact folder>

A listener on the root window records every window mapped from the program's start until its main
window has settled, with its size at the moment it was mapped: the splash screen and the main window
show, and no other window of the program's (an empty small window at the top left) flashes up.
Two starts, the second with the settings of the first.
"""
import ctypes
import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY = 1 << 19


class MapRecorder(threading.Thread):
    """Records (window, width, height, name) of every top-level window mapped on the display."""

    def __init__(self, display):
        super().__init__(daemon=True)
        # The shared declarations (X errors ignored: a window may go before it is looked at), and
        # the calls only this recorder makes (its events land in a plain buffer).
        self.x11 = x11 = rp.x_session.xlib()
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        self.dpy = x11.XOpenDisplay(display.encode())
        x11.XSelectInput(self.dpy, x11.XDefaultRootWindow(self.dpy), SUBSTRUCTURE_NOTIFY)
        self.mapped = []
        self.running = True

    def run(self):
        event = (ctypes.c_long * 24)()
        while self.running:
            if self.x11.XPending(self.dpy) == 0:
                time.sleep(0.002)
                continue
            self.x11.XNextEvent(self.dpy, event)
            if event[0] & 0xffffffff != MAP_NOTIFY:
                continue
            window = event[5]  # XMapEvent: type, serial, send_event, display, event, window
            root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
            w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
            self.x11.XGetGeometry(self.dpy, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y), ctypes.byref(w),
                                  ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth))
            name = ctypes.c_char_p()
            self.x11.XFetchName(self.dpy, window, ctypes.byref(name))
            self.mapped.append((window, w.value, h.value, (name.value or b"").decode(errors="replace")))

    def stop(self):
        self.running = False
        self.join(5)


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("startup_windows_") as (home, display):
        for run in (1, 2):
            recorder = MapRecorder(display.name)
            recorder.start()
            program = rp.Program(app, home, display.name)
            recorder.stop()
            if not P.check(program.window != "", "run %d opened no window" % run):
                return
            program.shot(os.path.join(artefacts, "startup_windows_run%d.png" % run))
            print("run", run, "mapped", recorder.mapped)
            main_windows = [m for m in recorder.mapped if m[1] >= 900]
            P.check(len(main_windows) >= 1, "run %d: no main window was mapped: %s" % (run, recorder.mapped))
            # The splash screen first, then the main window (made again as it settles); nothing else.
            flashes = [m for m in recorder.mapped[1:] if m[1] < 900]
            P.check(not flashes, "run %d: windows flashed up while the program started: %s" % (run, flashes))
            P.check(program.quit() == 0, "run %d did not end cleanly" % run)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
