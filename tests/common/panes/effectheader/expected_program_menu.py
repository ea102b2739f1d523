#!/usr/bin/env python3
"""Derives the guitar program menu from a library file, as the program name's menu shows it.

Arguments: library file, string table (the user's language), ID of the current program's entry.
One line per menu line: "H text" a section header, "S<depth> text" a sub-menu, "I<depth> id tick text".
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from program_menu import menu  # noqa: E402

if __name__ == "__main__":
    for line, _, _ in menu(*sys.argv[1:4]):
        print(line)
