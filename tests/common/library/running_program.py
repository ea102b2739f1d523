#!/usr/bin/python3
"""Leftovers of killed saves in the running program's settings folder.

Usage: running_program.py <Plektra> <artefact folder>

A first run writes the settings and the library. A second run is cut off by a file size limit while
it saves at its quit, which leaves the program's own temporary file behind (made an hour old, so
older than the file it was for). Then the folder gets what saves killed before their rename leave
("Libraries.xml.tmp-" and six letters or digits: an hour old, or newer than the file they were for,
or beside no such file, hidden ones of the auto-save copy too), one of that look that a process
still holds open (a save still running), and files of the same look that are no such leftovers. The
next start must remove the leftovers and keep every other file; a third start finds the same folder
again.
"""
import os
import resource
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
LEFTOVERS = ["Libraries.xml.tmp-Ab12Cd", "Libraries.xml.tmp-Zz99yy", "Preferences.xml.tmp-q1w2e3", "Gone.xml.tmp-Ab12Cd",
             "Libraries.xml.tmp-NEWER1", ".Libraries.xml.tmp-h1dd3n"]
KEPT = ["Libraries.xml.tmp-abc", "notes.txt"]
HELD = ".Libraries.xml.tmp-RuN123"  # open in this process while the starts run


def cut_off_save(app, home, display, folder):
    """A run whose quit is cut off by the file size limit while it saves: the names of what the
    program's own writer leaves behind."""
    before = set(os.listdir(folder))
    program = rp.Program(app, home, display.name)
    if not P.check(program.started, "the run to be cut off did not finish its start"):
        program.quit()
        return []
    # Below the size of the settings and the library files, above that of the start log.
    limit = min(os.path.getsize(os.path.join(folder, name)) for name in ("Preferences.xml", "Libraries.xml")) // 2
    resource.prlimit(program.process.pid, resource.RLIMIT_CORE, (0, 0))
    resource.prlimit(program.process.pid, resource.RLIMIT_FSIZE, (limit, limit))
    code = program.quit()
    P.check(code == -signal.SIGXFSZ, "the save at the quit was not cut off (exit %s)" % code)
    left = sorted(name for name in set(os.listdir(folder)) - before if ".tmp-" in name)
    P.check(left, "the cut-off save left nothing behind: %s" % sorted(set(os.listdir(folder)) - before))
    return left


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("library_run_") as (home, display):
        rp.first_run(app, home, display, P)
        folder = os.path.dirname(rp.preferences_file(home))
        if not P.check(os.path.exists(os.path.join(folder, "Libraries.xml")), "the first run wrote no library"):
            return
        cut_off = cut_off_save(app, home, display, folder)
        print("the cut-off save left %s" % cut_off)
        for name in cut_off:
            subprocess.run(["touch", "-d", "1 hour ago", os.path.join(folder, name)], check=True)
        for name in LEFTOVERS + KEPT:
            with open(os.path.join(folder, name), "w") as f:
                f.write("partial " * 100)
            if name != "Libraries.xml.tmp-NEWER1":
                subprocess.run(["touch", "-d", "1 hour ago", os.path.join(folder, name)], check=True)
        subprocess.run(["touch", "-d", "1 hour", os.path.join(folder, "Libraries.xml.tmp-NEWER1")], check=True)
        held = open(os.path.join(folder, HELD), "w")
        held.write("being written")
        held.flush()
        for start in (2, 3):
            program = rp.Program(app, home, display.name)
            if not P.check(program.window != "", "start %d opened no window" % start):
                return
            program.shot(os.path.join(artefacts, "start%d.png" % start))
            P.check(program.quit() == 0, "start %d did not end cleanly" % start)
            present = set(os.listdir(folder))
            for name in LEFTOVERS + cut_off:
                P.check(name not in present, "start %d left %s" % (start, name))
            for name in KEPT:
                P.check(name in present, "start %d removed %s, which is no leftover of ours" % (start, name))
            P.check(HELD in present, "start %d removed %s, which a process holds open" % (start, HELD))
            P.check("Libraries.xml" in present, "start %d lost the library" % start)
        held.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
