#!/usr/bin/python3
"""The virtual interface's foot switches and pedal in the running program, moved with plekdrvd --control.

Usage: footswitch_running_program.py <Plektra> <artefact folder>   (plekdrvd is the one beside Plektra)

A first run with a fresh settings folder only quits, which stores the program it starts with. The
second run finds the effect header (by the routing view's signal bar), presses foot switch 1 once
through the daemon the program started (plekdrvd --control switch1=press on the program's socket):
the program's name in the header must change, and after Ctrl+Q the Autoload EffectID in
Preferences.xml must be the program one step before the first in its list (read from the library
file): one press, one step. The third run must start showing that program's name (the switch the
daemon left latched from the second run is no press), and a second press of foot switch 1 must
store the program two steps before the first.
The fourth run opens the pedal window from the header, its calibration, and walks the four steps with
the pedal moved to the toe for the maximum and to the heel for the minimum; each step shows another
picture, and after Ctrl+Q Preferences.xml holds the calibration measured (Min 5, Max 250, Polarity 1:
five raw units inside the ends the interface reported, 0 and 255).
"""
import os
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import effect_section as header  # noqa: E402
from effect_section import check, remove_home, wait_until  # noqa: E402
from virtual_interface import changed_name, control, settled_name  # noqa: E402


def step_with(app, plekdrvd, home, display, move, artefacts, label):
    """Starts the program, moves a switch and quits: the settled names before and after the move
    (after is None when the name did not change), or None when the program did not start."""
    program, origin = header.start(app, home, display)
    if program is None:
        return None
    hx, hy = origin
    before = settled_name(program, hx, hy, os.path.join(artefacts, "footswitch_%s_before.png" % label))
    after = None
    if check(before is not None, "the program's name in the %s run never settled" % label):
        socket = program.env["PLEKTRA_DEVICE_SOCKET"]
        if control(plekdrvd, socket, move):
            after = changed_name(program, hx, hy, before, os.path.join(artefacts, "footswitch_%s_after.png" % label))
        check(after is not None, "%s did not change the program's name in the header" % move)
    check(program.quit() == 0, "the %s run did not end cleanly" % label)
    return before, after


def programs_before(libraries, program_id):
    """The IDs of the guitar programs one and two places before `program_id` in the list that holds it
    (the list wraps), read from the library file; (None, None) when no list holds it."""
    if libraries is None:
        return None, None
    root = ET.parse(libraries).getroot()
    for parent in root.iter():
        programs = [c for c in parent if c.get("Type") in ("Effect", "EffectEx")]
        ids = [header.plain(c.get("ID")) for c in programs]
        if program_id in ids:
            at = ids.index(program_id)
            return ids[(at - 1) % len(ids)], ids[(at - 2) % len(ids)]
    return None, None


# The debug window's Hardware tab shows the raw pedal reading the program took (its label at (200,
# 216) in the page, 72 x 24): the window is opened by the start on that tab, at the screen's left
# edge below the pedal window's place and clear of the calibration, its page's left part off the
# screen.
HARDWARE_TAB = 10
DEBUG_PLACE = (-190, 574)
RAW_LABEL = (200, 216, 272, 240)


def open_debug_window_on_hardware(home):
    """The stored settings made to open the debug window at the next start, on its Hardware tab at
    DEBUG_PLACE (as a run that left it so would store them)."""

    def child(parent, tag):
        found = parent.find(tag)
        return found if found is not None else ET.SubElement(parent, tag)

    path = os.path.join(home, "config", "ALDOR", "Plektra", "Preferences.xml")
    tree = ET.parse(path)
    element = child(child(tree.getroot(), "Debug"), "DebugWindow")
    element.attrib.update({"shown": "1", "tab": str(HARDWARE_TAB), "x": str(DEBUG_PLACE[0]), "y": str(DEBUG_PLACE[1]),
                           "width": "550", "height": "450"})
    tree.write(path, encoding="UTF-8", xml_declaration=True)


def raw_label(program):
    """The screen's box of the raw pedal reading in the debug window's Hardware tab, once the window
    stands at its place; None when it never did."""
    def placed():
        window = program.find_window("^PKDebugWindow$")
        return window and program.geometry(window)[:2] == DEBUG_PLACE
    if not wait_until(placed):
        return None
    x, y = DEBUG_PLACE
    return (x + RAW_LABEL[0], y + RAW_LABEL[1], x + RAW_LABEL[2], y + RAW_LABEL[3])


