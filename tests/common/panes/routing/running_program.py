#!/usr/bin/python3
"""The routing view in the running program, driven with real input on an X server of its own.

Usage: running_program.py <Plektra> <artefact folder>

A first run with a fresh settings folder only quits, which stores the program it started with in the
Autoload section; that tells the chain order and connections the second run starts from. The second
run finds the routing view in a screenshot (its signal bar), clicks the Tuner's button (the tuner rack
must show), holds the level field's up button, drags Delay over Modulation in the lower half, lifts
Reverb into the upper half, clicks Pedal FX 2's model name (its catalog must cover the window) and
quits with Ctrl+Q. The Autoload section must then hold the new order and connections (read with
xmllint), Pedal FX 2 as the selected module and the raised level.
"""
import os
import shutil
import sys
import tempfile

from PIL import ImageChops

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import routing_slots  # noqa: E402
from effect_section import BAR_ROW, PROBLEMS, Display, Program, autoload, check, find_routing, wait_until  # noqa: E402

MODULE_TAGS = ["Tuner", "Pedal1", "Pedal2", "Amp", "Cabinet", "NoiseReduction", "Modulation", "Delay", "Reverb"]


def chain_of(home):
    base = "//Autoload/EditedState[1]/*[1]"
    order = [int(autoload(home, base + "/Routing/@Order%d" % p)) for p in range(1, 10)]
    connected = [autoload(home, base + "/%s/@IsConnected" % tag) in ("1", "true") for tag in MODULE_TAGS]
    selected = int(autoload(home, base + "/Routing/@Module"))
    level = float(autoload(home, base + "/ProgramLevel/@Param"))
    return order, connected, selected, level


def held_steps(held_ms, initial=500, repeat=50, minimum=20):
    """The steps of a hold of the level buttons: the release's, and the repeats that begin `initial` ms
    after the press and come `repeat` ms apart, the interval narrowing towards `minimum` by the
    square of the hold's share of four seconds."""
    steps, due = 1, initial
    while due <= held_ms:
        steps += 1
        due += max(1, repeat + int(min(1.0, due / 4000.0) ** 2 * (minimum - repeat)))
    return steps


def slot_starts(img, origin):
    """Slot left edges from the arrows on the bar (the first slot has none: it starts at the edge)."""
    ox, oy = origin
    px = img.load()
    y = oy + BAR_ROW - 3
    starts, x = [0], 8
    while x < 812:
        if max(px[ox + x, y]) <= 6:
            run_start = x
            while x < 812 and max(px[ox + x, y]) <= 6:
                x += 1
            if 6 <= x - run_start <= 14:
                # The arrow's base is 6 left of the slot's edge; its outline lightens the first column.
                starts.append(run_start + 5)
        x += 1
    return starts


