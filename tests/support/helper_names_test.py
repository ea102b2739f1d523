"""The files of a test folder compile in groups, one translation unit each (cmake/Plektra.cmake), so
the helpers a file keeps to itself (functions in an anonymous namespace, static or at file scope)
meet the other files' helpers and the namespaces those files name in a using-directive. Two types
or variables of one name fail the build; two functions of one name are overloads, and the better
match takes the other file's calls without a word. No function name may be a helper of two files
of one folder, nor the helper of one file and a function of a namespace that another file of the
folder names in a using-directive. Argument: the source tree."""
import os
import re
import sys
from collections import defaultdict

root = os.path.abspath(sys.argv[1])
tests = os.path.join(root, "tests")

NOT_FUNCTIONS = {"if", "for", "while", "switch", "return", "sizeof", "catch", "decltype", "alignof", "alignas",
                 "static_assert", "operator", "noexcept", "requires", "defined"}


def code_of(path):
    """The text without comments, string and character literals or preprocessor lines."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    text = re.sub(r'R"(\w*)\((?:.|\n)*?\)\1"', '""', text)
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    text = pattern.sub(lambda m: " " if m.group(0).startswith("/") else '""', text)
    return re.sub(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", "", text, flags=re.M)


def functions(path):
    """(name, namespace, file-local) of every free function the file defines: namespace is the
    named namespaces around it ("" at file scope); file-local when an anonymous namespace or
    static makes it so."""
    text = code_of(path)
    found = []
    scopes = []  # one per open brace: None (not a namespace), "" (anonymous) or its name
    start = 0  # where the current declaration began
    for m in re.finditer(r"[{};]", text):
        mark = m.group(0)
        if mark == ";":
            start = m.end()
            continue
        if mark == "}":
            if scopes:
                scopes.pop()
            start = m.end()
            continue
        head = text[start:m.start()].strip()
        start = m.end()
        ns = re.fullmatch(r"(?:inline\s+)?namespace(?:\s+([\w:]+))?", head)
        if ns:
            scopes.append(ns.group(1) or "")
            continue
        if re.fullmatch(r'extern\s+""', head):
            scopes.append("extern")
            continue
        at_namespace_scope = all(s is not None for s in scopes)
        scopes.append(None)
        if not at_namespace_scope or re.search(r"\b(struct|class|union|enum)\b", head.split("(")[0]):
            continue
        # A definition: "<return type> name (<parameters>) <qualifiers>" right before the brace.
        fn = re.search(r"(?<![\w:~])([A-Za-z_]\w*)\s*(?:<[^(){};]*>)?\s*\((?:[^()]|\([^()]*\))*\)"
                       r"[\w\s&]*(?:->[^{;]+)?$", head)
        if not fn or fn.group(1) in NOT_FUNCTIONS:
            continue
        prefix = head[:fn.start()].strip()
        # Something must come before the name (its return type), and = marks an initialiser.
        if not prefix or prefix.endswith("=") or "=" in prefix or prefix.endswith(("::", ".", "->", ",", "(")):
            continue
        if re.search(r"\b[A-Z_]+$", prefix) and prefix.isupper():
            continue  # a macro's invocation, as TEST (...)
        names = [s for s in scopes[:-1] if s not in ("extern",)]
        local = "" in names or bool(re.search(r"(^|\s)static\s", prefix + " "))
        named = "::".join(s for s in names if s)
        found.append((fn.group(1), named, local))
    return found


def nominated(path):
    return set(re.findall(r"^\s*using\s+namespace\s+([\w:]+)\s*;", code_of(path), flags=re.M))


def included_headers(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        includes = re.findall(r'^\s*#\s*include\s+"([^"]+)"', f.read(), flags=re.M)
    for inc in includes:
        for base in (root, os.path.dirname(path)):
            candidate = os.path.normpath(os.path.join(base, inc))
            if os.path.isfile(candidate) and candidate.startswith(tests + os.sep):
                yield candidate
                break


failures = []
for folder, _dirs, files in sorted(os.walk(tests)):
    sources = sorted(os.path.join(folder, f) for f in files if f.endswith(".cpp"))
    if len(sources) < 2 or not os.path.isfile(os.path.join(folder, "CMakeLists.txt")):
        continue
    helpers = defaultdict(set)  # name -> files that keep a function of that name to themselves
    for source in sources:
        for name, _ns, local in functions(source):
            if local:
                helpers[name].add(source)
    for name, owners in sorted(helpers.items()):
        if len(owners) > 1:
            failures.append("%s: the helper %s is defined in %s" % (os.path.relpath(folder, root), name,
                            ", ".join(sorted(os.path.basename(o) for o in owners))))
    # The namespaces a file names in a using-directive, with the functions their headers give them.
    for source in sources:
        wanted = nominated(source)
        if not wanted:
            continue
        given = defaultdict(set)
        seen = set()
        queue = list(included_headers(source))
        while queue:
            header = queue.pop()
            if header in seen:
                continue
            seen.add(header)
            queue.extend(included_headers(header))
            for name, ns, _local in functions(header):
                if ns in wanted or any(ns.endswith("::" + w) for w in wanted):
                    given[name].add("%s (%s)" % (ns, os.path.basename(header)))
        for name in sorted(given):
            others = sorted(o for o in helpers.get(name, ()) if o != source and not (nominated(o) & wanted))
            if others:
                failures.append("%s: the helper %s of %s meets %s, which %s names in a using-directive" % (
                    os.path.relpath(folder, root), name, ", ".join(os.path.basename(o) for o in others),
                    ", ".join(sorted(given[name])), os.path.basename(source)))

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
