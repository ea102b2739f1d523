#!/usr/bin/python3
"""The Python test scripts keep to the shared helpers, so that a fault mended in one of them is
mended for every check:

- a test script (a Python file a CMakeLists.txt runs with add_test) puts no folder on sys.path but
  tests/support and scripts; a module beside it that no test runs (a fixture maker, a table of
  data) it may import, as Python finds it there itself;
- no Python file imports a test script: its helpers are that test's, not shared;
- no Python file but scripts/x_session.py gives the program input through xdotool (keys, typing,
  clicks, pointer moves, the focus, window moves): Program's methods are the one road, which waits
  for the focus and for a hint to clear;
- no Python file but scripts/x_session.py looks windows up with xdotool search: Program.windows
  (x_session.windows) is the one look-up, whose matches all hold (xdotool's own default takes a
  window that meets any one of the criteria);
- a call counts as xdotool's however it gets there: through a name bound to the command or its
  words, or through a function of the file that runs xdotool with what it is given;
- no Python file but tests/support/read_text.py runs tesseract: one reader, which prepares the
  picture one way for every check.

Usage: shared_roads_test.py <source folder>
Prints each file and line that breaks a rule and exits 1 when there is one.
"""
import ast
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SUPPORT = os.path.join(ROOT, "tests", "support")
SCRIPTS = os.path.join(ROOT, "scripts")
INPUT_ROAD = os.path.join(SCRIPTS, "x_session.py")
READER = os.path.join(SUPPORT, "read_text.py")
# The folders whose Python files the rules cover: the tests and the tools that drive the program.
FOLDERS = ("tests", "scripts", "bench", "docs")
# xdotool's commands that give input or move the focus or a window; asking (search, getwindowgeometry,
# getmouselocation, ...) is no input.
INPUT_COMMANDS = {"key", "keydown", "keyup", "type", "click", "mousedown", "mouseup", "mousemove", "mousemove_relative",
                  "windowfocus", "windowactivate", "windowmove", "windowsize"}
READER_MODULES = {"pytesseract", "tesserocr"}

problems = []


def report(path, line, what):
    problems.append((os.path.relpath(path, ROOT), line, what))


