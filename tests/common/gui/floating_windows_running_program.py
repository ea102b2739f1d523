#!/usr/bin/python3
"""The floating windows and the windows a user opens over them, under a window manager that frames
windows (openbox), as the X server stacks and places them.

Usage: floating_windows_running_program.py <Plektra> <artefact folder> <the skin's PaneBack_About.png>

At 1024x768 and at 1920x1080: pedal settings (Ctrl+P), the marker list (Ctrl+M) and the Sieve panel
(E) are opened one after the other, and the Sieve panel is switched to its expert edition (its
Easy/Expert button); then Preferences (Ctrl+,), which is closed again, then the debug window
(Ctrl+Alt+Shift+D); the Sieve panel is switched back to its easy edition and Preferences opened
once more; then the login window (Help > Login...), the about box (a click on the side column's
logo) and File > Import CD..., which each take the floating windows off the screen until they
close. Every window lies wholly on the screen; the three floating windows leave the main window's
title bar and menu bar free and never cover the top of one opened before them (on a screen with room
for all three, they do not overlap at all); each edition of the Sieve panel shows at the other's
place; Preferences opens centred over the main window; each window opened after the floating ones
is stacked above all three, whichever edition of the Sieve panel is shown; no floating window covers
the about box or the CD window, the about box's own picture (the skin's) stands whole on the screen
and its pixels stand where the floating windows overlapped it; and after the login window, the
about box and the CD window close the floating windows come back stacked in the order they had.
The stacking is the X server's: the root's children from the top, each window found by its frame.
Screenshots: floating_windows_<width>x<height>_<step>.png in the artefact folder.
"""
import os
import re
import sys

from PIL import Image, ImageChops

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
SCREENS = ((1024, 768), (1920, 1080))
# The screens on which the three floating windows (396x334, 655x400 and 512x300) fit side by side.
# On 1024x768 they cannot: the marker list and pedal settings are 1051 px wide together and 734 px
# high, so with the Sieve panel any arrangement overlaps; there a later window only leaves the top
# band of the earlier ones free.
ROOM_FOR_ALL = ((1920, 1080),)
TOP_BAND = 24
HELP_MENU = (258, 11)  # the menu bar's "Help", from the main window's top left
FILE_MENU = (20, 11)
EASY_OR_EXPERT = (20 + 35, 195 + 8)  # the Sieve panel's edition button, in both editions' frame
CD_PANE = (661, 481)  # the CD window, centred on the main pane
CD_CLOSE = (661 - 57 + 6, 30 + 6)
CD_TABLE_BODY, CD_TABLE_COLOUR = (60, 200, 600, 390), (25, 25, 27)  # its empty track table: one dark colour
LOGO = (9 + 64, 11 + 24)  # the side column's logo, which opens the about box, in the main pane
ABOUT = (600, 440)  # the about box, centred on the main pane


def root_children(env):
    """The root window's children from the top of the stack down (xwininfo's order)."""
    out = rp.run(env, "xwininfo", "-root", "-children", capture=True)
    return [int(m.group(1), 16) for m in re.finditer(r"^\s+(0x[0-9a-f]+)", out, re.M)]


def frame_of(env, window):
    """The root's child that holds `window`: its frame under a window manager, or itself."""
    window = int(window)
    for _ in range(8):
        out = rp.run(env, "xwininfo", "-tree", "-id", str(window), capture=True)
        m = re.search(r"Parent window id: (0x[0-9a-f]+)( \(the root window\))?", out)
        if not m or m.group(2):
            return window
        window = int(m.group(1), 16)
    return window


def outer_box(env, window):
    """(x, y, w, h) of a window's frame on the screen, border included."""
    out = rp.run(env, "xwininfo", "-id", str(frame_of(env, window)), capture=True)
    values = {}
    for label, key in (("Absolute upper-left X:", "x"), ("Absolute upper-left Y:", "y"), ("Width:", "w"),
                       ("Height:", "h"), ("Border width:", "b")):
        m = re.search(re.escape(label) + r"\s*(-?\d+)", out)
        values[key] = int(m.group(1)) if m else 0
    b = values["b"]
    return values["x"] - b, values["y"] - b, values["w"] + 2 * b, values["h"] + 2 * b


