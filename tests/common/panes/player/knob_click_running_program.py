#!/usr/bin/python3
"""A plain click on the tempo or pitch knob leaves it where it was, and a short drag turns it the
pointer's way, in the running program.

Usage: knob_click_running_program.py <Plektra> <artefact folder>

A first run writes the settings; the second clicks each knob once at its neutral value (which
gives it the keyboard focus, and where the knob rests in the middle of its sticky zone) and sets
it with the arrow keys, through the X server: the tempo knob to 85 % (Down 15 times, 1 % each),
then the pitch knob to +150 cents (Up once, a semitone, and Right 50 times, a cent each). The
knob's pointer, read from the screen, must have turned away from the neutral face. A click at the
knob's middle without a move must leave the knob where the keys put it (the tempo knob went
to 95 % and the pitch knob to +100 cents), and so must a second click: an Up key after each click,
which the program takes after it, must show the face one step up from the keys' value; then a drag of 5 pixels
down the tempo knob must turn it down from 85 % (it went up to 92.6 %), and one of 20 pixels up
the pitch knob (about 26 cents) up from +150 cents.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
def settled_angle(program, box, path, accept=lambda angle: True):
    """The pointer's angle once two screenshots in a row read the same one (within a degree) and
    `accept` takes it; the last angle read (None when no pointer showed)."""
    seen = [None, None]

    def steady():
        seen[0], seen[1] = seen[1], rp.knob_pointer_angle(program.shot(path), box)
        return None not in seen and abs(seen[0] - seen[1]) <= 1.0 and accept(seen[1])

    rp.wait_until(steady, step=0.3)
    return seen[1]


def knob_checks(program, top, art, name, knob, keys, drag_dy, turned_way):
    box = rp.knob_box(program, top, knob)
    cx, cy = (box[0] + box[2]) // 2, (box[1] + box[3]) // 2
    neutral = settled_angle(program, box, art("%s_neutral.png" % name))
    # At the neutral value the click changes nothing, old or new: it gives the knob the focus.
    program.click_at(cx, cy)
    program.keys(*keys)
    set_to = settled_angle(program, box, art("%s_set.png" % name),
                           lambda angle: neutral is not None and abs(angle - neutral) > 20.0)
    print("%s knob: neutral at %s degrees, set by the keys to %s" % (name, neutral, set_to))
    if not P.check(neutral is not None and set_to is not None and abs(set_to - neutral) > 20.0,
                   "the %s knob's keys did not turn it (%s to %s degrees)" % (name, neutral, set_to)):
        return
    # What a click did shows only once the program has taken it: an Up key after it, which the
    # program takes after the click, turns the knob one step from wherever the click left it.
    # That step's face, from the value the keys set, is read first.
    def step_from_here(path):
        program.keys("Up")
        return settled_angle(program, box, art(path), lambda angle: abs(angle - set_to) >= 2.0)

    stepped = step_from_here("%s_step.png" % name)
    program.keys("Down")
    settled_angle(program, box, art("%s_step_back.png" % name), lambda angle: abs(angle - set_to) <= 1.0)
    for click in (1, 2):
        program.click_at(cx, cy)
        after = step_from_here("%s_click_%d.png" % (name, click))
        print("%s knob after click %d and a step up: %s degrees (a step up without the click: %s)" % (name, click, after, stepped))
        P.check(after is not None and stepped is not None and abs(after - stepped) <= 2.0,
                "click %d on the %s knob moved it: a step up after it shows %s degrees, not %s" % (click, name, after, stepped))
        program.keys("Down")
        settled_angle(program, box, art("%s_click_%d_back.png" % (name, click)), lambda angle: abs(angle - set_to) <= 1.0)
    program.drag_along([(cx, cy + (drag_dy * step) // abs(drag_dy)) for step in range(abs(drag_dy) + 1)])
    dragged = settled_angle(program, box, art("%s_dragged.png" % name), lambda angle: abs(angle - set_to) >= 3.0)
    print("%s knob after a drag of %d pixels: %s degrees" % (name, drag_dy, dragged))
    P.check(dragged is not None and turned_way(dragged - set_to) and abs(dragged - set_to) >= 3.0,
            "a drag of %d pixels turned the %s knob from %s to %s degrees" % (drag_dy, name, set_to, dragged))


def checks(app, artefacts, home, display):
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    rp.first_run(app, home, display, P)
    program = rp.Program(app, home, display.name)
    if not P.check(program.window != "", "the program opened no window"):
        return
    top = rp.transport_top(program)
    knob_checks(program, top, art, "tempo", rp.TEMPO_KNOB, ["Down"] * 15, 5, lambda turn: turn < 0)
    knob_checks(program, top, art, "pitch", rp.PITCH_KNOB, ["Up"] + ["Right"] * 50, -20, lambda turn: turn > 0)
    P.check(program.quit() == 0, "the program did not end cleanly")


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("knob_click_") as (home, display):
        checks(app, artefacts, home, display)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
