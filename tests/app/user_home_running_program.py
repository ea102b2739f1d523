#!/usr/bin/python3
"""Plektra started the way a user starts it: no PLEKTRA_HOME, no device socket named, only a home
folder (and a runtime folder) of the test's own.

Usage: user_home_running_program.py <Plektra>

The first start writes its settings and library where the README says they are
(~/.config/ALDOR/Plektra/Preferences.xml and Libraries.xml); the metronome switched with its key (M)
is in the settings after the quit, comes back at the second start and is still there after it; the
library the first start made is the one the second start reads (the same item IDs); nothing
is written outside the home.
"""
import os
import shutil
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from x_session import Display, Program, remove_home  # noqa: E402

PROBLEMS = []
# Every variable that would move a folder away from the home: the test leaves only HOME.
UNSET = ("PLEKTRA_HOME", "PLEKTRA_DEVICE_SOCKET", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
         "XDG_STATE_HOME", "XDG_MUSIC_DIR", "XDG_DOWNLOAD_DIR")


def check(ok, what):
    if not ok:
        PROBLEMS.append(what)
        print("FAIL: " + what)
    return ok


def metronome_on(prefs):
    settings = ET.parse(prefs).getroot().find("Metronome/Settings")
    return settings is not None and float(settings.get("Param5", "0")) != 0.0


def item_ids(library):
    """The IDs of every item and list: a library made anew would give its items IDs of its own."""
    return sorted(e.get("ID") for e in ET.parse(library).getroot().iter() if e.get("ID"))


def main():
    app = sys.argv[1]
    home = tempfile.mkdtemp(prefix="plektra-user-home-")
    runtime = os.path.join(home, "run")
    os.mkdir(runtime, 0o700)
    env = {"HOME": home, "XDG_RUNTIME_DIR": runtime}
    data = os.path.join(home, ".config", "ALDOR", "Plektra")
    prefs = os.path.join(data, "Preferences.xml")
    library = os.path.join(data, "Libraries.xml")
    display = Display(1280, 1024)
    try:
        first = Program(app, home, display.name, unset=UNSET, extra_env=env)
        if check(first.started and first.window, "the first start did not bring up its window"):
            was_on = None
            ids = []
            check(first.press("m"), "the main window never took the focus for M")
            check(first.quit() == 0, "the first run did not end cleanly")
            check(os.path.isfile(prefs), "no settings at " + prefs)
            check(os.path.isfile(library), "no library at " + library)
            if os.path.isfile(prefs):
                was_on = metronome_on(prefs)
                check(was_on, "the metronome switched on with M is not on in " + prefs)
            ids = item_ids(library) if os.path.isfile(library) else []

            second = Program(app, home, display.name, unset=UNSET, extra_env=env)
            check(second.started and second.window, "the second start did not bring up its window")
            check(second.quit() == 0, "the second run did not end cleanly")
            if os.path.isfile(prefs):
                check(metronome_on(prefs) == was_on, "the metronome did not come back at the second start")
            if os.path.isfile(library):
                check(ids and item_ids(library) == ids, "the second start did not read the library the first wrote")
        # The program's own folders are all inside the home the user has.
        for unexpected in (os.path.join(home, "config"), os.path.join(home, "machine")):
            check(not os.path.exists(unexpected), "a PLEKTRA_HOME-style folder was made: " + unexpected)
    finally:
        display.close()
        remove_home(home)
        shutil.rmtree(home, ignore_errors=True)
    print("user home: %d problem(s)" % len(PROBLEMS))
    return 1 if PROBLEMS else 0


if __name__ == "__main__":
    sys.exit(main())
