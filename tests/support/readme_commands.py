#!/usr/bin/python3
"""The README's command lines against the tree: every script it names exists and takes the options it
shows, every preset it names is a configure and build preset, every `--sound` value it lists is one the
program's command line accepts (and the daemon's), every option it shows for Plektra or plekdrvd is
parsed there, and every key it names (Ctrl+Alt+Shift+D, Ctrl+M, ...) is in the menu bar's key table.

Usage: readme_commands.py <source folder>
Prints each claim that does not hold and exits 1 when there is one.
"""
import json
import os
import re
import sys
import xml.etree.ElementTree as ET

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PROBLEMS = []


def check(ok, what):
    if not ok:
        PROBLEMS.append(what)
    return ok


def read(*parts):
    with open(os.path.join(ROOT, *parts), encoding="utf-8") as f:
        return f.read()


def handles(script, option):
    """Whether the script's code (its comments left out) tests for the option."""
    code = "\n".join(line for line in read("scripts", script).splitlines() if not line.lstrip().startswith("#"))
    return re.search(r"(^|[\s(|])" + re.escape(option) + r"([)|\s\]]|$)", code, re.M) is not None


def sources(*folders):
    """The text of every C++ source under the folders."""
    text = []
    for folder in folders:
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                        text.append(f.read())
    return "\n".join(text)


README = read("README.md")
# Code spans and indented command blocks: where the README gives something to type.
SPANS = re.findall(r"`([^`\n]+)`", README)
BLOCKS = [line.strip() for line in README.splitlines() if line.startswith("    ") and line.strip()]
COMMANDS = SPANS + BLOCKS


def scripts():
    """Each scripts/<name>.sh the README names exists and can be run, and each option it shows with
    the script is one the script handles."""
    named = set(re.findall(r"scripts/([\w.-]+\.sh)", README))
    check({"run.sh", "test.sh"} <= named, "the README does not name the two commands (scripts/run.sh, scripts/test.sh)")
    for name in sorted(named):
        path = os.path.join(ROOT, "scripts", name)
        if not check(os.path.isfile(path) and os.access(path, os.X_OK), "scripts/%s is named in the README but is no program" % name):
            continue
        for command in COMMANDS:
            for match in re.finditer(r"scripts/" + re.escape(name) + r"((?:\s+--[\w-]+(?:\s+[\w-]+)?)*)", command):
                for option in re.findall(r"--[\w-]+", match.group(1)):
                    check(handles(name, option), "scripts/%s does not handle %s (README: %s)" % (name, option, command))
    # "--preset asan and --preset tsan" after a script: the values are presets too.
    for option in re.findall(r"`(--[\w-]+)(?: [\w-]+)?`", README):
        check(any(handles(n, option) for n in named)
              or option.startswith("--sound") or option_in_programs(option),
              "no script or program handles %s, which the README shows" % option)


def option_in_programs(option):
    return ('"%s' % option) in PROGRAM_SOURCES or ('"%s' % option) in DAEMON_SOURCES


def presets():
    data = json.loads(read("CMakePresets.json"))
    configure = {p["name"] for p in data.get("configurePresets", [])}
    build = {p["name"] for p in data.get("buildPresets", [])}
    binary = {p["name"]: p.get("binaryDir", "") for p in data.get("configurePresets", [])}
    named = set()
    for command in COMMANDS:
        for kind, name in re.findall(r"cmake (--build )?--preset[ =]([\w-]+)", command):
            named.add(name)
            check(name in (build if kind else configure), "the README runs `cmake %s--preset %s`, which CMakePresets.json lacks"
                  % (kind, name))
        for name in re.findall(r"scripts/test\.sh --preset ([\w-]+)", command):
            named.add(name)
            check(name in configure and name in build, "scripts/test.sh --preset %s: no such preset" % name)
    for name in re.findall(r"(?:`--preset (\w+)`|preset `(\w+)`)", README):
        name = name[0] or name[1]
        named.add(name)
        check(name in configure and name in build, "the README names the preset %s, which CMakePresets.json lacks" % name)
    for name in re.findall(r"\bbuild/(\w+)/", README):
        check(name in configure and binary.get(name, "").endswith("/build/" + name),
              "the README names build/%s/, which no preset builds" % name)
    check({"default", "debug"} <= named, "the README does not name the default and debug presets")
    # The two commands build and run the default tree.
    for script in ("run.sh", "test.sh"):
        check(re.search(r"cmake --preset \"?\$?\{?\w*\}?\"?", read("scripts", script)) is not None
              and ("preset=default" in read("scripts", script) or "--preset default" in read("scripts", script)),
              "scripts/%s does not build the default preset" % script)


PROGRAM_SOURCES = sources("app")
DAEMON_SOURCES = sources("device/daemon", "device/virtual")


def sound_values():
    lists = re.findall(r"--sound=([\w:|]+)", README)
    check(lists, "the README lists no --sound values")
    for values in lists:
        for value in values.split("|"):
            kind, _, name = value.partition(":")
            # A named server or device: the parser takes any name after "kind:".
            literal = '"%s:"' % kind if name else '"%s"' % kind
            check(literal in PROGRAM_SOURCES, "Plektra's --sound parser does not know %s (%s)" % (value, literal))
            check(literal.rstrip(':"') + '"' in DAEMON_SOURCES or literal in DAEMON_SOURCES,
                  "the daemon's sound choice does not know %s" % value)
    check('"--sound=' in PROGRAM_SOURCES, "Plektra parses no --sound= option")
    for command in COMMANDS:
        for program, options in re.findall(r"\b(Plektra|plekdrvd)((?:\s+--[\w-]+(?:=[\w:|]+)?)+)", command):
            for option in re.findall(r"--[\w-]+", options):
                text = PROGRAM_SOURCES if program == "Plektra" else DAEMON_SOURCES
                check(('"%s' % option) in text, "%s does not parse %s (README: %s)" % (program, option, command))


MODIFIERS = {"Ctrl": "C", "Shift": "S", "Alt": "O"}
SPECIAL = {"Space": "SpaceKey", "Left": "LeftKey", "Right": "RightKey", "Return": "ReturnKey"}


def keys():
    table = ET.parse(os.path.join(ROOT, "resources", "xml", "MenuBar.xml")).getroot()
    shortcuts = {(e.get("ShortCut"), "".join(sorted(e.get("Modifier", "")))) for e in table.iter("Item") if e.get("ShortCut")}
    named = re.findall(r"\b((?:(?:Ctrl|Alt|Shift)\+)+)([A-Z]\b|[,.]|Space|Left|Right|Return)", README)
    check(any(m == "Ctrl+Alt+Shift+" and k == "D" for m, k in named), "the README does not name Ctrl+Alt+Shift+D")
    for modifiers, key in named:
        code = "".join(sorted(MODIFIERS[m] for m in modifiers.strip("+").split("+")))
        check((SPECIAL.get(key, key), code) in shortcuts, "the key %s%s is not in the key table (resources/xml/MenuBar.xml)" % (modifiers, key))


scripts()
presets()
sound_values()
keys()
for p in PROBLEMS:
    print(p)
sys.exit(1 if PROBLEMS else 0)