def content_box(env, window):
    out = rp.run(env, "xwininfo", "-id", str(window), capture=True)
    values = {}
    for label, key in (("Absolute upper-left X:", "x"), ("Absolute upper-left Y:", "y"), ("Width:", "w"),
                       ("Height:", "h")):
        m = re.search(re.escape(label) + r"\s*(-?\d+)", out)
        values[key] = int(m.group(1)) if m else 0
    return values["x"], values["y"], values["w"], values["h"]


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def on_screen(box, width, height):
    return box[0] >= 0 and box[1] >= 0 and box[0] + box[2] <= width and box[1] + box[3] <= height


def placed_main_window(program, width, height):
    """The main window, its frame's box and its content's box once it stands where a first start
    puts it: framed by the window manager, its content centred on the screen, the same in two
    readings; None at the deadline. The window manager first puts the frame where the content was
    asked to be, and the program moves the content there once it has learnt the frame's size, which
    a busy machine tells it a second or more after the window shows."""
    env, seen = program.env, [None]

    def placed():
        main = program.current_window()
        now = (main, outer_box(env, main), content_box(env, main)) if main else None
        steady = now is not None and now == seen[0]
        seen[0] = now
        if not steady or frame_of(env, main) == int(main):
            return None
        x, y, w, h = now[2]
        return now if abs(2 * x + w - width) <= 4 and abs(2 * y + h - height) <= 4 else None

    return rp.wait_until(placed, step=0.25)


class Program(rp.Program):
    def larger_than_a_hint(self, window):
        return content_box(self.env, window)[2] > 40 and content_box(self.env, window)[3] > 40

    def visible_windows(self):
        """The program's mapped windows larger than a tooltip's placeholder, by id."""
        return [w for w in self.windows() if self.larger_than_a_hint(w)]

    def open_with(self, keys, known, floating=False):
        """Presses `keys` in the main window and waits for a new window of the program that stays
        mapped at one place (with `floating`, a floating window: see new_floating_window); its id,
        or "" when none came or the main window never took the focus for the keys."""
        if not self.press(keys):
            return ""
        if floating:
            return self.new_floating_window(set(known), accept=self.larger_than_a_hint)
        return self.new_window(set(known), accept=self.larger_than_a_hint)


def stacked_above(env, upper, lower):
    """True when the frame of `upper` lies above the frame of `lower` in the server's stack."""
    order = root_children(env)
    a, b = frame_of(env, upper), frame_of(env, lower)
    return a in order and b in order and order.index(a) < order.index(b)


def stacking(env, floating):
    """The floating windows' names from the bottom of the server's stack up."""
    order = root_children(env)
    places = {name: order.index(frame_of(env, w)) if frame_of(env, w) in order else -1 for name, w in floating.items()}
    return sorted(places, key=lambda name: -places[name])


def switch_edition(program, shown, others):
    """A click on the Sieve panel's Easy/Expert button in the edition `shown`: the id of the other
    edition's window once it has taken the place, the only window of the program shown besides
    `others` (or "")."""
    x, y = content_box(program.env, shown)[:2]
    program.click_at(x + EASY_OR_EXPERT[0], y + EASY_OR_EXPERT[1])
    if not rp.wait_until(lambda: shown not in program.windows()):
        return ""
    # Not the picture of the edition that fades out.
    return program.new_floating_window(set(others), accept=program.larger_than_a_hint)


def comes_back_in_order(program, tag, floating, before, what):
    back = rp.wait_until(lambda: all(w in program.visible_windows() for w in floating.values()))
    P.check(back, "%s: %s did not come back after %s closed" % (tag, sorted(
        name for name, w in floating.items() if w not in program.visible_windows()), what))
    if back:
        order = rp.wait_until(lambda: stacking(program.env, floating) == before and before, 10) or stacking(program.env, floating)
        P.check(order == before, "%s: after %s closed the floating windows are stacked %s (bottom first), before %s"
                % (tag, what, order, before))


