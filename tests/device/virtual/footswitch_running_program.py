#!/usr/bin/python3
"""The virtual interface's foot switches in the running program, moved with plekdrvd --control.

Usage: footswitch_running_program.py <Plektra> <plekdrvd> <artefact folder>

A first run with a fresh settings folder only quits, which stores the program it starts with. The
second run finds the effect header (by the routing view's signal bar), presses foot switch 1 through
the daemon the program started (plekdrvd --control switch1=down on the program's socket): the
program's name in the header must change, and after Ctrl+Q the Autoload EffectID in Preferences.xml
must be another program. The third run starts with that program, and foot switch 2 steps once more.
"""
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = os.path.join(HERE, "..", "..", "common", "panes", "effectheader")
sys.path.insert(0, HEADER)
sys.path.insert(0, os.path.join(HERE, "..", "..", "common", "panes", "effect"))


def load_header_driver():
    spec = importlib.util.spec_from_file_location("effectheader_running_program", os.path.join(HEADER, "running_program.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


header = load_header_driver()
shared = header.shared
check = shared.check


def name_in(program, hx, hy, path):
    box = header.NAME_BOX
    return program.shot(path).crop((hx + box[0], hy + box[1], hx + box[2], hy + box[3]))


def control(plekdrvd, socket, move):
    """Moves the virtual interface; the daemon may still be coming up, so a refusal is tried again."""
    result = None
    for _ in range(40):
        result = subprocess.run([plekdrvd, socket, "--control", move], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if result.returncode == 0:
            return True
        time.sleep(0.5)
    check(False, "plekdrvd --control %s: %s" % (move, result.stderr.strip()))
    return False


def changed_name(program, hx, hy, before, art):
    # The device API polls the switches every 10 ms; the header follows on the message thread.
    for attempt in range(40):
        time.sleep(0.5)
        after = name_in(program, hx, hy, art)
        if not header.same(before, after):
            return True
    return False


def step_with(app, plekdrvd, home, display, move, artefacts, label):
    program, origin = header.start(app, home, display)
    if program is None:
        return None
    hx, hy = origin
    time.sleep(1.5)  # the header's status text after the start
    before = name_in(program, hx, hy, os.path.join(artefacts, "footswitch_%s_before.png" % label))
    socket = program.env["PLEKTRA_DEVICE_SOCKET"]
    stepped = False
    if control(plekdrvd, socket, move):
        stepped = changed_name(program, hx, hy, before, os.path.join(artefacts, "footswitch_%s_after.png" % label))
    check(stepped, "%s did not change the program's name in the header" % move)
    check(program.quit() == 0, "the %s run did not end cleanly" % label)
    return stepped


def main(app, plekdrvd, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp(prefix="footswitch_run_")
    display = shared.Display()
    try:
        first = shared.Program(app, home, display.name)
        check(first.window != "", "the program opened no window")
        time.sleep(1.0)
        check(first.quit() == 0, "the first run did not end cleanly")
        start_id = header.effect_id(home)
        if not check(start_id, "no EffectID after the first run"):
            return
        if step_with(app, plekdrvd, home, display, "switch1=down", artefacts, "second"):
            second_id = header.effect_id(home)
            check(second_id and second_id != start_id, "Autoload EffectID %s after foot switch 1, %s before" % (second_id, start_id))
            if step_with(app, plekdrvd, home, display, "switch2=down", artefacts, "third"):
                third_id = header.effect_id(home)
                check(third_id and third_id != second_id, "Autoload EffectID %s after foot switch 2, %s before" % (third_id, second_id))
    finally:
        display.close()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
    for p in shared.PROBLEMS:
        print(p)
    sys.exit(1 if shared.PROBLEMS else 0)
