#!/usr/bin/python3
"""A window asked for from a modal dialog opens over it and takes its keys, or waits for the dialog
to close, in the running program on an X server of its own.

Usage: windows_from_dialog_running_program.py <Plektra> <strings folder> <artefact folder> [bare|openbox]

On a bare X server the toolkit's own stacking decides what is in front; with openbox, as on a
desktop, the window manager keeps a dialog above the windows it belongs to, and there the
Preferences window came up behind the dialog.

A first run from an empty settings folder only quits. The second adds a song with File > Add to
Library (Ctrl+O) and, for each dialog of CASES (the song's Item Information, Ctrl+I; the effect
header's Save As), types the first half of a word into a field of the dialog, then Ctrl+, through the
X server. Checked, each time: the Preferences window comes up in front of the dialog (the window the
X server has under the pointer, where the two overlap, is the Preferences window), and stays there
after a click into it; Escape then closes the Preferences window, not the dialog. Then the key of a
floating window (Ctrl+M, the marker list; Ctrl+P, the pedal settings) brings up no window while the
dialog is up (one came up behind it, where a click into it brought the dialog back over it). The
second half of the word typed into the field and OK close the dialog, and the floating window comes
up; its key from the main window closes it. Ctrl+Q quits. After the quit the library file holds
each word whole: an Escape that cancelled the dialog lost the half typed before Ctrl+,.
"""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
from song_in_library import second_run_with_song  # noqa: E402
import x_session  # noqa: E402

P = rp.Problems()

# Places in the Item Information window (the same for Save As), in its own coordinates.
INFO_TAB, DESCRIPTION_TAB = (222, 28), (318, 28)
NAME, DESCRIPTION = (271, 134), (270, 250)
OK = (471, 549)
# The effect header's Save As, in main-pane coordinates.
SAVE_AS = (145 + 445 + 33, 2 + 32 + 9)

# (what, how the dialog is opened, its title's key, the tab and field typed into, the word's halves,
# the key of a floating window, the item kept and its attribute)
CASES = [
    ("Item Information", "info", "DialogWindowTitle_GetInfo", DESCRIPTION_TAB, DESCRIPTION, "Dusk", "light", "ctrl+m", "Description"),
    ("Save As", "save_as", "DialogWindowTitle_SavingAsNewGuitarProgram", INFO_TAB, NAME, "Fret", "board", "ctrl+p", "Name"),
]


def place(program, window):
    """(x, y, width, height) of `window` on the screen, as xwininfo gives its absolute corner: under a
    window manager's frame too (xdotool's geometry counts the frame's title bar twice there)."""
    out = x_session.run(program.env, "xwininfo", "-id", str(window), capture=True)
    values = {}
    for line in out.splitlines():
        if ":" in line:
            key, value = line.split(":", 1)
            values[key.strip()] = value.strip()
    try:
        return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
    except (KeyError, ValueError):
        return (0, 0, 0, 0)


def top_level(program, window):
    """The window of the root's own that holds `window` (itself, or a window manager's frame)."""
    at, last = str(window), ""
    for _ in range(16):  # deeper than any program's windows nest
        if not at or not at.isdigit():
            break
        parent = x_session._parent(program.env, at)
        if parent is None or x_session._parent(program.env, parent) is None:
            return at
        last, at = at, parent
    return last


def window_under(program, x, y):
    """The root's window (see top_level) the X server has at the screen point (x, y)."""
    program.move_to(x, y)
    out = x_session.run(program.env, "xdotool", "getmouselocation", "--shell", capture=True)
    at = next((line.split("=", 1)[1] for line in out.splitlines() if line.startswith("WINDOW=")), "")
    return top_level(program, at)


