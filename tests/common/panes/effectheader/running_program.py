#!/usr/bin/python3
"""The effect header in the running program, driven with real input on an X server of its own.

Usage: running_program.py <Plektra> <artefact folder>

A first run with a fresh settings folder only quits; its library file tells the program menu (derived
by tests/support/program_menu.py). The second run finds the header above the routing view (by the view's
signal bar), opens the menu on the program's name and walks it with the keyboard to the first program
that is not the current one (Down, Right into each sub-menu, Down past the current one, Return); the
name must change, and after Ctrl+Q the Autoload section's EffectID must be that program. The third
run steps with the next button until the name comes back (the list wraps forwards), then once with
the previous button, which must show the last program again (it wraps backwards); raises the level
field, which turns the name italic and lets Compare be clicked, which lights it; opens and closes the pedal window with the
Pedal button; and opens the about box, which Escape closes.
"""
import os
import shutil
import sys
import tempfile

from PIL import ImageChops

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "support"))
import effect_section as header  # noqa: E402
import program_menu  # noqa: E402
from effect_section import changed_box, check, click, level_up, name_box, name_shown, same, settled, wait_until, windows  # noqa: E402

SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", "..", ".."))
COMPARE = (510, 14, 66, 19)
ABOUT = (666, 20, 149, 25)
STEP_UP = (346, 14, 20, 20)
STEP_DOWN = (346, 34, 20, 20)


def key_path(lines, current):
    """Keys from the closed menu to the first program that is not `current` (nor a reference to it),
    and its entry ID."""
    plain = header.plain
    depth_path = []  # how many selectable lines precede the path's line at each depth
    counts = {}
    for line, entry, master in lines:
        kind = line[0]
        if kind == "H":
            continue
        depth = int(line[1:line.index(" ")])
        for d in list(counts):
            if d > depth:
                del counts[d]
        counts[depth] = counts.get(depth, -1) + 1
        if kind == "I" and plain(current) not in (plain(entry), plain(master)):
            depth_path = [counts.get(d, 0) for d in range(depth + 1)]
            keys = []
            for d, n in enumerate(depth_path):
                keys += ["Down"] * (n + 1 if d == 0 else n)
                if d < depth:
                    keys.append("Right")
            return keys + ["Return"], entry
    return None, None


