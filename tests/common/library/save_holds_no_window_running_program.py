#!/usr/bin/python3
"""A rename in a library of 50,000 songs: the window answers while the save runs, and a kill right
after finds the new name at the next start.

Usage: save_holds_no_window_running_program.py <Plektra> <artefact folder>

A first run writes the settings and the library; the library file is then filled through the library
browser's generator (make_library.py, the program's own file as the template) with 50,000 songs and
ten lists of 10,000 references. The second run makes a new list (Ctrl+N), which the tree selects,
and renames it in place as a user does: a click on the selected name, the name typed (read back off
the screen by tesseract), Return. The window's answer to the Return (sent through XTEST) is the name
drawn again without its editor, read pixel by pixel from the X server: first for an edit that left
the name as it was (no save), then for the rename, whose save runs before that repaint. The rename
may take at most 100 ms more than the edit without a change: what the save may hold the window for
at this size (times the machine's slowness scale); on a machine whose other work takes the processors
from the program, the processor time the program spends on it meanwhile is held to that bound. The program is killed (SIGKILL) as soon as the
repaint shows; the library file or the auto-save copy beside it, read by lxml, holds the new name,
and the third start, after its quit, leaves it in the library file and no copy.
"""
import ctypes
import os
import signal
import subprocess
import sys
import time

from lxml import etree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import running_plektra as rp  # noqa: E402
from read_text import compact, read_text  # noqa: E402

P = rp.Problems()
SONGS = 50000
NAME = "Renamed Setlist"
HOLD_BOUND = 0.100
# The tree's column where its rows' selection shows, from the main window's corner, and the rows'
# span; the selection's colour.
TREE_X, TREE_TOP, TREE_BOTTOM = 179, 480, 700
SELECTED = (70, 62, 37)
NAME_X = 230  # on the new list's name, right of its icon


class Screen:
    """Pixels read from the X server and keys sent through XTEST, each in well under a millisecond:
    xdotool and a screenshot each take tens of milliseconds, as long as what is measured."""

    def __init__(self, display):
        self.x11 = rp.x_session.xlib()
        self.xtst = ctypes.CDLL("libXtst.so.6")
        p, ul, i = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int
        self.x11.XGetImage.restype = p
        self.x11.XGetImage.argtypes = [p, ul, i, i, ctypes.c_uint, ctypes.c_uint, ul, i]
        self.x11.XGetPixel.restype = ul
        self.x11.XGetPixel.argtypes = [p, i, i]
        self.x11.XDestroyImage.argtypes = [p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [p, ul]
        self.x11.XStringToKeysym.restype = ul
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [p, ctypes.c_uint, i, ul]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        self.root = self.x11.XDefaultRootWindow(self.dpy)

    def column(self, x, top, bottom):
        """The colours of the screen's pixels from (x, top) down to (x, bottom)."""
        image = self.x11.XGetImage(self.dpy, self.root, x, top, 1, bottom - top, 0xFFFFFFFF, 2)
        if not image:
            return []
        out = []
        for y in range(bottom - top):
            v = self.x11.XGetPixel(image, 0, y)
            out.append(((v >> 16) & 255, (v >> 8) & 255, v & 255))
        self.x11.XDestroyImage(image)
        return out

    def key(self, name):
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(name.encode()))
        for down in (1, 0):
            self.xtst.XTestFakeKeyEvent(self.dpy, code, down, 0)
        self.x11.XFlush(self.dpy)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def selected_rows(screen, origin):
    """The tree's selected rows as (top, bottom) on the screen."""
    top = origin[1] + TREE_TOP
    runs, start = [], None
    for n, colour in enumerate(screen.column(origin[0] + TREE_X, top, origin[1] + TREE_BOTTOM) + [(0, 0, 0)]):
        near = all(abs(a - b) <= 3 for a, b in zip(colour, SELECTED))
        if near and start is None:
            start = n
        elif not near and start is not None:
            if n - start >= 8:
                runs.append((top + start, top + n))
            start = None
    return runs


