#!/usr/bin/python3
"""Plektra --help names the folders a start uses as they are, checked against what the running program
writes there.

Usage: help_folders_running_program.py <Plektra> <artefact folder>

With PLEKTRA_HOME and TMPDIR of the test's own, --help names a folder for the settings and logs, one
for the recordings and one for a take in progress. Then the program runs with the same surroundings:
Ctrl+R (Rec Without Song) opens a take, Space records a moment of it and Space ends it. The take's
file must appear in the folder --help named for a take in progress (wherever the program puts it, it
is found by looking everywhere the program may write), the filed "My Recording 1" in the recordings
folder it named, and after Ctrl+Q Preferences.xml, Libraries.xml, Startup.log and plekdrvd.log in
the settings folder it named.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import running_plektra as rp  # noqa: E402
from running_plektra import WAIT_SECONDS, Display, remove_home, wait_until, x_session  # noqa: E402

Program = x_session.Program

P = rp.Problems()
check = P.check


def named_folders(text):
    """The three folders --help names, by what it says they hold ("" when it names none)."""
    def folder(pattern):
        found = re.search(pattern, text, re.M)
        return os.path.normpath(found.group(1)) if found else ""

    return {"settings": folder(r"^\s*settings and logs[^:]*:\s*(/.*?)/?\s*$"),
            "recordings": folder(r"^\s*the recordings[^:]*:\s*(/.*?)/?\s*$"),
            "take": folder(r"^\s*a take in progress:\s*(/\S.*?)/?(?:\s+\(.*)?$")}


def takes_in(places):
    """Every raw take file below the given folders, however deep."""
    found = set()
    for place in places:
        for path in glob.glob(os.path.join(place, "**", "*.pcm"), recursive=True):
            found.add(os.path.normpath(path))
    return found


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp(prefix="help_folders_")
    # The program's temporary folder is the test's own too: nothing is left in the shared one.
    temp = os.path.join(home, "tmp")
    os.makedirs(temp, 0o700)  # a take folder others may open is refused, as the program's own would be
    env = dict(os.environ, PLEKTRA_HOME=home, TMPDIR=temp)
    env.pop("DISPLAY", None)
    display = None
    try:
        helped = subprocess.run([app, "--help"], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
        with open(os.path.join(artefacts, "help.txt"), "w") as f:
            f.write(helped.stdout)
        check(helped.returncode == 0, "--help ended with %d" % helped.returncode)
        named = named_folders(helped.stdout)
        print("--help names: %s" % named)
        for what, folder in named.items():
            check(folder != "", "--help names no folder for the %s:\n%s" % (what, helped.stdout))
        check(sorted(os.listdir(home)) == ["tmp"], "--help left something in PLEKTRA_HOME: %s" % os.listdir(home))

        display = Display()
        program = Program(app, home, display.name, extra_env={"TMPDIR": temp})
        if not check(program.window != "", "the program opened no window"):
            return
        check(program.press("ctrl+r"), "the main window never took the focus for Ctrl+R")
        takes = [set()]

        def opened():
            takes[0] = {t for t in takes_in([home, temp]) if "My Recordings" not in t}
            return takes[0]

        if check(wait_until(opened), "Ctrl+R opened no take anywhere below PLEKTRA_HOME or TMPDIR"):
            print("take in progress: %s" % sorted(takes[0]))
            check(all(os.path.dirname(t) == named["take"] for t in takes[0]),
                  "the take in progress lies in %s, --help names %s" % (sorted({os.path.dirname(t) for t in takes[0]}), named["take"]))
        program.press("space")
        recording = os.path.join(named["recordings"], "My Recording 1.*")
        # A moment of the take is recorded (its file grows), then Space ends it and it is filed.
        grown = wait_until(lambda: any(os.path.exists(t) and os.path.getsize(t) > 44100 for t in takes[0]))
        check(grown, "Space recorded nothing into the take")
        program.press("space")
        filed = wait_until(lambda: glob.glob(recording), 2 * WAIT_SECONDS)
        check(filed, "the take was not filed as My Recording 1 in the recordings folder --help names (%s); My Recording files: %s"
              % (named["recordings"], glob.glob(os.path.join(home, "**", "My Recording *"), recursive=True)))
        check(program.quit() == 0, "the program did not end cleanly")
        for name in ("Preferences.xml", "Libraries.xml", "Startup.log", "plekdrvd.log"):
            check(os.path.isfile(os.path.join(named["settings"], name)),
                  "%s is not in the settings folder --help names (%s): %s" % (name, named["settings"],
                                                                              glob.glob(os.path.join(home, "**", name), recursive=True)))
    finally:
        if display is not None:
            display.close()
        remove_home(home)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