def check_import_cd(program, tag, main_content, floating, shot):
    """File > Import CD...: the CD window, in the main window, is covered by no floating window while
    it is open; they come back stacked as they were when it closes."""
    before = stacking(program.env, floating)
    ox, oy = main_content[:2]
    known = program.windows()

    chosen = False
    for _ in range(3):
        program.click_at(ox + FILE_MENU[0], oy + FILE_MENU[1], focus=True)
        menu = program.new_window(known, seconds=5, accept=lambda w: content_box(program.env, w)[3] > 200)
        if menu:
            x, y, width, height = content_box(program.env, menu)
            # The menu's rows and separators have fixed heights: the entry's middle lies at 137 of 331.
            row = y + height * 137 // 331
            unlit = shot("menu")
            program.move_to(x + 60, row)
            # Clicked once the menu has taken the pointer: the entry under it is lit.
            rp.wait_until(lambda: rp.changed_box(unlit, shot("menu"), (x, row - 4, x + width, row + 4)) is not None, 5)
            program.click_at(x + 60, row)
            chosen = rp.wait_until(lambda: menu not in program.windows(), 5)
            if chosen:
                break
        program.press("Escape")
    if not P.check(chosen, "%s: File > Import CD... could not be chosen" % tag):
        return
    pane_height = main_content[3] - rp.MENU_BAR_HEIGHT
    cd = (ox + (main_content[2] - CD_PANE[0]) // 2, oy + rp.MENU_BAR_HEIGHT + (pane_height - CD_PANE[1]) // 2) + CD_PANE
    covering = lambda: sorted(name for name, w in floating.items() if w in program.visible_windows() and overlap(outer_box(program.env, w), cd))
    clear = rp.wait_until(lambda: not covering(), 10)
    P.check(clear, "%s: %s cover the CD window at %s" % (tag, covering(), cd))

    def drawn(image):
        # The CD window on the screen: the body of its track table in its colour.
        px = image.load()
        body = [px[cd[0] + x, cd[1] + y] for x in range(CD_TABLE_BODY[0], CD_TABLE_BODY[2], 7)
                for y in range(CD_TABLE_BODY[1], CD_TABLE_BODY[3], 7)]
        return sum(1 for c in body if all(abs(v - t) <= 3 for v, t in zip(c, CD_TABLE_COLOUR))) >= 0.95 * len(body)

    # Read once the window's pixels have settled: two readings alike that show it. A busy machine
    # paints it some seconds after it opens.
    readings = [None]

    def settled():
        before, readings[0] = readings[0], shot("import_cd")
        return before is not None and rp.changed_box(before, readings[0], (cd[0], cd[1], cd[0] + cd[2], cd[1] + cd[3])) is None \
            and drawn(readings[0])

    P.check(rp.wait_until(settled), "%s: the CD window is not to be seen whole at %s" % (tag, cd))
    # The window is there: its close button closes it.
    program.click_at(cd[0] + CD_CLOSE[0], cd[1] + CD_CLOSE[1])
    comes_back_in_order(program, tag, floating, before, "the CD window")


def check_login(program, tag, main_content, floating, shot):
    """Help > Login...: the floating windows leave the screen while the login window is open and
    come back when it closes."""
    known = program.windows()
    before = stacking(program.env, floating)
    ox, oy = main_content[:2]
    program.click_at(ox + HELP_MENU[0], oy + HELP_MENU[1], focus=True)
    if not P.check(program.new_window(known, "^menu$"), "%s: the Help menu did not open" % tag):
        return
    # From the bottom of the Help menu up: the two site links, "My Page...", then "Login...".
    program.press("Up", "Up", "Up", "Up", "Return")
    login = program.new_window(known, "^Login$")
    if not P.check(login != "", "%s: the login window did not open" % tag):
        return
    gone = rp.wait_until(lambda: not any(w in program.visible_windows() for w in floating.values()))
    shot("login")
    P.check(gone, "%s: %s stay on the screen while the login window is open" % (tag, sorted(
        name for name, w in floating.items() if w in program.visible_windows())))
    # Closed with its title bar's close button (the window manager's close).
    rp.close_as_the_window_manager_does(program.env["DISPLAY"], login)
    P.check(rp.wait_until(lambda: login not in program.visible_windows()), "%s: the login window did not close" % tag)
    comes_back_in_order(program, tag, floating, before, "the login window")


def intersection(a, b):
    """The box (left, top, right, bottom) where the boxes a and b (x, y, w, h) overlap."""
    return max(a[0], b[0]), max(a[1], b[1]), min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])