def names_in(path):
    try:
        return {e.get("Name") for e in etree.parse(path).getroot().iter("Library")}
    except (OSError, etree.XMLSyntaxError):
        return set()


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    art = lambda what: os.path.join(artefacts, what)  # noqa: E731
    with rp.session("save_holds_no_window_") as (home, display):
        rp.first_run(app, home, display, P)
        folder = os.path.dirname(rp.preferences_file(home))
        library = os.path.join(folder, "Libraries.xml")
        copy = os.path.join(folder, ".Libraries.xml")
        subprocess.run(["/usr/bin/python3", os.path.join(HERE, "..", "panes", "library", "make_library.py"), library,
                        library + ".made", str(SONGS), "10", "11"], check=True)
        os.replace(library + ".made", library)

        program = rp.Program(app, home, display.name)
        if not P.check(program.started and program.window != "", "the second run opened no window"):
            return
        origin = program.window_origin()
        screen = Screen(display.name)
        try:
            # The start's own selection first, drawn and settled: a slow start draws it a while after
            # the window shows, and that selection taken for the new list's row had the click land
            # on All Guitar Programs.
            program.settled_shot(art("started.png"), program.box(), shows=lambda img: bool(selected_rows(screen, origin)))
            before = selected_rows(screen, origin)
            P.check(program.press("ctrl+n"), "the main window did not take the focus for Ctrl+N")
            new_row = rp.wait_until(lambda: (lambda rows: rows[-1] if rows and rows != before else None)(selected_rows(screen, origin)))
            program.shot(art("new_list.png"))
            if not P.check(new_row, "Ctrl+N selected no new row in the tree (new_list.png)"):
                return
            y = (new_row[0] + new_row[1]) // 2

            def editor_open():
                # A bright box (white, or the gold of its selected text) over most of the row, not a
                # name's white letters on the dark row.
                column = screen.column(origin[0] + NAME_X + 30, new_row[0], new_row[1])
                return sum(max(c) >= 180 for c in column) * 2 > len(column)

            def edit():
                """A click on the selected name opens its editor a moment later."""
                return program.click_at(origin[0] + NAME_X, y, until=editor_open)

            def program_cpu():
                """The seconds of processor time all the program's threads have had so far."""
                total = 0
                for task in os.listdir("/proc/%d/task" % program.process.pid):
                    try:
                        with open("/proc/%d/task/%s/schedstat" % (program.process.pid, task)) as f:
                            total += int(f.read().split()[0])
                    except (OSError, ValueError, IndexError):
                        pass  # a thread that ended meanwhile
                return total / 1e9

            def answered_return():
                """The Return through XTEST; the seconds until the name is drawn without its editor,
                and the processor time the program took meanwhile."""
                cpu = program_cpu()
                pressed = time.monotonic()
                screen.key("Return")
                deadline = pressed + 10 * rp.wait_scale()
                while time.monotonic() < deadline:
                    if not editor_open():
                        return time.monotonic() - pressed, program_cpu() - cpu
                return None, None

            # First the same road without a save: the editor ended with the name unchanged. What the
            # rename takes beyond that is the save's.
            if not P.check(edit(), "the click on the new list's name opened no editor"):
                return
            unchanged, unchanged_cpu = answered_return()
            if not P.check(edit(), "the second click on the new list's name opened no editor"):
                return
            program.shot(art("editing.png"))
            # The name typed over the old one, until the editor shows it whole (a key typed while
            # the editor takes the focus can go astray).
            shown = ""
            for _ in range(3):
                program.keys("ctrl+a")
                program.type(NAME)
                shown = read_text(program.shot(art("typed.png")).crop((origin[0] + NAME_X - 40, new_row[0] - 2,
                                                                      origin[0] + NAME_X + 140, new_row[1] + 2)),
                                  art("typed.png"))
                if compact(NAME).lower() in compact(shown).lower():
                    break
            if not P.check(compact(NAME).lower() in compact(shown).lower(), "the editor shows %r, not the name typed" % shown):
                return
            mtime = os.stat(library).st_mtime_ns
            renamed, renamed_cpu = answered_return()
            # Killed at once: the rename must be on the disk already.
            program.process.send_signal(signal.SIGKILL)
            program.process.wait()
            file_written = os.stat(library).st_mtime_ns != mtime
            say = lambda t: "never" if t is None else "%.0f ms" % (t * 1000)  # noqa: E731
            print("the Return was answered by the repaint %s after it with the name unchanged (%s of the processors), "
                  "%s after it with the rename and its save (%s of the processors); the library file had %sbeen replaced at the kill"
                  % (say(unchanged), say(unchanged_cpu), say(renamed), say(renamed_cpu), "" if file_written else "not yet "))
            if P.check(unchanged is not None and renamed is not None, "a Return that ended the edit was never answered"):
                # On a machine busy with other work the wait stretches with the processors' share the
                # program gets; the work the save does before the window answers does not. The bound
                # holds for the wait, or, where other programs took the processors, for that work.
                held = renamed - unchanged
                work = renamed_cpu - unchanged_cpu
                # A sanitizer's tree does the same work several times slower (under ThreadSanitizer
                # the save's 50,000 songs took 2 s of the processors): the bound is the default
                # tree's, times that slowness.
                bound = HOLD_BOUND * rp.x_session.work_scale()
                P.check(held < bound * rp.wait_scale() or work < bound,
                        "the rename's save held the window %.0f ms (%.0f ms of the processors' work), over %.0f ms"
                        % (held * 1000, work * 1000, bound * 1000))
        finally:
            screen.close()

        kept = [path for path in (library, copy) if NAME in names_in(path)]
        print("the new name is in %s" % [os.path.basename(k) for k in kept])
        P.check(kept, "after the kill neither the library file nor the auto-save copy holds %r" % NAME)

        third = rp.Program(app, home, display.name)
        if not P.check(third.window != "", "the third run opened no window"):
            return
        third.shot(art("third_start.png"))
        for window in rp.wait_until(lambda: rp.alert_windows(third), 5) or []:
            third.press("Return", window=window)
        P.check(third.quit() == 0, "the third run did not end cleanly")
        P.check(NAME in names_in(library), "after the third run the library file lacks %r" % NAME)
        P.check(not os.path.exists(copy), "the auto-save copy stayed after the third run")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
