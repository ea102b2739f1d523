#!/usr/bin/python3
"""The knobs follow the pedal board in the running program, moved with plekdrvd --control.

Usage: knobs_follow_running_program.py <Plektra> <artefact folder>   (plekdrvd is the one beside Plektra)

The program starts on its first program, whose expression pedal drives the VOLUME pedal in Pedal FX
2. A click on that slot's tile shows it in the effect rack; plekdrvd --control pedal=512, pedal=0 and
pedal=1023 must each move the rack's volume slider. Foot switch 2 (switch2=press) then applies the next
program: every one of the seven amp knobs must turn to the new program's values (its picture
changes), and foot switch 1 (switch1=press) applies the first program again: every amp knob must
look exactly as it did at the start.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import effect_section as header  # noqa: E402
from effect_section import changed_box, check, remove_home, wait_until  # noqa: E402
from virtual_interface import control  # noqa: E402

# From the main window's top-left corner (the window is 1280 x 1024's own, with no window manager):
# the seven amp knobs (gain, power-amp gain, treble, middle, bass, presence, output), the Pedal FX 2
# tile in the routing view and the rack's area where the pedal models draw their controls.
AMP_KNOBS = [(410 + 75 * i, 274, 464 + 75 * i, 326) for i in range(7)]
PEDAL_FX2_TILE = (569, 150)
RACK_CONTROLS = (200, 355, 700, 460)


def boxes_of(wx, wy, boxes):
    return [(wx + x0, wy + y0, wx + x1, wy + y1) for x0, y0, x1, y1 in boxes]


def main(app, artefacts):
    plekdrvd = os.path.join(os.path.dirname(os.path.abspath(app)), "plekdrvd")
    os.makedirs(artefacts, exist_ok=True)
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    home = tempfile.mkdtemp(prefix="knobs_follow_")
    display = header.Display()
    try:
        program, origin = header.start(app, home, display)
        if program is None:
            return
        socket = program.env["PLEKTRA_DEVICE_SOCKET"]
        wx, wy = program.window_origin()
        knobs = boxes_of(wx, wy, AMP_KNOBS)
        rack = boxes_of(wx, wy, [RACK_CONTROLS])[0]

        # The pedal's target in the rack; the pointer then waits outside the window.
        start = program.shot(art("knobs_start.png"))
        program.click_at(wx + PEDAL_FX2_TILE[0], wy + PEDAL_FX2_TILE[1])
        program.move_to(2, 2)
        shown = program.wait_for_change(start, rack, art("knobs_volume_in_rack.png"))
        check(shown is not None, "a click on Pedal FX 2's tile did not show it in the rack")
        last = shown or program.shot(art("knobs_volume_in_rack.png"))
        # The interface reports the heel from the start, and the volume stands at its top: half way
        # comes first, then the heel and the toe.
        for move in ("pedal=512", "pedal=0", "pedal=1023"):
            if not control(plekdrvd, socket, move):
                break
            moved = program.wait_for_change(last, rack, art("knobs_volume_%s.png" % move.replace("=", "_")))
            check(moved is not None, "the rack's volume slider did not follow %s" % move)
            last = moved or last

        # A program applied turns every amp knob; the first applied again turns each back.
        first = program.shot(art("knobs_first_program.png"))
        if control(plekdrvd, socket, "switch2=press"):
            stepped = [None]

            def all_turned():
                stepped[0] = program.shot(art("knobs_next_program.png"))
                return all(changed_box(first, stepped[0], box) is not None for box in knobs)

            if not wait_until(all_turned):
                still = [i for i, box in enumerate(knobs) if changed_box(first, stepped[0], box) is None]
                check(False, "the next program left amp knobs %s as they were" % still)
        if control(plekdrvd, socket, "switch1=press"):
            back = [None]

            def all_back():
                back[0] = program.shot(art("knobs_first_again.png"))
                return all(changed_box(first, back[0], box, threshold=8) is None for box in knobs)

            if not wait_until(all_back):
                off = [i for i, box in enumerate(knobs) if changed_box(first, back[0], box, threshold=8) is not None]
                check(False, "the first program applied again left amp knobs %s off its values" % off)
        check(program.quit() == 0, "the program did not end cleanly")
    finally:
        display.close()
        remove_home(home)


if __name__ == "__main__":
    header.run(main)
