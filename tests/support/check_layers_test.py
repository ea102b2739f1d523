#!/usr/bin/python3
"""scripts/check_layers.py on small trees made for the purpose: a cycle through three folders is
found and printed arrow by arrow with its includes, an arrow allowed for now breaks it, a cycle
inside sub-folders of one folder is no cycle, and the top CMakeLists.txt's areas must be bottom first.

Usage: check_layers_test.py <source folder>
"""
import os
import subprocess
import sys
import tempfile

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CHECKER = os.path.join(ROOT, "scripts", "check_layers.py")
FAILURES = []


def make_tree(base, files, areas=None):
    for path, includes in files.items():
        full = os.path.join(base, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write("#pragma once\n")
            for inc in includes:
                f.write('#include "%s"\n' % inc)
    if areas is not None:
        with open(os.path.join(base, "CMakeLists.txt"), "w", encoding="utf-8") as f:
            f.write("set(PLEKTRA_AREAS\n  platform\n  %s\n  app)\n" % " ".join("common/" + a for a in areas))


def run(base, *options):
    r = subprocess.run([sys.executable, CHECKER, *options, base], capture_output=True, text=True)
    return r.returncode, r.stdout


def expect(ok, what, output):
    if not ok:
        FAILURES.append("%s\n%s" % (what, output))


# A cycle low -> mid -> top -> low, with a folder beside it that only looks on.
CYCLE = {
    "common/low/A.h": ["common/mid/B.h", "common/low/A2.h"],
    "common/mid/B.h": ["common/top/C.h"],
    "common/top/C.cpp": ["common/low/A.h", "marlow_juce/common/X.h"],
    "common/side/D.h": ["common/top/C.h"],
}

cases = [
    # name, files, areas, options, exit code, lines the output holds, lines it must not hold
    ("three-folder cycle", CYCLE, None, [], 1,
     ["cycle among low, mid, top:", "  low -> mid (1 includes)", "  mid -> top (1 includes)", "  top -> low (1 includes)",
      "    common/top/C.cpp:2: common/low/A.h"], ["side"]),
    ("the closing arrow allowed for now", CYCLE, None, ["--allow", "top->low"], 0,
     ["allowed for now: top -> low (1 includes)", "common/ stacks one way, bottom first: top mid side low"], ["cycle"]),
    ("an allowed arrow that no longer exists", CYCLE, None, ["--allow", "top->low", "--allow", "low->side"], 0,
     ["allowed for now: top -> low (1 includes)"], ["low -> side"]),
    ("sub-folders of one folder", {
        "common/panes/a/P.h": ["common/panes/b/Q.h", "common/gui/G.h"],
        "common/panes/b/Q.h": ["common/panes/a/P.h"],
        "common/gui/G.h": [],
    }, ["gui", "panes"], [], 0, ["common/ stacks one way, bottom first: gui panes"], ["cycle"]),
    ("areas listed top first", {
        "common/panes/a/P.h": ["common/gui/G.h"],
        "common/gui/G.h": [],
    }, ["panes", "gui"], [], 1, ["CMakeLists.txt: common/panes comes before common/gui, which it includes"], []),
]

for name, files, areas, options, code, present, absent in cases:
    with tempfile.TemporaryDirectory() as base:
        make_tree(base, files, areas)
        rc, out = run(base, *options)
        expect(rc == code, "%s: exit %d, expected %d" % (name, rc, code), out)
        lines = out.splitlines()
        for line in present:
            expect(line in lines, "%s: no line %r" % (name, line), out)
        for word in absent:
            expect(word not in out, "%s: %r printed" % (name, word), out)

for failure in FAILURES:
    print(failure)
sys.exit(1 if FAILURES else 0)