def python_files():
    for top in FOLDERS:
        for folder, dirs, files in os.walk(os.path.join(ROOT, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "__pycache__")
            for name in sorted(files):
                if name.endswith(".py"):
                    yield os.path.join(folder, name)


def cmake_code(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def test_scripts():
    """The Python files that ctest runs as tests: named in an add_test of some CMakeLists.txt."""
    found = set()
    for folder, dirs, files in os.walk(ROOT):
        dirs[:] = [d for d in dirs if not d.startswith(".") and not os.path.isfile(os.path.join(folder, d, "CMakeCache.txt"))
                   and not (folder == ROOT and d == "build")]
        if "CMakeLists.txt" not in files:
            continue
        with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8", errors="replace") as f:
            code = cmake_code(f.read())
        for start in re.finditer(r"\badd_test\s*\(", code):
            depth, i = 1, start.end()
            while i < len(code) and depth:
                depth += {"(": 1, ")": -1}.get(code[i], 0)
                i += 1
            for m in re.finditer(r"\$\{(CMAKE_CURRENT_SOURCE_DIR|PROJECT_SOURCE_DIR|CMAKE_SOURCE_DIR)\}/([\w./-]+\.py)\b",
                                 code[start.end():i]):
                base = folder if m.group(1) == "CMAKE_CURRENT_SOURCE_DIR" else ROOT
                found.add(os.path.normpath(os.path.join(base, m.group(2))))
    return found


class Paths:
    """The value of a path expression of the kind the scripts build their sys.path entries from
    (os.path.join, dirname, abspath, normpath, realpath of __file__, strings and module-level names
    bound to such expressions); None when it is of another kind."""

    FUNCTIONS = {"join": os.path.join, "dirname": os.path.dirname, "abspath": os.path.abspath,
                 "normpath": os.path.normpath, "realpath": os.path.realpath}

    def __init__(self, path, tree):
        self.names = {"__file__": path}
        for node in tree.body:
            if isinstance(node, ast.Assign) and len(node.targets) == 1 and isinstance(node.targets[0], ast.Name):
                value = self.value(node.value)
                if value is not None:
                    self.names[node.targets[0].id] = value

    def value(self, node):
        if isinstance(node, ast.Constant) and isinstance(node.value, str):
            return node.value
        if isinstance(node, ast.Name):
            return self.names.get(node.id)
        if isinstance(node, ast.Call) and isinstance(node.func, ast.Attribute) and not node.keywords \
                and ast.unparse(node.func.value) in ("os.path", "path") and node.func.attr in self.FUNCTIONS:
            args = [self.value(a) for a in node.args]
            if args and None not in args:
                return self.FUNCTIONS[node.func.attr](*args)
        return None


def sys_path_entries(tree, paths):
    """(line, folder or None) of each folder the module puts on sys.path (insert, append)."""
    for node in ast.walk(tree):
        if isinstance(node, ast.Call) and isinstance(node.func, ast.Attribute) and node.func.attr in ("insert", "append") \
                and ast.unparse(node.func.value) == "sys.path":
            arg = node.args[-1] if node.args else None
            folder = paths.value(arg) if arg is not None else None
            yield node.lineno, os.path.normpath(folder) if folder is not None else None


def imported(tree):
    """(line, top-level module name) of each import."""
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            for alias in node.names:
                yield node.lineno, alias.name.split(".")[0]
        elif isinstance(node, ast.ImportFrom) and node.level == 0 and node.module:
            yield node.lineno, node.module.split(".")[0]


def bound_names(tree):
    """The expressions the file binds to plain names (NAME = ..., NAME += ...), by name: a command
    kept in a name ("XDO = ['xdotool', 'key']") is given where the name is."""
    bound = {}
    for node in ast.walk(tree):
        if isinstance(node, ast.Assign):
            for target in node.targets:
                if isinstance(target, ast.Name):
                    bound.setdefault(target.id, []).append(node.value)
        elif isinstance(node, (ast.AugAssign, ast.AnnAssign)) and isinstance(node.target, ast.Name) and node.value is not None:
            bound.setdefault(node.target.id, []).append(node.value)
    return bound


def words(node, bound=None, seen=()):
    """The strings a call is given: its arguments and the items of the lists, tuples and sums it is
    given, and what the names among them are bound to, the calls among them left out."""
    if isinstance(node, ast.Constant) and isinstance(node.value, str):
        yield node.value
    elif isinstance(node, (ast.List, ast.Tuple, ast.Set)):
        for item in node.elts:
            yield from words(item, bound, seen)
    elif isinstance(node, ast.BinOp):
        yield from words(node.left, bound, seen)
        yield from words(node.right, bound, seen)
    elif isinstance(node, ast.Starred):
        yield from words(node.value, bound, seen)
    elif isinstance(node, ast.Name) and bound and node.id in bound and node.id not in seen:
        for value in bound[node.id]:
            yield from words(value, bound, seen + (node.id,))


def called_name(node):
    """The name a call calls: f(...) and something.f(...) both give "f"."""
    if isinstance(node.func, ast.Name):
        return node.func.id
    return node.func.attr if isinstance(node.func, ast.Attribute) else None


def tools_run(tree):
    """(line, the call's strings, whether it runs xdotool) of each call given strings. A call runs
    xdotool when it is given the word, is a Program's xdo, or calls a function of this file that
    runs it with the function's own parameters (a wrapper: "def xdo(*args): run('xdotool', *args)");
    a wrapper's call is given "xdotool" before its own words."""
    bound = bound_names(tree)
    wrappers = set()
    functions = [f for f in ast.walk(tree) if isinstance(f, (ast.FunctionDef, ast.AsyncFunctionDef))]
    # A wrapper of a wrapper too: again until no new one is found.
    while True:
        found = set()
        for function in functions:
            if function.name in wrappers:
                continue
            arguments = function.args
            parameters = {a.arg for a in arguments.posonlyargs + arguments.args + arguments.kwonlyargs}
            parameters |= {a.arg for a in (arguments.vararg, arguments.kwarg) if a is not None}
            for node in ast.walk(function):
                if isinstance(node, ast.Call) and node is not function:
                    given = [w for a in node.args for w in words(a, bound)]
                    passes = any(isinstance(n, ast.Name) and n.id in parameters for a in node.args for n in ast.walk(a))
                    if passes and ("xdotool" in [w for text in given for w in shell_words(text)] or called_name(node) in wrappers):
                        found.add(function.name)
                        break
        if not found:
            break
        wrappers |= found
    for node in ast.walk(tree):
        if isinstance(node, ast.Call):
            given = [w for a in node.args for w in words(a, bound)]
            given += [w for k in node.keywords for w in words(k.value, bound)]
            name = called_name(node)
            if name in wrappers:
                given = ["xdotool"] + given
            xdo = name == "xdo" and isinstance(node.func, ast.Attribute) or name in wrappers
            if given or xdo:
                yield node.lineno, given, xdo or "xdotool" in [w for text in given for w in shell_words(text)]


def shell_words(text):
    """A command line given as one string ("xdotool key ctrl+q") as its words; any other string whole."""
    return text.split() if re.match(r"(xdotool|tesseract)\s", text) else [text]


def check(path, scripts):
    with open(path, encoding="utf-8", errors="replace") as f:
        source = f.read()
    try:
        tree = ast.parse(source, path)
    except SyntaxError as e:
        report(path, e.lineno or 0, "does not parse: %s" % e.msg)
        return
    paths = Paths(path, tree)
    own = os.path.dirname(path)
    is_test = path in scripts
    search = [own]
    for line, folder in sys_path_entries(tree, paths):
        if folder is None:
            report(path, line, "puts a folder on sys.path that this check cannot follow: build it with os.path.join from __file__")
            continue
        search.append(folder)
        if is_test and folder not in (SUPPORT, SCRIPTS):
            report(path, line, "puts %s on sys.path: a test script takes its helpers from tests/support and scripts only"
                   % os.path.relpath(folder, ROOT))
    for line, module in imported(tree):
        if module in READER_MODULES and path != READER:
            report(path, line, "imports %s: the screen's text is read by tests/support/read_text.py" % module)
        for folder in search:
            candidate = os.path.join(folder, module + ".py")
            if os.path.isfile(candidate):
                if candidate in scripts:
                    report(path, line, "imports %s, which is a test: its helpers belong in tests/support"
                           % os.path.relpath(candidate, ROOT))
                break
    for line, given, xdo in tools_run(tree):
        run = [w for text in given for w in shell_words(text)]
        if "tesseract" in run and path != READER:
            report(path, line, "runs tesseract: the screen's text is read by tests/support/read_text.py (read_text, read_words, window_text)")
        if path == INPUT_ROAD or not xdo:
            continue
        if "search" in run:
            report(path, line, "looks windows up with xdotool search: Program.windows (x_session.windows) is the one look-up")
        commands = sorted(set(run) & INPUT_COMMANDS)
        if "windowfocus" in commands and "--sync" in run:
            report(path, line, "runs xdotool windowfocus --sync, which waits for the focus with no deadline of the check's: "
                   "Program.focus waits with one")
        elif commands:
            report(path, line, "gives input through xdotool (%s): Program's methods (click_at, click, drag, keys, type, move_to, "
                   "focus, ...) are the one road" % " ".join(commands))


def main():
    scripts = test_scripts()
    for path in python_files():
        check(path, scripts)
    for path, line, what in sorted(problems):
        print("%s:%d: %s" % (path, line, what))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
