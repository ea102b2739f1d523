#!/usr/bin/python3
"""The folders of common/ stack one way: no #include runs from a folder to one that reaches it back.

Reads the #include lines of every source under common/<folder>/ (sub-folders belong to their top
folder: common/panes/effect/ is panes), draws one arrow per pair of folders and looks for cycles
among them. Each arrow that closes a cycle is printed with the includes that make it.

Usage: check_layers.py [--allow FROM->TO]... [<source folder>]
--allow leaves one arrow out of the graph (an arrow whose removal is under way elsewhere); it is
printed as allowed while it still exists. The areas list of the top CMakeLists.txt (bottom first)
must name every common/ folder after the folders it includes. Exits 1 when a cycle is left or the
list is out of order, 0 otherwise, printing the folders bottom first.
"""
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*["<]common/([^/">]+)/([^">]*)[">]')
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inl", ".ipp")


def read_arrows(root):
    """{(from, to): [(file, line number, included path), ...]} for every include between two folders."""
    arrows = collections.defaultdict(list)
    common = os.path.join(root, "common")
    for folder in sorted(os.listdir(common)):
        top = os.path.join(common, folder)
        if not os.path.isdir(top):
            continue
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) != folder:
                            arrows[(folder, m.group(1))].append(
                                (os.path.relpath(path, root), number, "common/%s/%s" % (m.group(1), m.group(2))))
    return arrows


def cycles(edges):
    """The strongly connected groups of more than one folder (Tarjan), each as a sorted list."""
    graph = collections.defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
        graph.setdefault(b, set())
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return groups


def main(argv):
    allowed, rest = set(), []
    i = 0
    while i < len(argv):
        if argv[i] == "--allow" and i + 1 < len(argv):
            a, _, b = argv[i + 1].partition("->")
            allowed.add((a.strip(), b.strip()))
            i += 2
        else:
            rest.append(argv[i])
            i += 1
    root = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    arrows = read_arrows(root)
    for arrow in sorted(allowed & set(arrows)):
        print("allowed for now: %s -> %s (%d includes)" % (arrow[0], arrow[1], len(arrows[arrow])))
    groups = cycles([e for e in arrows if e not in allowed])
    for group in groups:
        print("cycle among %s:" % ", ".join(group))
        members = set(group)
        for (a, b), where in sorted(arrows.items()):
            if a in members and b in members and (a, b) not in allowed:
                print("  %s -> %s (%d includes)" % (a, b, len(where)))
                for path, number, included in where:
                    print("    %s:%d: %s" % (path, number, included))
    if groups:
        return 1
    edges = [e for e in arrows if e not in allowed]
    late = areas_out_of_order(root, edges)
    for a, b in late:
        print("CMakeLists.txt: common/%s comes before common/%s, which it includes" % (a, b))
    if late:
        return 1
    print("common/ stacks one way, bottom first: %s" % " ".join(stacking(edges)))
    return 0


def stacking(edges):
    """The folders bottom first: each after every folder it includes (ties by name)."""
    below = collections.defaultdict(set)
    folders = set()
    for a, b in edges:
        below[a].add(b)
        folders |= {a, b}
    order, placed = [], set()
    while len(placed) < len(folders):
        ready = sorted(f for f in folders - placed if below[f] <= placed)
        order.extend(ready)
        placed |= set(ready)
    return order


def areas_out_of_order(root, edges):
    """Arrows whose folder the top CMakeLists.txt lists before the folder it includes (its areas
    are added bottom first)."""
    path = os.path.join(root, "CMakeLists.txt")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"set\(PLEKTRA_AREAS(.*?)\)", text, re.S)
    if not m:
        return []
    listed = [a[len("common/"):] for a in m.group(1).split() if a.startswith("common/")]
    place = {f: i for i, f in enumerate(listed)}
    return sorted((a, b) for a, b in edges if a in place and b in place and place[a] < place[b])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
