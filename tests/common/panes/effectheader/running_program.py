#!/usr/bin/python3
"""The effect header in the running program, driven with real input on an X server of its own.

Usage: running_program.py <Plektra> <artefact folder>

A first run with a fresh settings folder only quits; its library file tells the program menu (derived
by expected_program_menu.py). The second run finds the header above the routing view (by the view's
signal bar), opens the menu on the program's name and walks it with the keyboard to the first program
that is not the current one (Down, Right into each sub-menu, Down past the current one, Return); the
name must change, and after Ctrl+Q the Autoload section's EffectID must be that program. The third
run steps with the next button until the name comes back (the list wraps forwards), then once with
the previous button, which must show the last program again (it wraps backwards); raises the level
field, which turns the name italic and lets Compare be clicked, which lights it; opens and closes the pedal window with the
Pedal button; and opens the about box, which Escape closes.
"""
import glob
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "effect"))
import routing_driver  # noqa: E402

import expected_program_menu  # noqa: E402

from PIL import ImageChops  # noqa: E402

sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "support"))
from running_program_support import WAIT_SECONDS, changed_box, geometry, run, wait_until  # noqa: E402

shared = routing_driver.load()
check = shared.check
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", "..", ".."))
NAME_BOX = (12 + 4, 15 + 2, 12 + 300, 15 + 30)  # the program's name in the header, clear of the hint
COMPARE = (510, 14, 66, 19)
PEDAL = (445, 14, 66, 19)
ABOUT = (666, 20, 149, 25)
STEP_UP = (346, 14, 20, 20)
STEP_DOWN = (346, 34, 20, 20)


def effect_id(home):
    return shared.autoload(home, "//Autoload/@EffectID").strip("{}").replace("-", "").lower()


def library_file(home):
    files = [f for f in glob.glob(os.path.join(home, "**", "*.xml"), recursive=True) if "<Libraries" in open(f, errors="ignore").read(4000)]
    return files[0] if files else None


def plain(uuid):
    return (uuid or "").strip("{}").replace("-", "").lower()


def key_path(lines, current):
    """Keys from the closed menu to the first program that is not `current` (nor a reference to it),
    and its entry ID."""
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


def same(a, b):
    return ImageChops.difference(a.convert("RGB"), b.convert("RGB")).getbbox() is None


def blue_pixels(img):
    return sum(1 for p in img.convert("RGB").getdata() if p[2] > 180 and p[0] < 60 and 100 < p[1] < 200)


def windows(program):
    """The program's visible windows but its hints, which come and go wherever the pointer rests."""
    out = run(program.env, "xdotool", "search", "--all", "--pid", str(program.process.pid), "--onlyvisible", "--name", ".",
                     capture=True)
    return set(out.split()) - program.windows("^Tooltip$")


def name_box(hx, hy):
    return (hx + NAME_BOX[0], hy + NAME_BOX[1], hx + NAME_BOX[2], hy + NAME_BOX[3])


def name_shown(program, hx, hy, path, unlike=None):
    """The program's name as the header shows it once it has settled (the choice's flash is over),
    and, when `unlike` is given, once it differs from that picture; the last one at the deadline."""
    box = name_box(hx, hy)
    shot = program.settled_shot(path, box=box, shows=lambda shot: unlike is None or not same(shot.crop(box), unlike))
    return shot.crop(box)


def start(app, home, display, args=("--sound=null",)):
    program = shared.Program(app, home, display.name, args=args)
    # The splash screen may stand over the window for a while on a loaded machine.
    probe = os.path.join(home, "header_probe.png")
    found = [None]

    def routing_shown():
        shot = program.shot(probe)
        found[0] = shared.find_routing(shot, (0, 0) + shot.size)
        return found[0] is not None

    wait_until(routing_shown, 2 * WAIT_SECONDS, step=0.2)
    origin = found[0]
    if not check(origin is not None, "no signal bar in the window"):
        program.quit()
        return None, None
    # The header lies 2 rows into the effect section, the routing view 64; it is read once drawn.
    hx, hy = origin[0], origin[1] - 62
    name_shown(program, hx, hy, probe)
    return program, (hx, hy)


def first_run(app, home, display):
    """A run that only quits, with a fresh settings folder: its current program's ID and library file,
    (None, None) when either is missing."""
    first = shared.Program(app, home, display.name)
    check(first.window != "", "the program opened no window")
    check(first.quit() == 0, "the first run did not end cleanly")
    start_id = effect_id(home)
    libraries = library_file(home)
    if not check(libraries is not None and start_id, "no library file or no EffectID after the first run"):
        return None, None
    return start_id, libraries


def hint_over(program, x, y):
    """Whether one of the program's hint windows covers the screen point (x, y)."""
    for window in program.windows("^Tooltip$"):
        wx, wy, w, h = geometry(program.env, window) or (0, 0, 0, 0)
        if wx <= x < wx + w and wy <= y < wy + h:
            return True
    return False


