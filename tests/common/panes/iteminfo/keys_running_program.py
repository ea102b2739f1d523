#!/usr/bin/python3
"""The text fields' one key rule in the running program, on an X server of its own: a printable key
with Ctrl or Alt is a command, never a letter, and goes where it would go from the field's window.

Usage: keys_running_program.py <Plektra> <strings folder> <artefact folder>

A first run from an empty settings folder only quits. The second adds a song with File > Add to
Library (Ctrl+O), opens its Item Information (Ctrl+I), then the effect header's Save As. In each
field of FIELDS the keys go through the X server: Ctrl+A (the field's own command: its text
selected), the first half of a word, Alt+1 (a command nothing answers), the second half, Ctrl+,
(the Preferences window comes up) and Ctrl+, again (it goes): from the field's window, or, over a
dialog, from the Preferences window, which is modal in front of the dialog and has its keys. The
metronome's tempo field, a label edited in place in the main window, gets the same keys once a click
has opened its editor; the Preferences window its Ctrl+, brings up takes the focus, and the field's
edit ends, as on any loss of the focus. OK and Save close the dialogs; Ctrl+Q quits.

Checked: each Ctrl+, brought the Preferences window up and the second took it away, and after the
quit the library file holds each field's word whole, with no "1" and no "," typed into it (the song's
Description, Comment and Name; the saved program's Name and Description), and the settings file the
tempo of the two digits typed (95, where a "1" typed between them gives 915).
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
from song_in_library import second_run_with_song  # noqa: E402

P = rp.Problems()

# Places in the Item Information window (544 x 575, the same for Save As), in its own coordinates.
INFO_TAB, DESCRIPTION_TAB = (222, 28), (318, 28)
NAME, COMMENT, DESCRIPTION = (271, 134), (271, 410), (270, 250)
OK = (471, 549)
# The effect header's Save As and the metronome's tempo field, in main-pane coordinates.
SAVE_AS = (145 + 445 + 33, 2 + 32 + 9)
TEMPO = (45, 325)
# The right part of the tempo field, in main-pane coordinates: its editor fills it white, the tempo's
# own text ("95.00") does not reach it.
TEMPO_EDITOR_GROUND = (TEMPO[0] + 8, TEMPO[1] - 3, TEMPO[0] + 22, TEMPO[1] + 3)

# What each field is, where it is, the word typed into it in two halves and where the word is kept.
FIELDS = [
    ("Item Information, Description (many lines)", "info", DESCRIPTION_TAB, DESCRIPTION, "Dusk", "light", "Description"),
    ("Item Information, Comment (many lines)", "info", INFO_TAB, COMMENT, "Moon", "rise", "Comment"),
    ("Item Information, Name (one line)", "info", INFO_TAB, NAME, "Quartz", "Etude", "Name"),
    ("Save As, Description (many lines)", "save_as", DESCRIPTION_TAB, DESCRIPTION, "Sun", "down", "Description"),
    ("Save As, Name (one line)", "save_as", INFO_TAB, NAME, "Fret", "board", "Name"),
]
TEMPO_HALVES = ("9", "5")


def by_the_rule(program, window, first, second, prefs_title, what, when_up=None, again_in_front=False):
    """The keys of the rule into the field that has the focus in `window`: Ctrl+A, the first half,
    Alt+1, the second half, then Ctrl+, twice, the second once the Preferences window has come (and
    `when_up`, given its id, has looked at what it brought about) and again from `window`, or from
    the Preferences window when it came in front of `window` (a modal dialog's) with its keys."""
    P.check(program.press(*(["ctrl+a"] + list(first) + ["alt+1"] + list(second)), window=window, delay=60),
            "%s: its window never took the focus" % what)
    before = program.windows()
    program.press("ctrl+comma", window=window)
    prefs = rp.new_window_titled(program, before, prefs_title)
    if not P.check(prefs, "%s: Ctrl+, brought up no Preferences window" % what):
        return
    if when_up is not None:
        when_up(prefs)
    P.check(program.press("ctrl+comma", window=prefs if again_in_front else window),
            "%s: the window for the second Ctrl+, never took the focus" % what)
    P.check(rp.wait_until(lambda: prefs not in program.windows()), "%s: Ctrl+, again left the Preferences window open" % what)


def fill_dialog(program, dialog, kind, prefs_title, artefacts):
    x, y = program.geometry(dialog)[:2]
    at = lambda point: (x + point[0], y + point[1])  # noqa: E731
    for what, window, tab, field, first, second, _ in FIELDS:
        if window != kind:
            continue
        program.click_at(*at(tab))
        program.settled_shot(os.path.join(artefacts, "tab.png"), program.box(dialog))
        program.click_at(*at(field))
        by_the_rule(program, dialog, first, second, prefs_title, what, again_in_front=True)
    program.settled_shot(os.path.join(artefacts, kind + ".png"), program.box(dialog))
    program.click_at(*at(OK))
    P.check(rp.wait_until(lambda: dialog not in program.windows()), "%s: OK left the window open" % kind)


def tempo_editor_white(program, shot):
    """The share of the tempo field's right part (TEMPO_EDITOR_GROUND) that the screenshot shows
    white: the ground of the field's editor while it is open."""
    left, top = program.on_screen(*TEMPO_EDITOR_GROUND[:2])
    right, bottom = program.on_screen(*TEMPO_EDITOR_GROUND[2:])
    points = [(x, y) for x in range(left, right) for y in range(top, bottom)]
    return sum(1 for p in points if min(shot.getpixel(p)) > 230) / len(points)


def tempo_edit_ended(program, artefacts):
    """What Ctrl+, typed in the tempo field brings about, once the Preferences window is up: that
    window has the focus, and the field's editor has closed, the typed tempo taken, as on any loss
    of the focus. While the field's edit held the main window, the focus went back to it at once
    (and a window manager raised it over the Preferences window), and the edit stayed open or not
    by the order in which a busy program read the two windows' notices."""
    def check(prefs):
        P.check(rp.wait_until(lambda: program.window_with_focus() == prefs),
                "the metronome's tempo field: the Preferences window that Ctrl+, brought up never had the focus (%r had it)"
                % program.window_with_focus())
        path = os.path.join(artefacts, "tempo_preferences.png")
        P.check(rp.wait_until(lambda: tempo_editor_white(program, program.shot(path)) < 0.1),
                "the metronome's tempo field: its editor stayed open while the Preferences window was up")
    return check


def library(home):
    return ET.parse(os.path.join(os.path.dirname(rp.preferences_file(home)), "Libraries.xml")).getroot()


def main(app, strings, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    t = rp.texts(strings)
    prefs_title = t["Preferences_Window_Title"]
    with rp.session("keys_rule_") as (home, display):
        program, song = second_run_with_song(app, home, display, artefacts, P)
        if program is None:
            return

        # The song's Item Information.
        program.select_song()
        before = program.windows()
        program.press("ctrl+i")
        info = rp.new_window_titled(program, before, t["DialogWindowTitle_GetInfo"])
        if P.check(info, "Ctrl+I on the song brought up no Item Information window"):
            fill_dialog(program, info, "info", prefs_title, artefacts)

        # Save As of the program in the effect header.
        before = program.windows()
        program.click(*SAVE_AS)
        save_as = rp.new_window_titled(program, before, t["DialogWindowTitle_SavingAsNewGuitarProgram"])
        if P.check(save_as, "Save As brought up no window"):
            fill_dialog(program, save_as, "save_as", prefs_title, artefacts)

        # The tempo field: the label's editor in the main window, once a click has opened it (a busy
        # program opens it a while after the click, and keys before then meet the main window).
        editor_shot = os.path.join(artefacts, "tempo_editor.png")
        opened = program.click(*TEMPO, until=lambda: tempo_editor_white(program, program.shot(editor_shot)) > 0.9)
        if P.check(opened, "a click on the metronome's tempo field opened no editor"):
            by_the_rule(program, program.window, TEMPO_HALVES[0], TEMPO_HALVES[1], prefs_title, "the metronome's tempo field",
                        tempo_edit_ended(program, artefacts))
        program.settled_shot(os.path.join(artefacts, "tempo.png"), program.box())
        P.check(program.quit() == 0, "the second run did not end cleanly")

        root = library(home)
        songs = [e for e in root.iter("Item") if e.get("Path") == song]
        programs = [e for e in root.iter("Item") if e.get("Type") in ("Effect", "EffectEx") and e.get("Name") == "Fretboard"]
        P.check(len(songs) == 1, "the library holds %d entries of the song" % len(songs))
        P.check(len(programs) == 1, "the library holds %d programs saved as Fretboard" % len(programs))
        for what, window, _, _, first, second, attribute in FIELDS:
            items = songs if window == "info" else programs
            got = items[0].get(attribute) if items else None
            print("%s: %r" % (what, got))
            P.check(got == first + second, "%s keeps %r, not %r: a key with Ctrl or Alt was typed" % (what, got, first + second))
        tempo = rp.preference(home, "//Metronome/Settings/@Param1")
        print("the tempo field: %r" % tempo)
        P.check(re.fullmatch(r"95(\.0*)?", tempo or "") is not None, "the tempo is %r, not 95" % tempo)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
    sys.exit(P.finish())
