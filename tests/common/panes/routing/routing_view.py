#!/usr/bin/python3
"""Checks a picture of the routing view: the signal bar and where the module buttons stand.

Usage: routing_view.py <view.png> <facts.txt>

The facts give the pane's size, the chain order and per module its button's width, whether it has a
slot, whether it is connected, its button's y and its picture's width. The slots are worked out here
again from the widths (single-precision scale, truncations, caps 180 for the Amp and 140 otherwise,
the excess shared equally) and every connected button's amber rim must be centred in its slot.
"""
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from routing_slots import slots  # noqa: E402

AMBER = (0xC5, 0x9B, 0x0A)
BORDER = 20


def read_facts(path):
    facts = {"modules": {}}
    for line in open(path):
        words = line.split()
        if not words:
            continue
        if words[0] == "module":
            m, width, slotted, connected, y, drawn = map(int, words[1:])
            facts["modules"][m] = dict(width=width, slotted=bool(slotted), connected=bool(connected), y=y, drawn=drawn)
        elif words[0] == "order":
            facts["order"] = [int(w) for w in words[1:]]
        else:
            facts[words[0]] = int(words[1])
    return facts


def is_amber(p):
    return all(abs(a - b) <= 12 for a, b in zip(p[:3], AMBER))


def main(png, facts_path):
    img = Image.open(png).convert("RGB")
    facts = read_facts(facts_path)
    h = facts["height"]
    k = int(h * 0.5)
    c = k + int(k * 0.5)
    problems = []
    if (c - 9, c - 5) != (129, 133):
        problems.append("bar rows %d-%d, expected 129-133" % (c - 9, c - 5))
    layout = slots(facts)
    # The bar where nothing lies over it: black inside, lighter rows at its outline. Pictures on the
    # bar, the arrows and the selected slot's frame are left out.
    covered = set()
    for m, (x, w) in layout.items():
        covered.update(range(x - 7, x + 15))
        mod = facts["modules"][m]
        if mod["connected"]:
            left = x + int((w - mod["width"]) * 0.5) + BORDER
            covered.update(range(left - 1, left + mod["drawn"] + 10))
        if m == facts["selected"]:
            covered.update(range(x, x + max(w, mod["width"])))
    columns = [x for x in range(2, facts["width"] - 2) if x not in covered]
    if len(columns) < 20:
        problems.append("only %d free columns of the bar to look at" % len(columns))
    for column in columns:
        inner = [img.getpixel((column, y)) for y in (130, 131, 132)]
        edges = [img.getpixel((column, y)) for y in (129, 133)]
        if any(max(p) > 8 for p in inner) or not all(0 < max(p) < 120 for p in edges):
            problems.append("bar at x %d: rows 129-133 %s" % (column, edges[:1] + inner + edges[1:]))
            break
    for m, (x, w) in layout.items():
        mod = facts["modules"][m]
        if not mod["connected"]:
            continue
        row = mod["y"] + BORDER + 20
        ambers = [px for px in range(x, x + w) if is_amber(img.getpixel((px, row)))]
        if not ambers:
            problems.append("module %d: no rim found on row %d" % (m, row))
            continue
        left, right = min(ambers), max(ambers)
        centre = (left + right + 1) / 2.0
        expected = x + int((w - mod["width"]) * 0.5) + mod["width"] / 2.0
        if abs(centre - expected) > 1.0 or right - left + 1 != mod["drawn"]:
            problems.append("module %d: rim %d..%d (centre %.1f), slot %d+%d puts it at %.1f" % (m, left, right, centre, x, w, expected))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
