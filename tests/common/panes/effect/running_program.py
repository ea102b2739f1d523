#!/usr/bin/python3
"""The effect racks in the running program, driven with real input on an X server of its own.

Usage: running_program.py <Plektra> <artefact folder>

A first run with a fresh settings folder only quits: the Autoload section and the tuner settings it
stores are what the second run starts from. The second run finds the routing view by its signal bar
and the amp rack by its two red model names, then drags the amp's first knob upwards, clicks the amp's
model-down arrow and its bypass switch; in the tuner's rack (the Tuner is the module a fresh program
starts with; it is clicked in the routing view all the same) it types a calibration of 442 and clicks
the mute button. After Ctrl+Q the Autoload section must hold the amp's new model, its bypass and the
changed gain, and the tuner settings the calibration and the mute (read with xmllint).
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import effect_section as shared  # noqa: E402
from effect_section import check, wait_until  # noqa: E402

AMP = "//Autoload/EditedState[1]/*[1]/Amp"
RED_TOP_IN_RACK = 26  # the first red row of the amp's model name, in the amp rack's coordinates


def prefs_value(home, xpath):
    return shared.autoload(home, xpath)


def amp_state(home):
    model = prefs_value(home, AMP + "/@Model")
    bypassed = prefs_value(home, AMP + "/@IsBypassed") in ("1", "true")
    gain = prefs_value(home, AMP + "/@Param1")
    return (int(model) if model else -1), bypassed, (float(gain) if gain else None)


def tuner_state(home):
    calibration = prefs_value(home, "/*/Tuner/Settings/@Calibration")
    mute = prefs_value(home, "/*/Tuner/Settings/@Mute")
    return (float(calibration) if calibration else None), (float(mute) if mute else None)


def red(p):
    return p[0] > 180 and p[1] < 90 and p[2] < 90


def find_amp_rack(img, origin):
    """The amp rack's top, from the first row under the routing view's buttons that holds red text
    where the amp's model name stands (x 73 to 209 of the rack)."""
    ox, oy = origin
    px = img.load()
    for y in range(oy + 110, min(img.height, oy + 330)):
        if sum(1 for x in range(ox + 73, ox + 209) if red(px[x, y])) >= 2:
            return y - RED_TOP_IN_RACK
    return None


def knob_centre(img, rack_x, rack_y):
    """The first knob of the amp's edit pane (x 235 on): the leftmost column whose pixels in the
    knob row are mostly bright (the knobs' gold rim) starts it; the knob is about 46 wide."""
    px = img.load()
    for x in range(rack_x + 240, rack_x + 800):
        bright = sum(1 for y in range(rack_y + 10, rack_y + 90) if max(px[x, y]) > 150)
        if bright >= 6:
            return x + 22, rack_y + 48
    return None


def start(app, home, display, artefacts, name):
    """A run of the program with the routing view's and the amp rack's places found."""
    program = shared.Program(app, home, display.name)
    # The splash screen may stand over the window for a while on a loaded machine.
    found = [None, None]

    def placed():
        shot = program.shot(os.path.join(artefacts, name))
        found[0] = shared.find_routing(shot, (0, 0) + shot.size)
        found[1] = find_amp_rack(shot, found[0]) if found[0] is not None else None
        return found[1] is not None

    wait_until(placed, step=0.5)
    origin, rack_y = found
    if not check(origin is not None and rack_y is not None, "no signal bar or amp rack in the window (%s)" % name):
        program.quit()
        return None, None, None
    return program, origin, rack_y


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp(prefix="effect_run_")
    display = shared.Display()
    try:
        first = shared.Program(app, home, display.name)
        check(first.window != "", "the program opened no window")
        check(first.started, "the first run did not finish its start")
        check(first.quit() == 0, "the first run did not end cleanly")
        model0, bypassed0, gain0 = amp_state(home)
        calibration0, mute0 = tuner_state(home)
        if not check(model0 >= 0 and gain0 is not None, "no amp in the Autoload section after the first run"):
            return

        # Second run: the amp's first knob dragged upwards and its bypass switch clicked.
        program, origin, rack_y = start(app, home, display, artefacts, "effect_run_start.png")
        if program is None:
            return
        ox, oy = origin
        before = program.shot(os.path.join(artefacts, "effect_run_start.png"))
        knob = knob_centre(before, ox, rack_y)
        if not check(knob is not None, "no knob in the amp rack"):
            program.quit()
            return
        kx, ky = knob
        program.drag_along([(kx, ky - 10 * step) for step in range(7)])
        program.click_at(ox + 37 + 10, rack_y + 15 + 5)  # bypass switch
        rack = (ox, rack_y, ox + 812, rack_y + 95)
        after = program.wait_for_change(before, rack, os.path.join(artefacts, "effect_run_amp_changed.png"))
        check(after is not None, "the amp rack looks as before after the knob and switch")
        check(program.quit() == 0, "the second run did not end cleanly")
        model1, bypassed1, gain1 = amp_state(home)
        check(bypassed1 != bypassed0, "the amp bypass stayed %s after the switch" % bypassed0)
        check(gain1 is not None and gain1 > gain0, "the amp gain went from %s to %s after an upward drag" % (gain0, gain1))
        check(model1 == model0, "the amp model changed without a click on its arrows")

        # Third run: the amp's model-down arrow, then the Tuner's rack: a typed calibration and mute.
        program, origin, rack_y = start(app, home, display, artefacts, "effect_run_third.png")
        if program is None:
            return
        ox, oy = origin
        tuner_y = rack_y + 95  # the effect rack lies over the amp rack's last three rows
        shown = program.shot(os.path.join(artefacts, "effect_run_third.png"))
        program.click_at(ox + 216 + 8, rack_y + 30 + 5)  # model-down: the next amp in the catalog
        # The amp's new model name tells that the window takes input before the tuner is clicked.
        amp_rack = (ox, rack_y, ox + 812, rack_y + 95)
        check(program.wait_for_change(shown, amp_rack, os.path.join(artefacts, "effect_run_model_down.png")) is not None,
              "the amp rack looks as before after its model-down arrow")
        program.click_at(ox + 40, oy + 120)  # the Tuner's button in the routing view
        program.click_at(ox + 90 + 18, tuner_y + 64 + 8)
        # The click gave the field the focus; a text field may type in a window of its own.
        field = program.window_with_focus() or None
        check(program.press("ctrl+a", window=field), "the calibration field never took the focus")
        program.type("442", window=field)
        program.press("Return", window=field)
        program.click_at(ox + 38 + 15, tuner_y + 70 + 5)
        program.shot(os.path.join(artefacts, "effect_run_tuner_changed.png"))
        check(program.quit() == 0, "the third run did not end cleanly")

        model2, _, _ = amp_state(home)
        calibration2, mute2 = tuner_state(home)
        check(model2 != model0, "the amp model stayed %d after the model arrow" % model0)
        check(calibration2 == 442.0, "calibration %s after typing 442 (was %s)" % (calibration2, calibration0))
        check(mute2 is not None and mute0 is not None and (mute2 != 0) != (mute0 != 0),
              "mute %s after the click (was %s)" % (mute2, mute0))
    finally:
        display.close()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    shared.run(main)