def share_changed(before, after, box):
    """The share of the pixels in `box` (left, top, right, bottom) that differ between two
    screenshots by more than a little in some channel."""
    a, b = before.crop(box).load(), after.crop(box).load()
    w, h = box[2] - box[0], box[3] - box[1]
    points = [(x, y) for x in range(0, w, 2) for y in range(0, h, 2)]
    return sum(1 for p in points if max(abs(u - v) for u, v in zip(a[p], b[p])) > 24) / max(1, len(points))


def about_box(main_content):
    """The about box's place on the screen (x, y, w, h): centred on the main pane."""
    ox, oy = main_content[0], main_content[1] + rp.MENU_BAR_HEIGHT
    pane = (main_content[2], main_content[3] - rp.MENU_BAR_HEIGHT)
    return (ox + (pane[0] - ABOUT[0]) // 2, oy + (pane[1] - ABOUT[1]) // 2) + ABOUT


# The about box's own picture (the skin's PaneBack_About) is drawn whole but for the rows of its
# texts: the version and the build, and the copyright and the credit at its foot.
ABOUT_TEXT_ROWS = ((220, 274), (410, ABOUT[1]))
# Where the program puts the box may differ from about_box's arithmetic by a pixel of rounding.
ABOUT_SLACK = 2


def about_picture_missing(image, about, picture):
    """The share of the about box's picture (an image of its size) that the screenshot does not show
    at the box's place `about` (x, y, w, h), outside the rows of its texts, by more than a level or
    two in some channel; the least share within ABOUT_SLACK pixels of the place."""
    def masked(part):
        part = part.copy()
        for top, bottom in ABOUT_TEXT_ROWS:
            part.paste((0, 0, 0), (0, top, about[2], bottom))
        return part

    wanted = masked(picture)
    counted = about[2] * (about[3] - sum(bottom - top for top, bottom in ABOUT_TEXT_ROWS))
    least = 1.0
    for dx in range(-ABOUT_SLACK, ABOUT_SLACK + 1):
        for dy in range(-ABOUT_SLACK, ABOUT_SLACK + 1):
            x, y = about[0] + dx, about[1] + dy
            seen = masked(image.crop((x, y, x + about[2], y + about[3])))
            apart = ImageChops.difference(seen, wanted).convert("L").point(lambda v: 255 if v > 3 else 0).histogram()[255]
            least = min(least, apart / counted)
    return least


def open_about(program, main_content, picture, path):
    """A click on the side column's logo; the screenshot (kept at `path`) once the about box's own
    picture (`picture`) stands whole at its place, or None when it did not by the deadline, and the
    share of the picture missing from the last screenshot. A busy program paints the box some
    seconds after the click, and the parts of it that windows above it uncover some time after they
    go: until then the screen shows there what was there before or, once they have gone, black. The
    pointer then rests inside the box, where no hint comes up over it."""
    about = about_box(main_content)
    logo = (main_content[0] + LOGO[0], main_content[1] + rp.MENU_BAR_HEIGHT + LOGO[1])
    program.click_at(*logo, focus=True)
    readings = [None, 1.0]

    def whole():
        readings[0] = program.shot(path)
        readings[1] = about_picture_missing(readings[0], about, picture)
        return readings[1] <= 0.005

    drawn = rp.wait_until(whole)
    program.move_to(about[0] + about[2] // 2, about[1] + about[3] // 2)
    return (readings[0] if drawn else None), readings[1]


def close_about(program, main_content, shown, path):
    """Escape in the main window; whether the about box's place changed on the screen after it."""
    about = about_box(main_content)
    area = (about[0], about[1], about[0] + about[2], about[1] + about[3])
    return program.press("Escape") and program.wait_for_change(shown, area, path) is not None


def check_about(program, tag, main_content, floating, art, alone, picture):
    """A click on the side column's logo: the about box, on the main pane, is covered by no floating
    window while it is open: its own picture stands whole on the screen, and where the floating
    windows overlap it the screen shows the box as it is drawn with no floating window open
    (`alone`, a screenshot), its texts too; they come back stacked as they were when Escape closes
    it."""
    before = stacking(program.env, floating)
    about = about_box(main_content)
    boxes = {name: outer_box(program.env, w) for name, w in floating.items()}
    logo = (main_content[0] + LOGO[0], main_content[1] + rp.MENU_BAR_HEIGHT + LOGO[1])
    if not P.check(not any(overlap(box, logo + (1, 1)) for box in boxes.values()), "%s: a floating window covers the logo" % tag):
        return
    shown, missing = open_about(program, main_content, picture, art("about"))
    covering = lambda: sorted(name for name, w in floating.items()  # noqa: E731
                              if w in program.visible_windows() and overlap(outer_box(program.env, w), about))
    P.check(rp.wait_until(lambda: not covering(), 10), "%s: %s cover the about box at %s" % (tag, covering(), about))
    if not P.check(shown is not None, "%s: after a click on the logo the about box does not stand whole at %s: %.0f %% of its "
                   "picture is not to be seen" % (tag, about, 100 * missing)):
        return
    # Where two windows overlapped each other over the box, a busy program paints the box last: a
    # patch too small to count against the whole picture stays black a while after both have gone.
    overlaps = {name: intersection(box, about) for name, box in boxes.items() if overlap(box, about)}
    differs = {}

    def as_alone():
        nonlocal shown
        shown = program.shot(art("about"))
        for name, part in overlaps.items():
            differs[name] = share_changed(alone, shown, part) if alone is not None else 1.0
        return all(differ < 0.02 for differ in differs.values())

    rp.wait_until(as_alone)
    for name, part in overlaps.items():
        differ = differs[name]
        print(tag, "the about box where %s overlaps it %s: %.1f %% of its pixels differ from the box alone" % (name, part, 100 * differ))
        P.check(differ < 0.02, "%s: where %s overlaps the about box %s, %.0f %% of the pixels are not the box's"
                % (tag, name, part, 100 * differ))
    P.check(close_about(program, main_content, shown, art("about_closed")), "%s: Escape did not close the about box" % tag)
    comes_back_in_order(program, tag, floating, before, "the about box")


def check_screen(app, artefacts, picture, width, height):
    tag = "%dx%d" % (width, height)
    with rp.session("floating_windows_", width, height) as (home, display):
        wm = rp.WindowManager(display.name)
        try:
            if not P.check(wm.ready, "%s: openbox did not start" % tag):
                return
            program = Program(app, home, display.name)
            if not P.check(program.window != "", "%s: no main window" % tag):
                return
            art = lambda step: os.path.join(artefacts, "floating_windows_%s_%s.png" % (tag, step))  # noqa: E731
            shot = lambda step: program.shot(art(step))  # noqa: E731
            placed = placed_main_window(program, width, height)
            if not P.check(placed, "%s: the main window did not settle centred on the screen" % tag):
                return
            main, main_outer, main_content = placed
            # The about box as it is drawn with no floating window open: what the screen must show
            # of it later, over the floating windows' places.
            alone, missing = open_about(program, main_content, picture, art("about_alone"))
            P.check(alone is not None, "%s: before the floating windows open, a click on the logo showed no whole about box at %s: "
                    "%.0f %% of its picture is not to be seen" % (tag, about_box(main_content), 100 * missing))
            P.check(alone is not None and close_about(program, main_content, alone, art("about_alone_closed")),
                    "%s: the about box did not open and close before the floating windows" % tag)
            # The main window is none of the windows to come, even if a reading missed it.
            known = sorted(set(program.visible_windows()) | {main}, key=int)
            floating = {}
            for name, keys in (("pedal settings", "ctrl+p"), ("marker list", "ctrl+m"), ("Sieve panel", "e")):
                window = program.open_with(keys, known, floating=True)
                if not P.check(window != "", "%s: %s did not open" % (tag, name)):
                    continue
                known.append(window)
                floating[name] = window
            shot("floating")
            boxes = {name: outer_box(program.env, w) for name, w in floating.items()}
            print(tag, "main", main_outer, main_content, "floating", boxes)
            # The main window's title bar and menu bar: its frame's top down to its pane.
            bars = (main_outer[0], main_outer[1], main_outer[2], main_content[1] + rp.MENU_BAR_HEIGHT - main_outer[1])
            names = list(boxes)
            for i, name in enumerate(names):
                box = boxes[name]
                P.check(on_screen(box, width, height), "%s: %s at %s runs off the screen" % (tag, name, box))
                P.check(not overlap(box, bars), "%s: %s at %s covers the main window's title and menu bars %s"
                        % (tag, name, box, bars))
                for earlier in names[:i]:
                    # Where the close buttons and the titles are: never under a window opened later.
                    band = boxes[earlier][:3] + (TOP_BAND,)
                    P.check(not overlap(box, band), "%s: %s at %s covers the top of %s at %s"
                            % (tag, name, box, earlier, boxes[earlier]))
                    P.check((width, height) not in ROOM_FOR_ALL or not overlap(box, boxes[earlier]),
                            "%s: %s at %s and %s at %s overlap" % (tag, name, box, earlier, boxes[earlier]))

            # The Sieve panel's other edition is a window of its own, shown at the same place.
            easy = floating.get("Sieve panel")
            expert = switch_edition(program, easy, [w for w in known if w != easy]) if easy else ""
            if P.check(expert != "", "%s: the Sieve panel's expert edition did not show" % tag):
                P.check(outer_box(program.env, expert)[:2] == boxes["Sieve panel"][:2], "%s: the expert edition at %s, the easy one at %s"
                        % (tag, outer_box(program.env, expert), boxes["Sieve panel"]))
                floating["Sieve panel"] = expert
                known.append(expert)
            shot("expert")

            def opened_above(name, keys, closing):
                window = program.open_with(keys, known)
                if not P.check(window != "", "%s: %s did not open" % (tag, name)):
                    return
                shot(name.split()[-1].lower())
                box = outer_box(program.env, window)
                print(tag, name, box)
                P.check(on_screen(box, width, height), "%s: %s at %s runs off the screen" % (tag, name, box))
                for panel, w in floating.items():
                    P.check(rp.wait_until(lambda: stacked_above(program.env, window, w), 10),
                            "%s: %s lies under %s" % (tag, name, panel))
                if name == "Preferences":
                    inner = content_box(program.env, window)
                    centre = (inner[0] + inner[2] // 2, inner[1] + inner[3] // 2)
                    wanted = (main_content[0] + main_content[2] // 2, main_content[1] + main_content[3] // 2)
                    P.check(abs(centre[0] - wanted[0]) <= 2 and abs(centre[1] - wanted[1]) <= 2,
                            "%s: Preferences centred at %s, the main window at %s" % (tag, centre, wanted))
                if closing == "title bar":
                    rp.close_as_the_window_manager_does(program.env["DISPLAY"], window)
                if closing:
                    if closing != "title bar":
                        program.press(closing, window=window)
                    P.check(rp.wait_until(lambda: window not in program.visible_windows()), "%s: %s did not close" % (tag, name))
                else:
                    known.append(window)

            for name, keys, closing in (("Preferences", "ctrl+comma", "Escape"), ("the debug window", "ctrl+alt+shift+d", None)):
                opened_above(name, keys, closing)
            # Back to the easy edition: Preferences opened then lies above it as well.
            if expert and easy:
                back = switch_edition(program, expert, [w for w in known if w not in (easy, expert)])
                if P.check(back == easy, "%s: the easy edition did not come back (%r)" % (tag, back)):
                    floating["Sieve panel"] = easy
                    # Closed with its title bar's close button: the panel just shown has the focus.
                    opened_above("Preferences", "ctrl+comma", "title bar")
            check_login(program, tag, main_content, floating, shot)
            check_about(program, tag, main_content, floating, art, alone, picture)
            check_import_cd(program, tag, main_content, floating, shot)
            P.check(program.quit() == 0, "%s: the program did not end cleanly" % tag)
        finally:
            wm.close()
        rp.remove_home(home)


def main(app, artefacts, about_picture):
    os.makedirs(artefacts, exist_ok=True)
    picture = Image.open(about_picture).convert("RGB")
    for width, height in SCREENS:
        check_screen(app, artefacts, picture, width, height)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
    sys.exit(P.finish())
