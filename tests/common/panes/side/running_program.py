#!/usr/bin/python3
"""The side column in the running program, driven with real input on an X server of its own.

Usage: running_program.py <Plektra> <artefact folder>

From an empty settings folder on a 1280 x 1024 screen: the metronome is switched on, tempo 90 typed,
a rhythm and a sound picked from their menus, the guitar fader dragged down, the music muted, a pickup
type picked, the logo clicked (the about box covers the window) and the box closed with Escape. After
Ctrl+Q, Preferences.xml must hold each of these values (xmllint). On a 1024 x 600 screen the column
takes its compact layout: the "Metronome" switch button shows the metronome in place of the pickup
selector, and the choice is stored and shown again after a restart.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()

# Window coordinates of the column's controls in the full layout (the column is 681 high): the panes
# stand at (12, 167) pickup selector, (12, 274) metronome and (1, 426) mixer.
METRONOME_SWITCH = (12 + 9, 274 + 9)
TEMPO_FIELD = (12 + 32, 274 + 51)
RHYTHM_SELECTOR = (12 + 38, 274 + 91)
SOUND_SELECTOR = (12 + 63, 274 + 129)
PICKUP_TYPE = (12 + 63, 167 + 46)
GUITAR_FADER_X = 1 + 21 + 13
GUITAR_FADER_TOP = 426 + 94
MUSIC_MUTE = (1 + 94 + 18, 426 + 238)
LOGO = (73, 35)


changed_box = rp.changed_box


def menu_window(program, main):
    """The pop-up menu: a visible window of the program other than the main window, or None."""
    for w in sorted(program.windows(), key=int):
        if w == main:
            continue
        x, y, width, height = program.geometry(w)
        if 20 < width < 600 and 20 < height < 600:
            return x, y, width, height
    return None


def pick_from_menu(program, selector, entry, count):
    """Opens a selector's menu with a click and clicks its row `entry` of `count` equal rows; returns
    once the menu has gone, so the choice has reached the program."""
    program.current_window()
    program.click(*selector)
    box = rp.wait_until(lambda: menu_window(program, program.window))
    if not P.check(box is not None, "no menu opened for the selector at %s" % (selector,)):
        return False
    x, y, w, h = box
    # The rows fill the menu between its borders, one row height each. The menu takes a click on a
    # row only once it has lit the row under the pointer.
    row = (h - 4) / float(count)
    top = int(y + 2 + entry * row)
    path = os.path.join(rp.tempfile.gettempdir(), "side_menu_%d.png" % os.getpid())
    unlit = program.shot(path)
    middle = (x + w // 2, int(y + 2 + (entry + 0.5) * row))
    program.move_to(*middle)
    P.check(program.wait_for_change(unlit, (x + 2, top + 1, x + w - 2, int(top + row) - 1), path) is not None,
            "the menu of the selector at %s did not light the row under the pointer" % (selector,))
    program.click_at(*middle)
    return P.check(rp.wait_until(lambda: menu_window(program, program.window) != box),
                   "the menu of the selector at %s stayed open after a click on a row" % (selector,))


def steady_shot(program, path, box):
    """A screenshot once `box` looks the same in two shots in a row and is drawn (a window not yet
    painted is one flat colour, and stays so for a while on a slow machine): the column drawn whole."""
    shots = [program.shot(path)]

    def steady():
        shot = program.shot(path)
        same = changed_box(shots[0], shot, box) is None
        shots[0] = shot
        colours = shot.crop(box).getcolors(64)
        return same and (colours is None or len(colours) >= 16)

    P.check(rp.wait_until(steady, step=0.3), "the column at %s kept changing" % (box,))
    return shots[0]


def full_layout(app, artefacts):
    with rp.session("side_run_", 1280, 1024) as (home, display):
        program = rp.Program(app, home, display.name)
        if not P.check(program.window != "", "the program opened no window"):
            return
        ox, oy = program.origin
        column = (ox, oy, ox + 146, oy + 681)
        start = steady_shot(program, os.path.join(artefacts, "side_full_start.png"), column)

        # The switch lights once the window takes input: nothing else is sent before it does.
        program.click(*METRONOME_SWITCH)
        switch = (ox + METRONOME_SWITCH[0] - 9, oy + METRONOME_SWITCH[1] - 9, ox + METRONOME_SWITCH[0] + 9, oy + METRONOME_SWITCH[1] + 9)
        P.check(program.wait_for_change(start, switch, os.path.join(artefacts, "side_full_switch.png")) is not None,
                "the metronome switch did not light after a click")
        # The tempo field edits on a click; its text is replaced whole. The keys wait until the field
        # shows its editor: on a slow machine the click is taken some time after it was sent.
        field = (ox + TEMPO_FIELD[0] - 28, oy + TEMPO_FIELD[1] - 9, ox + TEMPO_FIELD[0] + 36, oy + TEMPO_FIELD[1] + 9)
        field_path = os.path.join(artefacts, "side_full_tempo_editing.png")
        unedited = program.shot(field_path)
        program.click(*TEMPO_FIELD)
        P.check(program.wait_for_change(unedited, field, field_path) is not None, "a click on the tempo field did not open it")
        # Keys go to the window with the input focus, which a click does not give without a window
        # manager: the splash screen may have had it. They go to the main window.
        main_window = program.current_window()
        program.keys("ctrl+a", window=main_window)
        program.type("90", window=main_window)
        program.keys("Return", window=main_window)
        pick_from_menu(program, RHYTHM_SELECTOR, 2, 6)
        pick_from_menu(program, SOUND_SELECTOR, 2, 4)
        # The guitar fader from its upper quarter to near its foot.
        program.drag([(GUITAR_FADER_X, GUITAR_FADER_TOP + 25), (GUITAR_FADER_X, GUITAR_FADER_TOP + 60),
                      (GUITAR_FADER_X, GUITAR_FADER_TOP + 100)])
        program.click(*MUSIC_MUTE)
        pick_from_menu(program, PICKUP_TYPE, 3, 4)
        edited = program.wait_for_change(start, column, os.path.join(artefacts, "side_full_edited.png"))
        P.check(edited is not None, "the column looks as it did at the start")
        if edited is None:
            edited = start

        # The about box stands at the middle of the main pane; the logo's hint may show near the
        # pointer, far above that middle.
        _, _, width, height = program.geometry(program.current_window())
        middle = (ox + width // 2 - 150, oy + (height - rp.MENU_BAR_HEIGHT) // 2 - 80,
                  ox + width // 2 + 150, oy + (height - rp.MENU_BAR_HEIGHT) // 2 + 80)
        program.click(*LOGO)
        about = program.wait_for_change(edited, middle, os.path.join(artefacts, "side_about_box.png"))
        P.check(about is not None, "the logo click opened no about box over the window")
        program.keys("Escape")
        closed_path = os.path.join(artefacts, "side_about_closed.png")
        P.check(rp.wait_until(lambda: changed_box(edited, program.shot(closed_path), middle) is None, step=0.3),
                "Escape left the about box open")
        P.check(program.alive(), "the program ended while the column was used")
        P.check(program.quit() == 0, "the program did not end cleanly")
        shutil.copy(rp.preferences_file(home), os.path.join(artefacts, "side_full_Preferences.xml"))

        def param(n):
            text = rp.preference(home, "//Metronome/Settings/@Param%d" % n)
            return float(text) if text else None

        P.check(param(5) == 1.0, "metronome switch stored as %s, expected 1" % param(5))
        P.check(param(1) == 90.0, "metronome tempo stored as %s, expected 90" % param(1))
        P.check(param(3) == 2.0, "metronome rhythm stored as %s, expected 2 (1/8T)" % param(3))
        P.check(param(6) == 4.0 and all(param(n) == 5.0 for n in range(7, 11)),
                "metronome sound stored as %s, expected 4 then 5 for Cowbell" % [param(n) for n in range(6, 11)])
        pickup = rp.preference(home, "//PickupSelector/Settings/@Type")
        P.check(pickup != "" and float(pickup) == 3.0, "pickup type stored as %r, expected 3 (Phase Out)" % pickup)
        level = rp.preference(home, "//Mixer/CH1/@Level")
        P.check(level != "" and float(level) < 0.45, "guitar level stored as %r after the drag down" % level)
        # The mute buttons are on/off switches: 1 lets the channel sound, 0 mutes it.
        mute = rp.preference(home, "//Mixer/CH3/@Mute")
        P.check(mute == "0", "music switch stored as %r, expected 0 (muted)" % mute)
        P.check(rp.preference(home, "//Mixer/CH1/@Mute") == "1", "the guitar was muted too")


def compact_layout(app, artefacts):
    with rp.session("side_run_small_", 1024, 600) as (home, display):
        program = rp.Program(app, home, display.name)
        if not P.check(program.window != "", "the program opened no window on the small screen"):
            return
        ox, oy = program.origin
        # The effect section begins at x 145 and its tuner's light moves: the column's own pixels only.
        column = (ox, oy + 100, ox + 140, oy + 260)
        pickup_shown = steady_shot(program, os.path.join(artefacts, "side_compact_pickup.png"), column)
        # The switch buttons under the logo: "Pickup" (11, 75) and "Metronome" (74, 75), 64 x 24.
        program.click(74 + 32, 75 + 12)
        # The pointer leaves the button, so that its tooltip does not stand over the column.
        program.move_to(2, 598)
        # The metronome's pane in place of the pickup selector's changes most of the column (a button's
        # light or a hint changes a small part of it).
        switched_path = os.path.join(artefacts, "side_compact_switched.png")

        def switched():
            changed = changed_box(pickup_shown, program.shot(switched_path), column)
            return changed is not None and changed[2] - changed[0] >= 80 and changed[3] - changed[1] >= 100

        P.check(rp.wait_until(switched, step=0.3), "the Metronome switch button did not change the column")
        metronome_shown = steady_shot(program, os.path.join(artefacts, "side_compact_metronome.png"), column)
        P.check(program.quit() == 0, "the program on the small screen did not end cleanly")
        P.check(rp.preference(home, "//View/@ViewedComponentOnSide") == "1",
                "ViewedComponentOnSide stored as %r, expected 1" % rp.preference(home, "//View/@ViewedComponentOnSide"))

        again = rp.Program(app, home, display.name)
        ox, oy = again.origin
        restarted_path = os.path.join(artefacts, "side_compact_restarted.png")
        P.check(rp.wait_until(lambda: changed_box(metronome_shown, again.shot(restarted_path), (ox, oy + 100, ox + 140, oy + 260)) is None,
                              step=0.3),
                "after a restart the column does not show the metronome")
        P.check(again.quit() == 0, "the restarted program did not end cleanly")


if __name__ == "__main__":
    os.makedirs(sys.argv[2], exist_ok=True)
    full_layout(sys.argv[1], sys.argv[2])
    compact_layout(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
