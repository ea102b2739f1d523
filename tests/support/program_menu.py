"""The guitar program menu as the program name's menu in the effect header shows it, derived from a
library file: what the header's checks expect (tests/common/panes/effectheader/, in C++ through
expected_program_menu.py and in the running program). One line per menu line: "H text" a section
header, "S<depth> text" a sub-menu, "I<depth> id tick text" a program.
"""
import xml.etree.ElementTree as ET

MY_LIBRARY = "52edcdf1cc59400ec4f036611a505d63"


def menu(library_file, strings_file, current):
    """The menu's lines as above, each with the library entry's ID and its master's ID for items
    (None for the other lines)."""
    root = ET.parse(library_file).getroot()
    texts = {e.tag.lower(): e.get("Text", "") for e in ET.parse(strings_file).getroot()}

    def text_of(element):
        key = element.get("LocalizedKey", "")
        translated = texts.get(key.lower(), "") if key else ""
        return translated or element.get("Name", "")

    masters = {e.get("ID"): e for e in root.iter("Item") if e.get("Type")}

    def element_of(entry):
        # A reference entry carries no Type: it stands for the master item it names.
        return entry if entry.get("Type") else masters.get(entry.get("OriginalID"))

    next_id = [100001]

    def library_lines(library, depth):
        lines = []
        for entry in library.findall("Item"):
            element = element_of(entry)
            if element is None or element.get("Type") not in ("Effect", "EffectEx"):
                continue
            tick = 1 if entry.get("ID") == current else 0
            lines.append((f"I{depth + 1} {next_id[0]} {tick} {text_of(element)}", entry.get("ID"), element.get("ID")))
            next_id[0] += 1
        return [(f"S{depth} {text_of(library)}", None, None)] + lines if lines else []

    def folder_lines(folder, depth):
        inner = children_lines(folder, depth + 1)
        return [(f"S{depth} {text_of(folder)}", None, None)] + inner if inner else []

    def children_lines(node, depth):
        lines = []
        for child in node:
            if child.tag == "Folder":
                lines += folder_lines(child, depth)
            elif child.tag == "Library":
                lines += library_lines(child, depth)
        return lines

    my_library = next((f for f in root.iter("Folder") if f.get("ID") == MY_LIBRARY), None)
    if my_library is None:
        return []
    return [("H " + texts.get("librarytreeitem_mylibrary", ""), None, None)] + children_lines(my_library, 0)