def blue_pixels(img):
    return sum(1 for p in img.convert("RGB").getdata() if p[2] > 180 and p[0] < 60 and 100 < p[1] < 200)


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp(prefix="header_run_")
    display = header.Display()
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    try:
        start_id, libraries = header.first_run(app, home, display)
        if start_id is None:
            return
        lines = program_menu.menu(libraries, os.path.join(SOURCE, "resources", "strings", "en.xml"), start_id)
        keys, chosen = key_path(lines, start_id)
        if not check(keys is not None, "the menu offers no other program: %s" % lines):
            return

        # Second run: a program chosen from the name's menu with the keyboard.
        program, origin = header.start(app, home, display)
        if program is None:
            return
        hx, hy = origin
        shot = program.shot(art("header_run_start.png"))
        name_before = shot.crop(name_box(hx, hy))
        before = program.windows()
        program.click_at(hx + 120, hy + 30)
        check(program.new_window(before, "^menu$"), "no menu opened on the program's name")
        program.shot(art("header_run_menu.png"))
        # The menu leaves the focus with the main window, which hands it the keys.
        check(program.press(*keys), "the main window never took the focus for the menu's keys")
        name_after = name_shown(program, hx, hy, art("header_run_chosen.png"), unlike=name_before)
        check(not same(name_before, name_after), "the program's name did not change after the menu choice")
        check(program.quit() == 0, "the second run did not end cleanly")
        check(header.effect_id(home) == header.plain(chosen),
              "Autoload EffectID %s, chosen %s" % (header.effect_id(home), header.plain(chosen)))

        # Third run: the step buttons wrap; Compare, Pedal and the about box.
        program, origin = header.start(app, home, display)
        if program is None:
            return
        hx, hy = origin

        def name_now(name=None, unlike=None):
            return name_shown(program, hx, hy, art(name) if name else os.path.join(home, "header_step.png"), unlike)

        names = [name_now("header_run_third.png")]
        # A new user's guitar list holds every factory program, so the walk takes its time. Each step
        # shows another name.
        for _ in range(300):
            click(program, hx, hy, STEP_DOWN)
            names.append(name_now(unlike=names[-1]))
            if same(names[-1], names[0]):
                break
        steps = len(names) - 1
        check(steps >= 2 and same(names[-1], names[0]), "the next button did not come back to the first program (%d steps)" % steps)
        if steps >= 2:
            click(program, hx, hy, STEP_UP)
            check(same(name_now("header_run_wrapped_back.png", unlike=names[-1]), names[-2]), "the previous button did not wrap to the last program")

        # An edit (the level field's up button, right of the routing view's top) enables Compare.
        compare_box = (hx + COMPARE[0], hy + COMPARE[1], hx + COMPARE[0] + COMPARE[2], hy + COMPARE[1] + COMPARE[3])
        level_up(program, hx, hy)
        # The edited program's name, the same text, is drawn in the bold italic face.
        if steps >= 2:
            check(not same(name_now("header_run_edited_name.png", unlike=names[-2]), names[-2]), "the edited program's name is drawn upright as before")
        unlit = program.settled_shot(art("header_run_edited.png"), box=compare_box).crop(compare_box)
        click(program, hx, hy, COMPARE)
        lit = program.settled_shot(art("header_run_comparing.png"), box=compare_box,
                                   shows=lambda shot: blue_pixels(shot.crop(compare_box)) > blue_pixels(unlit) + 5).crop(compare_box)
        check(blue_pixels(lit) > blue_pixels(unlit) + 5, "Compare did not light (%d blue pixels, %d before)" % (blue_pixels(lit), blue_pixels(unlit)))
        click(program, hx, hy, COMPARE)
        compared = program.settled_shot(art("header_run_compared.png"), box=compare_box,
                                        shows=lambda shot: blue_pixels(shot.crop(compare_box)) <= blue_pixels(unlit) + 5)

        # Pedal opens its window and closes it again.
        before = windows(program)
        click(program, hx, hy, header.PEDAL)
        pedal = program.new_window(before)
        opened = windows(program)
        program.settled_shot(art("header_run_pedal.png"))
        check(pedal and len(opened - before) == 1, "Pedal opened no window of its own")
        # Without a window manager the pedal window stays where it opened, over the header: it is moved
        # off the Pedal button first.
        for window in opened - before:
            program.move_window(window, 0, 760)
        wait_until(lambda: all(program.geometry(w)[:2] == (0, 760) for w in opened - before))
        program.settled_shot(art("header_run_pedal_moved.png"))
        click(program, hx, hy, header.PEDAL)
        check(wait_until(lambda: windows(program) == before), "the second click on Pedal left the pedal window open")
        # The main window draws again where the pedal window lay, some time after it went.
        below = (0, 760, 400, 1024)
        program.settled_shot(art("header_run_pedal_closed.png"), box=below,
                             shows=lambda shot: changed_box(compared, shot, below, threshold=24) is None)

        # The about box over the window, closed by Escape.
        box = (0, 0, 1280, 1024)
        # The mouse rests outside the window for both pictures, so that no hover look or hint differs.
        program.move_to(2, 2)
        plainshot = settled(program, art("header_run_before_about.png")).crop(box)
        click(program, hx, hy, ABOUT)
        about = program.settled_shot(art("header_run_about.png"), shows=lambda shot: not same(plainshot, shot.crop(box))).crop(box)
        check(not same(plainshot, about), "no about box after a click on the about area")
        # The about box lies over the main pane, in the main window.
        program.press("Escape")
        program.move_to(2, 2)

        def changed_part(shot):
            diff = ImageChops.difference(plainshot.convert("RGB"), shot.crop(box).convert("RGB")).convert("L").point(lambda v: 255 if v > 24 else 0)
            return sum(1 for v in diff.getdata() if v) / float(box[2] * box[3])

        closed = settled(program, art("header_run_about_closed.png"), shows=lambda shot: changed_part(shot) < 0.01).crop(box)
        changed = changed_part(closed)
        check(changed < 0.01, "the about box is still shown after Escape (%.3f of the screen differs)" % changed)
        check(program.quit() == 0, "the third run did not end cleanly")
    finally:
        display.close()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    header.run(main)
