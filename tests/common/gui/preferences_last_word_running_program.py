#!/usr/bin/python3
"""The settings file a quit leaves behind is the one the shutdown wrote, in the running program on an
X server of its own.

Usage: preferences_last_word_running_program.py <Plektra> <artefact folder>

A first run from an empty settings folder only quits. The second run opens the Sieve edit panel with
the transport strip's "Edit" button and turns it to its expert page, then quits; the third run only
quits. While each run quits, the settings folder is watched through inotify: Preferences.xml must be
written once (nothing stored later, by a window or a manager going away, replaces the file or is
refused in the start-up log), and the file read back afterwards must hold the expert page
(Sieve/Settings/EditMode 1) from the second quit on.
"""
import ctypes
import ctypes.util
import os
import shutil
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
EDIT = (563 + 21, 45 + 8)  # the transport strip's Edit button, the strip's left edge at 145
EXPERT = (20 + 35, 195 + 8)  # the panel's Easy/Expert button, in the panel window
IN_CLOSE_WRITE, IN_MOVED_TO, IN_CREATE = 0x8, 0x80, 0x100
IN_NONBLOCK = 0o4000


class FolderWatch:
    """The names written or moved into a folder, through the kernel's inotify."""

    def __init__(self, folder):
        self.libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.fd = self.libc.inotify_init1(IN_NONBLOCK)
        if self.fd < 0 or self.libc.inotify_add_watch(self.fd, folder.encode(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0:
            raise OSError(ctypes.get_errno(), "inotify on " + folder)
        self.events = []

    def drain(self):
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                return self.events
            offset = 0
            while offset + 16 <= len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, offset)
                name = data[offset + 16:offset + 16 + length].split(b"\0", 1)[0].decode()
                self.events.append((mask, name))
                offset += 16 + length

    def close(self):
        os.close(self.fd)


def preferences_writes(events):
    """How many times Preferences.xml got new content: renamed into place or written and closed."""
    return sum(1 for mask, name in events if name == "Preferences.xml" and mask & (IN_MOVED_TO | IN_CLOSE_WRITE))


def refusals(home):
    path = os.path.join(home, "config", "ALDOR", "Plektra", "Startup.log")
    if not os.path.exists(path):
        return []
    with open(path, encoding="latin-1") as f:
        return [line.strip() for line in f if "after the shutdown save was refused" in line]


def quit_watched(program, home, what, artefacts):
    """Quits and checks that the quit wrote the settings file once and stored nothing later."""
    refused_before = len(refusals(home))
    watch = FolderWatch(os.path.dirname(rp.preferences_file(home)))
    try:
        code = program.quit()
        P.check(code == 0, what + ": the program did not end cleanly (%d)" % code)
        events = watch.drain()
    finally:
        watch.close()
    if os.path.exists(rp.preferences_file(home)):
        shutil.copyfile(rp.preferences_file(home), os.path.join(artefacts, "Preferences_%s.xml" % what.replace(" ", "_")))
    writes = preferences_writes(events)
    P.check(writes == 1, what + ": Preferences.xml was written %d times while quitting: %s" % (writes, events))
    late = refusals(home)[refused_before:]
    P.check(not late, what + ": stores after the shutdown save: %s" % late)


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("prefs_last_word_") as (home, display):
        first = rp.Program(app, home, display.name)
        if not P.check(first.started and first.window != "", "the first run did not start"):
            return
        quit_watched(first, home, "first run", artefacts)
        P.check(rp.preference(home, "//Sieve/Settings/@EditMode") in ("", "0"), "a fresh start stored another Sieve page")

        second = rp.Program(app, home, display.name)
        if not P.check(second.window != "", "the second run opened no window"):
            return
        top = rp.transport_top(second)
        second.click(145 + EDIT[0], top + EDIT[1])
        if P.check(rp.wait_until(lambda: rp.panel_windows(second), 30), "Edit opened no Sieve edit panel"):
            panel = rp.panel_windows(second)[0]
            px, py = second.geometry(panel)[:2]
            before = second.shot(os.path.join(artefacts, "panel_easy.png"))
            second.click_at(px + EXPERT[0], py + EXPERT[1])
            box = (px, py, px + 512, py + 230)
            P.check(second.wait_for_change(before, box, os.path.join(artefacts, "panel_expert.png")) is not None,
                    "the Expert button changed nothing in the panel")
        quit_watched(second, home, "second run", artefacts)
        P.check(rp.preference(home, "//Sieve/Settings/@EditMode") == "1", "the expert page was not stored at the quit")

        third = rp.Program(app, home, display.name)
        P.check(third.window != "", "the third run opened no window")
        quit_watched(third, home, "third run", artefacts)
        P.check(rp.preference(home, "//Sieve/Settings/@EditMode") == "1", "the expert page was lost at the next quit")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