def changed_share(a, b, box):
    diff = ImageChops.difference(a.crop(box), b.crop(box)).convert("L").point(lambda v: 255 if v > 24 else 0)
    return sum(1 for v in diff.getdata() if v) / float((box[2] - box[0]) * (box[3] - box[1]))


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp(prefix="routing_run_")
    display = Display()
    try:
        first = Program(app, home, display.name)
        check(first.window != "", "the program opened no window")
        check(first.quit() == 0, "the first run did not end cleanly")
        order, connected, selected, level = chain_of(home)
        if not check(sorted(order) == list(range(9)), "no stored chain after the first run: %s" % order):
            return

        program = Program(app, home, display.name)
        # A loaded machine can take several seconds to paint the first window.
        shots = [None]

        def routing_found():
            shots[0] = program.shot(os.path.join(artefacts, "run_start.png"))
            return find_routing(shots[0], (0, 0) + shots[0].size)

        origin = wait_until(routing_found, step=0.5)
        before = shots[0]
        if not check(origin is not None, "no signal bar in the window"):
            program.quit()
            return
        ox, oy = origin
        state = {"order": list(order), "connected": list(connected), "bounds": {}}

        def layout_problem(img):
            # The slots as the layout makes them from the skin's picture sizes (a module 62 wide, the
            # Amp over its cabinet 76, a module out of the chain shown 1.6 times wider, each with its
            # 20-pixel border), checked against the arrows drawn on the bar: the frame of the
            # selected module may hide one.
            facts = {"width": 812, "order": state["order"], "modules": {}}
            for m in range(9):
                drawn = 76 if m in (3, 4) else (62 if state["connected"][m] else int(62 * 1.6))
                facts["modules"][m] = {"width": drawn + 40, "slotted": m != 4}
            state["bounds"] = {m: (x, x + w) for m, (x, w) in routing_slots.slots(facts).items()}
            computed = sorted(x for x, _ in state["bounds"].values())
            drawn = slot_starts(img, origin)
            strays = [x for x in drawn if not any(abs(x - c) <= 1 for c in computed)]
            return None if len(drawn) >= 6 and len(strays) <= 1 else "arrows at %s, slots at %s" % (drawn, computed)

        def measure(img):
            problem = layout_problem(img)
            return check(problem is None, problem)

        def shot_when(name, condition):
            """A screenshot once `condition` holds for it (a slow machine draws a change some time after
            the input), else the last one taken at the deadline."""
            last = [None]

            def look():
                last[0] = program.shot(os.path.join(artefacts, name))
                return condition(last[0])

            wait_until(look, step=0.25)
            return last[0]

        if not measure(before):
            program.quit()
            return

        def centre_x(m):
            return ox + (state["bounds"][m][0] + state["bounds"][m][1]) // 2

        def picture_y(m):
            # Picture centres: on the bar when connected, 55 higher (and tilted larger) when not.
            return oy + (120 if state["connected"][m] else 61)

        # What a click or a drag brings about is waited for in the screenshots (shot_when).
        click = program.click_at

        def drag(m, path):
            program.drag_along([(centre_x(m), picture_y(m))] + list(path))

        # A click on a button shows the module's rack at the bottom of the effect section: Noise
        # Reduction's, then the Tuner's.
        rack = (ox, oy + 262, ox + 812, oy + 360)
        click(centre_x(5), picture_y(5))
        noise = shot_when("run_noise_reduction_selected.png", lambda img: changed_share(before, img, rack) > 0.005)
        click(centre_x(0), picture_y(0))
        tuner = shot_when("run_tuner_selected.png", lambda img: changed_share(noise, img, rack) > 0.005)
        check(changed_share(before, noise, rack) > 0.005, "the effect rack did not change to Noise Reduction's")
        check(changed_share(noise, tuner, rack) > 0.005, "the effect rack did not change back")
        if int(autoload(home, "//Autoload/EditedState[1]/*[1]/Routing/@Module")) == 0:
            check(changed_share(before, tuner, rack) < 0.001, "the tuner's rack looks other than at the start")

        # The level field's up button held for 1.2 s, the hold being what is measured: a step at the
        # release, and repeats from half a second on.
        held = program.hold_at(ox + 700 + 85 + 5, oy + 3 + 6 + 5, 1.2)

        # Delay dragged leftwards in the lower half, over Modulation when it stands before Delay, else
        # over the module just before Delay: it lands at that module's place, before Modulation, and
        # joins the chain.
        low = oy + 150
        chain = [m for m in order if m != 4]
        target = 6 if chain.index(6) < chain.index(7) else chain[chain.index(7) - 1]
        dx, tx = centre_x(7), centre_x(target)
        drag(7, [(dx, low), (dx + 4, low), (tx + 20, low), (tx, low), (tx - 10, low)])
        expected = [m for m in order if m != 7]
        expected.insert(expected.index(target), 7)
        state["order"], state["connected"][7] = expected, True
        if not measure(shot_when("run_after_delay.png", lambda img: layout_problem(img) is None)):
            program.quit()
            return
        # Reverb lowered, then lifted into the upper half: it ends out of the chain.
        rx = centre_x(8)
        drag(8, [(rx, low), (rx + 3, low), (rx + 3, oy + 40), (rx, oy + 30)])
        state["connected"][8] = False
        after_drags = shot_when("run_after_drags.png", lambda img: layout_problem(img) is None)
        if not measure(after_drags):
            program.quit()
            return
        # Pedal FX 2's model name opens its catalog over the window.
        label_y = oy + (100 if not state["connected"][2] else 155) + 8
        click(centre_x(2), label_y)

        # The catalog (686 x 511) lies over the window; much of its face is the same grey as the
        # section under it, so what counts is how far the changed area reaches.
        def covered(img):
            changed = ImageChops.difference(after_drags, img).convert("L").point(lambda v: 255 if v > 24 else 0).getbbox()
            return changed is not None and changed[2] - changed[0] >= 600 and changed[3] - changed[1] >= 450

        check(covered(shot_when("run_catalog.png", covered)),
              "no catalog covered the window after the click on Pedal FX 2's model name")
        check(program.quit() == 0, "the second run did not end cleanly")

        new_order, new_connected, new_selected, new_level = chain_of(home)
        check(new_order == expected, "stored order %s, expected %s" % (new_order, expected))
        check(new_connected[7], "Delay should be in the chain")
        check(not new_connected[8], "Reverb should be out of the chain")
        check(new_selected == 2, "selected module %d, expected Pedal FX 2" % new_selected)
        # However slow the program, the hold gives the steps of its length (a sanitizer's build once
        # stepped 4 times for it, counting the ticks of a timer that came round late).
        steps = round(new_level - level)
        fewest, most = (held_steps(seconds * 1000.0) for seconds in held)
        check(fewest <= steps <= most, "the up button held for %.3f to %.3f s moved the level by %s steps, not %d to %d"
              % (held[0], held[1], steps, fewest, most))
    finally:
        display.close()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    for p in PROBLEMS:
        print(p)
    sys.exit(1 if PROBLEMS else 0)
