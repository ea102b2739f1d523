#!/usr/bin/python3
"""An expression-pedal range from the settings file is kept within its target's range in the running program.

Usage: pedal_range_running_program.py <Plektra> <artefact folder>   (plekdrvd is the one beside Plektra)

A first run with a fresh settings folder only quits, which stores the program it starts with (its
pedal drives Pedal FX 2's Volume, parameter 1, 0 to 100). Its stored range is then set to
-999,999,999 .. 999,999,999, as a hand-edited or damaged file may hold it, and Pedal FX 2 made the
selected module so that the rack shows the pedal. The second run moves the pedal half way (plekdrvd
--control pedal=512 on the program's socket); once the rack shows the move, Ctrl+Q. The program stored
at the quit must hold the Volume's parameter within 0 .. 100 and a range within it; before, the pedal
stored some millions there. xmllint reads the file back.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import effect_section as shared  # noqa: E402
from effect_section import changed_box, check, wait_until  # noqa: E402
from virtual_interface import control  # noqa: E402

EDITED = "//Autoload/EditedState/Item"


def preferences(home):
    for folder, _, files in os.walk(home):
        if "Preferences.xml" in files:
            return os.path.join(folder, "Preferences.xml")
    return None


def value(path, expression):
    out = subprocess.run(["xmllint", "--xpath", "string(" + expression + ")", path], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True).stdout.strip()
    try:
        return float(out)
    except ValueError:
        return None


def widen_the_range(path):
    """The stored program's pedal range made as wide as a file may hold it, Pedal FX 2 selected."""
    tree = ET.parse(path)
    item = tree.getroot().find("./Autoload/EditedState/Item")
    if item is None:
        return False
    exp, routing = item.find("ExpPedal"), item.find("Routing")
    if exp is None or exp.get("TargetModule") != "2" or exp.get("TargetParam") != "0":
        return False
    exp.set("Min", "-999999999")
    exp.set("Max", "999999999")
    if routing is not None:
        routing.set("Module", "2")
    tree.write(path, encoding="UTF-8", xml_declaration=True)
    return True


def main(app, artefacts):
    plekdrvd = os.path.join(os.path.dirname(os.path.abspath(app)), "plekdrvd")
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp(prefix="pedal_range_run_")
    display = shared.Display()
    try:
        first = shared.Program(app, home, display.name)
        check(first.window != "", "the program opened no window")
        check(first.quit() == 0, "the first run did not end cleanly")
        path = preferences(home)
        if not check(path is not None and widen_the_range(path),
                     "the first run stored no program whose pedal drives Pedal FX 2's first parameter"):
            return
        program = shared.Program(app, home, display.name)
        if not check(program.window != "", "the second run opened no window"):
            return
        x, y, w, h = program.geometry(program.window)
        # The effect section's lower rack, where the selected Pedal FX 2 shows its pedal.
        rack = (x + 140, y + 330, x + w - 20, y + 460)
        # The rack as it stands once the start has settled: the same in two shots a second apart.
        shots = []

        def settled():
            shots.append(program.shot(os.path.join(artefacts, "pedal_range_before.png")))
            return len(shots) > 1 and changed_box(shots[-2], shots[-1], rack) is None

        check(wait_until(settled, step=1.0), "the rack never settled")
        before = shots[-1]
        moved = None
        if control(plekdrvd, program.env["PLEKTRA_DEVICE_SOCKET"], "pedal=512"):
            moved = program.wait_for_change(before, rack, os.path.join(artefacts, "pedal_range_moved.png"))
        check(moved is not None, "the rack did not show the pedal's move")
        check(program.quit() == 0, "the second run did not end cleanly")

        stored = value(path, EDITED + "/Pedal2/@Param1")
        low, high = value(path, EDITED + "/ExpPedal/@Min"), value(path, EDITED + "/ExpPedal/@Max")
        print("stored Volume %s, pedal range %s .. %s" % (stored, low, high))
        check(stored is not None and 0.0 <= stored <= 100.0, "the pedal stored %s in the Volume's parameter (0 .. 100)" % stored)
        check(low is not None and high is not None and 0.0 <= low <= 100.0 and 0.0 <= high <= 100.0,
              "the stored pedal range %s .. %s is not within the Volume's 0 .. 100" % (low, high))
        check(moved is None or stored not in (None, 100.0), "the pedal's move was not stored (%s)" % stored)
    finally:
        display.close()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    shared.run(main)
