#!/usr/bin/python3
"""tests/support/shared_roads_test.py on a small tree made for the purpose: xdotool's input and its
window search are found however a script reaches them (the word in the call, a name bound to the
command or its words, a function of the file that runs xdotool with what it is given, and one that
calls such a function), what only asks (a window's geometry) passes, and scripts/x_session.py, the
road itself, may do all of it.

Usage: shared_roads_checker_test.py <source folder>
"""
import os
import subprocess
import sys
import tempfile

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CHECKER = os.path.join(ROOT, "tests", "support", "shared_roads_test.py")

# Each line that is to be reported says how its report begins.
SCRIPT = '''import subprocess
from x_session import run
XDO = "xdotool"
KEYS = ["xdotool", "key"]


def xdo(*args):
    return subprocess.run(["xdotool", *args])


def press(*keys):
    xdo("key", *keys)  # reported: gives input


def tool(*args):
    return xdo(*args)


def main(env, window):
    run(env, XDO, "key", "ctrl+q")  # reported: gives input
    subprocess.run(KEYS + ["Return"])  # reported: gives input
    xdo("click", "1")  # reported: gives input
    press("a")
    tool("mousemove", "10", "10")  # reported: gives input
    run(env, "xdotool", "search", "--pid", "1")  # reported: looks windows up
    run(env, XDO, "getwindowgeometry", window)
    run(env, "ls", "key")
'''
EXPECTED = {n: line.split("# reported: ")[1] for n, line in enumerate(SCRIPT.splitlines(), 1) if "# reported: " in line}

failures = []
with tempfile.TemporaryDirectory(prefix="shared-roads-") as tree:
    for path, text in (("tests/app/a_running_program.py", SCRIPT), ("scripts/x_session.py", SCRIPT),
                       ("tests/app/CMakeLists.txt", "add_test(NAME a COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/a_running_program.py)\n")):
        os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
        with open(os.path.join(tree, path), "w") as f:
            f.write(text)
    result = subprocess.run([sys.executable, CHECKER, tree], capture_output=True, text=True, timeout=60)
    found = {}
    for line in result.stdout.splitlines():
        path, number, what = line.split(":", 2)
        if path != "tests/app/a_running_program.py":
            failures.append("the road itself was reported: %s" % line)
            continue
        found.setdefault(int(number), []).append(what.strip())
    for number, what in sorted(EXPECTED.items()):
        if not any(w.startswith(what) for w in found.get(number, [])):
            failures.append("line %d was not reported as \"%s...\": %r" % (number, what, found.get(number)))
    for number in sorted(set(found) - set(EXPECTED)):
        failures.append("line %d was reported: %r" % (number, found[number]))
    if result.returncode != 1:
        failures.append("the checker ended with %d (%s)" % (result.returncode, result.stderr.strip()))

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