def click(program, hx, hy, box):
    """A click in the middle of `box` (header coordinates): the hint of the widget under the pointer
    comes up after a rest there, and a click that lands on it is lost, so it is given once no hint
    covers the point."""
    x, y, w, h = box
    x, y = hx + x + w // 2, hy + y + h // 2
    program.xdo("mousemove", "--sync", str(x), str(y))
    wait_until(lambda: not hint_over(program, x, y), step=0.05)
    program.xdo("click", "1")


def level_box(hx, hy):
    """The level field, right of the routing view's top (its buttons, which light under the mouse,
    to its right)."""
    return (hx + 700, hy + 62, hx + 700 + 85, hy + 62 + 30)


def raise_level(program, hx, hy, path, clicks=3):
    """Clicks the level field's up button `clicks` times, each once the field shows the click before;
    whether every click changed the field."""
    box, changed = level_box(hx, hy), True
    for _ in range(clicks):
        shown = program.settled_shot(path, box=box)
        program.xdo("mousemove", "--sync", str(hx + 700 + 85 + 5), str(hy + 62 + 3 + 6 + 5), "click", "1")
        changed = program.wait_for_change(shown, box, path) is not None and changed
    return changed


def settled(program, path, box=None, shows=lambda shot: True):
    """A screenshot once no hint is up and the screen (within `box`) has settled and shows what
    `shows` looks for: the mouse has left a widget whose hover look or hint would differ."""
    wait_until(lambda: not program.windows("^Tooltip$"))
    return program.settled_shot(path, box=box, shows=shows)


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp(prefix="header_run_")
    display = shared.Display()
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    try:
        start_id, libraries = first_run(app, home, display)
        if start_id is None:
            return
        lines = expected_program_menu.menu(libraries, os.path.join(SOURCE, "resources", "strings", "en.xml"), start_id)
        keys, chosen = key_path(lines, start_id)
        if not check(keys is not None, "the menu offers no other program: %s" % lines):
            return

        # Second run: a program chosen from the name's menu with the keyboard.
        program, (hx, hy) = start(app, home, display)
        if program is None:
            return
        shot = program.shot(art("header_run_start.png"))
        name_before = shot.crop(name_box(hx, hy))
        before = program.windows()
        program.xdo("mousemove", "--sync", str(hx + 120), str(hy + 30), "click", "1")
        check(program.new_window(before, "^menu$"), "no menu opened on the program's name")
        program.shot(art("header_run_menu.png"))
        # The menu leaves the focus with the main window, which hands it the keys.
        check(program.press(*keys, delay=250), "the main window never took the focus for the menu's keys")
        name_after = name_shown(program, hx, hy, art("header_run_chosen.png"), unlike=name_before)
        check(not same(name_before, name_after), "the program's name did not change after the menu choice")
        check(program.quit() == 0, "the second run did not end cleanly")
        check(effect_id(home) == plain(chosen), "Autoload EffectID %s, chosen %s" % (effect_id(home), plain(chosen)))

        # Third run: the step buttons wrap; Compare, Pedal and the about box.
        program, (hx, hy) = start(app, home, display)
        if program is None:
            return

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
        program.xdo("mousemove", "--sync", str(hx + 700 + 85 + 5), str(hy + 62 + 3 + 6 + 5), "click", "1")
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
        click(program, hx, hy, PEDAL)
        pedal = program.new_window(before)
        opened = windows(program)
        program.settled_shot(art("header_run_pedal.png"))
        check(pedal and len(opened - before) == 1, "Pedal opened no window of its own")
        # Without a window manager the pedal window stays where it opened, over the header: it is moved
        # off the Pedal button first.
        for window in opened - before:
            program.xdo("windowmove", "--sync", window, "0", "760")
        wait_until(lambda: all((geometry(program.env, w) or (0, 0))[:2] == (0, 760) for w in opened - before))
        program.settled_shot(art("header_run_pedal_moved.png"))
        click(program, hx, hy, PEDAL)
        check(wait_until(lambda: windows(program) == before), "the second click on Pedal left the pedal window open")
        # The main window draws again where the pedal window lay, some time after it went.
        below = (0, 760, 400, 1024)
        program.settled_shot(art("header_run_pedal_closed.png"), box=below,
                             shows=lambda shot: changed_box(compared, shot, below, threshold=24) is None)

        # The about box over the window, closed by Escape.
        box = (0, 0, 1280, 1024)
        # The mouse rests outside the window for both pictures, so that no hover look or hint differs.
        program.xdo("mousemove", "--sync", "2", "2")
        plainshot = settled(program, art("header_run_before_about.png")).crop(box)
        click(program, hx, hy, ABOUT)
        about = program.settled_shot(art("header_run_about.png"), shows=lambda shot: not same(plainshot, shot.crop(box))).crop(box)
        check(not same(plainshot, about), "no about box after a click on the about area")
        # The about box lies over the main pane, in the main window.
        program.press("Escape")
        program.xdo("mousemove", "--sync", "2", "2")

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
    routing_driver.run(main, shared)