def calibrate(app, plekdrvd, home, display, artefacts):
    open_debug_window_on_hardware(home)
    program, origin = header.start(app, home, display)
    if program is None:
        return
    reading = raw_label(program)
    if not check(reading is not None, "the debug window did not open at %s on its Hardware tab" % (DEBUG_PLACE,)):
        program.quit()
        return
    hx, hy = origin
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    socket = program.env["PLEKTRA_DEVICE_SOCKET"]
    before = header.windows(program)
    header.click(program, hx, hy, header.PEDAL)
    pedal_window = program.new_window(before)
    if not check(pedal_window, "Pedal opened no window of its own"):
        program.quit()
        return
    # Without a window manager the pedal window stays where it opened, over the main window's
    # middle: it goes aside, clear of where the calibration opens.
    program.move_window(pedal_window, 0, 0)
    wait_until(lambda: program.geometry(pedal_window)[:2] == (0, 0))
    px, py, _, _ = program.geometry(pedal_window)
    wx, wy, ww, wh = program.geometry(program.window)
    # Centred over the main pane, which lies below the menu bar: its gold top edge tells where, a
    # row across the pane's width that ends with it. The screen changes there by itself (the main
    # window draws again where the pedal window lay, the signal bar moves), so only that edge tells
    # that the calibration has come.
    cx, cy = wx + (ww - 366) // 2, wy + (wh - 360) // 2

    def gold(shot, x, y):
        r, g, b = shot.getpixel((x, y))
        return r > 180 and 130 < g < 175 and b < 40

    def top_edge(shot):
        for y in range(cy - 60, cy + 60):
            if all(gold(shot, cx + x, y) for x in (3, 183, 362)) and not gold(shot, cx - 3, y) and not gold(shot, cx + 369, y):
                return y
        return None

    program.shot(art("calibration_pedal_window.png"))
    program.click_at(px + 260 + 37, py + 267 + 8)
    edge = wait_until(lambda: top_edge(program.shot(art("calibration_step0.png"))), step=0.2)
    if not check(edge is not None, "Calibration opened nothing over the main pane"):
        program.quit()
        return
    cy = edge
    pane = (cx, cy, cx + 366, cy + 360)
    # The step's note and picture, above the buttons: a button lights under the pointer before the
    # click on it has done anything.
    face = (cx, cy, cx + 366, cy + 275)
    first = program.settled_shot(art("calibration_step0.png"), box=pane)
    shots = [first.crop(pane)]
    screens = [first]

    def primary(name, closes=False):
        # Each step draws another note and picture: the shot is taken once they have changed and the
        # pane has settled; the last click takes the pane away, edge and all.
        program.click_at(cx + 238 + 39, cy + 279 + 11)
        if closes:
            shown = [None]

            def gone():
                shown[0] = program.shot(art(name))
                return top_edge(shown[0]) is None
            wait_until(gone, step=0.2)
            screen = shown[0]
        elif program.wait_for_change(screens[-1], face, art(name)) is not None:
            screen = program.settled_shot(art(name), box=pane)
        else:
            screen = program.shot(art(name))
        screens.append(screen)
        shots.append(screen.crop(pane))

    def pedal(move, name):
        # The step keeps the reading the program took last: Next waits until the debug window shows
        # the program took this one.
        before = program.settled_shot(art(name), reading)
        if control(plekdrvd, socket, move):
            check(program.wait_for_change(before, reading, art(name)) is not None,
                  "the debug window's raw pedal reading did not change after %s" % move)

    primary("calibration_step1.png")          # Start: the pedal goes forward
    pedal("pedal=1023", "calibration_toe.png")
    primary("calibration_step2.png")          # Next: the pedal comes back
    pedal("pedal=0", "calibration_heel.png")
    primary("calibration_step3.png")          # Next: the result
    for i in range(1, len(shots)):
        check(not header.same(shots[i - 1], shots[i]), "calibration step %d looks like step %d" % (i, i - 1))
    primary("calibration_closed.png", closes=True)  # Quit
    check(top_edge(screens[-1]) is None, "Quit left the calibration open")
    check(program.quit() == 0, "the calibration run did not end cleanly")
    got = tuple(header.autoload(home, "//Calibration/Settings/@" + k) for k in ("Min", "Max", "Polarity"))
    check(got == ("5", "250", "1"), "calibration stored as Min, Max, Polarity = %s, not (5, 250, 1)" % (got,))


def main(app, artefacts):
    plekdrvd = os.path.join(os.path.dirname(os.path.abspath(app)), "plekdrvd")
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp(prefix="footswitch_run_")
    display = header.Display()
    try:
        first = header.Program(app, home, display.name)
        check(first.window != "", "the program opened no window")
        check(first.quit() == 0, "the first run did not end cleanly")
        start_id = header.effect_id(home)
        if not check(start_id, "no EffectID after the first run"):
            return
        # Foot switch 1 steps to the previous program of the list, wrapping at its start.
        one_back, two_back = programs_before(header.library_file(home), start_id)
        print("start %s, one step back %s, two steps back %s" % (start_id, one_back, two_back))
        if not check(one_back and two_back, "the start program %s is in no list of programs" % start_id):
            return
        second = step_with(app, plekdrvd, home, display, "switch1=press", artefacts, "second")
        if second and second[1] is not None:
            second_id = header.effect_id(home)
            check(second_id == one_back, "Autoload EffectID %s after one press of foot switch 1: not the program one step back (%s; %s before)"
                  % (second_id, one_back, start_id))
            # The daemon outlives the run when the next one comes soon, its switch 1 latched on.
            third = step_with(app, plekdrvd, home, display, "switch1=press", artefacts, "third")
            if third:
                check(header.same(third[0], second[1]), "the third run did not start on the program foot switch 1 showed")
            if third and third[1] is not None:
                third_id = header.effect_id(home)
                check(third_id == two_back, "Autoload EffectID %s after the second press: not the program two steps back (%s)"
                      % (third_id, two_back))
        calibrate(app, plekdrvd, home, display, artefacts)
    finally:
        display.close()
        remove_home(home)


if __name__ == "__main__":
    header.run(main)
