#!/usr/bin/env python3
"""Checks a saved guitar program in a library file against the chain it was saved from.

Arguments: library file, expected program element file, master item ID, reference entry ID, user name.
Prints "ok", or what differs.
"""
import sys
import xml.etree.ElementTree as ET
from datetime import datetime

library_file, expected_file, master_id, reference_id, user = sys.argv[1:6]
root = ET.parse(library_file).getroot()
expected = ET.parse(expected_file).getroot()
problems = []

items = [e for e in root.iter("Item") if e.get("ID") == master_id and e.get("Type")]
if len(items) != 1:
    print(f"{len(items)} master items with ID {master_id}")
    sys.exit(1)
master = items[0]

if master.get("OriginalID") != master_id:
    problems.append(f"OriginalID {master.get('OriginalID')}")
if master.get("Author") != user:
    problems.append(f"Author {master.get('Author')!r}")
if master.get("Name") != expected.get("Name"):
    problems.append(f"Name {master.get('Name')!r}")
try:
    datetime.strptime(master.get("DateModified", ""), "%Y/%m/%d %H:%M:%S")
except ValueError:
    problems.append(f"DateModified {master.get('DateModified')!r}")

# Every part of the chain (routing, the nine modules, level, pedals) as captured.
saved_children = {c.tag: c.attrib for c in master}
for child in expected:
    if saved_children.get(child.tag) != child.attrib:
        problems.append(f"{child.tag}: {saved_children.get(child.tag)} != {child.attrib}")

refs = [e for e in root.iter("Item") if e.get("ID") == reference_id]
if len(refs) != 1 or refs[0].get("OriginalID") != master_id or refs[0].get("Type"):
    problems.append(f"reference {[r.attrib for r in refs]}")

print("ok" if not problems else "\n".join(problems))
sys.exit(0 if not problems else 1)