def in_front(program, window, other):
    """Whether `window` is in front of `other` where the two overlap (the middle of their common part)."""
    a, b = place(program, window), place(program, other)
    left, top = max(a[0], b[0]), max(a[1], b[1])
    right, bottom = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    if right <= left or bottom <= top:
        return True
    return window_under(program, (left + right) // 2, (top + bottom) // 2) == top_level(program, window)


def a_place_of_its_own(program, window, other):
    """A screen point near the top of `window` (its tab row) that `other` does not cover, or its
    top middle when `other` covers the whole row."""
    x, y, w, h = place(program, window)
    ox, oy, ow, oh = place(program, other)
    row = y + 12
    for px in (x + 8, x + w - 8):
        if not (ox <= px < ox + ow and oy <= row < oy + oh):
            return px, row
    return x + w // 2, row


def one_dialog(program, t, artefacts, what, kind, title_key, tab, field, first, second, floating):
    before = program.windows()
    if kind == "info":
        program.select_song()
        program.press("ctrl+i")
    else:
        program.click(*SAVE_AS)
    dialog = rp.new_window_titled(program, before, t[title_key])
    if not P.check(dialog, "%s did not come up" % what):
        return
    x, y = place(program, dialog)[:2]
    program.click_at(x + tab[0], y + tab[1])
    program.settled_shot(os.path.join(artefacts, kind + "_tab.png"), program.box(dialog))
    program.click_at(x + field[0], y + field[1])
    P.check(program.press("ctrl+a", *list(first), window=dialog), "%s: its window never took the focus" % what)

    before = program.windows()
    program.press("ctrl+comma", window=dialog)
    prefs = rp.new_window_titled(program, before, t["Preferences_Window_Title"])
    if P.check(prefs, "%s: Ctrl+, brought up no Preferences window" % what):
        P.check(rp.wait_until(lambda: in_front(program, prefs, dialog)),
                "%s: the Preferences window came up behind the dialog" % what)
        program.shot(os.path.join(artefacts, kind + "_preferences.png"))
        program.click_at(*a_place_of_its_own(program, prefs, dialog))
        # A dialog that took the front back after the click would stay there: looked at a while.
        P.check(not rp.wait_until(lambda: not in_front(program, prefs, dialog), seconds=2),
                "%s: a click into the Preferences window brought the dialog back over it" % what)
        program.shot(os.path.join(artefacts, kind + "_clicked.png"))
        # Escape goes where the keys go now: the window in front has them.
        P.check(rp.wait_until(lambda: program.window_with_focus() == prefs),
                "%s: the Preferences window in front never had the focus (%r had it)" % (what, program.window_with_focus()))
        program.press_where_focused("Escape")
        P.check(rp.wait_until(lambda: prefs not in program.windows()), "%s: Escape left the Preferences window open" % what)
    if not P.check(dialog in program.windows(), "%s: Escape closed the dialog, not the Preferences window" % what):
        return
    before = program.windows()
    P.check(program.press(floating, window=dialog), "%s: its window never took the focus for %s" % (what, floating))
    # A window that came would come within the wait of any other: looked for a while.
    came = program.new_window(before, seconds=3)
    P.check(not came, "%s: %s brought up a window while the dialog was up" % (what, floating))
    program.click_at(x + field[0], y + field[1])
    P.check(program.press("End", *list(second), window=dialog), "%s: its window never took the focus again" % what)
    program.settled_shot(os.path.join(artefacts, kind + ".png"), program.box(dialog))
    program.click_at(x + OK[0], y + OK[1])
    P.check(rp.wait_until(lambda: dialog not in program.windows()), "%s: OK left the window open" % what)
    if came:
        return
    shown = program.new_floating_window(before)
    if P.check(shown, "%s: the window %s asked for did not come once the dialog had closed" % (what, floating)):
        program.shot(os.path.join(artefacts, kind + "_floating.png"))
        program.press(floating)
        P.check(rp.wait_until(lambda: shown not in program.windows()), "%s: %s from the main window left its window open" % (what, floating))


def main(app, strings, artefacts, desktop):
    os.makedirs(artefacts, exist_ok=True)
    t = rp.texts(strings)
    with rp.session("windows_from_dialog_") as (home, display):
        wm = rp.WindowManager(display.name) if desktop == "openbox" else None
        if wm is not None and not P.check(wm.ready, "openbox did not start"):
            wm.close()
            return
        try:
            checks(app, t, artefacts, home, display)
        finally:
            if wm is not None:
                wm.close()


def checks(app, t, artefacts, home, display):
    program, song = second_run_with_song(app, home, display, artefacts, P)
    if program is None:
        return
    # The main pane's corner where the screen has it, framed by a window manager or not.
    x, y = place(program, program.window)[:2]
    program.origin = (x, y + rp.MENU_BAR_HEIGHT)
    for what, kind, title_key, tab, field, first, second, floating, _ in CASES:
        one_dialog(program, t, artefacts, what, kind, title_key, tab, field, first, second, floating)
    P.check(program.quit() == 0, "the second run did not end cleanly")

    root = ET.parse(os.path.join(os.path.dirname(rp.preferences_file(home)), "Libraries.xml")).getroot()
    songs = [e for e in root.iter("Item") if e.get("Path") == song]
    programs = [e for e in root.iter("Item") if e.get("Type") in ("Effect", "EffectEx")]
    for what, kind, _, _, _, first, second, _, attribute in CASES:
        if kind == "info":
            kept = [e.get(attribute) for e in songs]
        else:
            kept = [e.get(attribute) for e in programs if e.get(attribute) == first + second]
        print("%s: %r" % (what, kept))
        P.check(kept == [first + second], "%s keeps %r, not %r" % (what, kept, first + second))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else "bare")
    sys.exit(P.finish())
