#!/usr/bin/python3
"""Each song keeps its own pitch in the running program, and the pitch knob shows it at once.

Usage: pitch_running_program.py <Plektra> <artefact folder>

A first run writes the settings (each song its own pitch, the preferences' default) and the
library; two WAV files made by sox are then added to All Music as the library browser would add
them. The second run selects All Music and picks song A in its list (a double click, which plays it), and a drag up the transport
strip's pitch knob raises its pitch: the knob turns. Picking song B must show B's own pitch on the
knob (its unturned face) without anything else happening, and picking A again A's raised pitch.
After Ctrl+Q the library file holds A's pitch factor (above 1) and none other than 1 for B; a third
start, which loads A again, shows A's pitch on the knob.
"""
import os
import shutil
import subprocess
import sys

from lxml import etree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
ALL_MUSIC = "3f0a9d5e7c2b4e61a8d4b0c7e915f2a3"
SONGS = (("5eed00000000000000000000000000a1", "Song A", 440), ("5eed00000000000000000000000000b2", "Song B", 660))
# The list's rows, from the transport strip's top.
ROW_Y = (98, 114)


def add_songs(library, folder):
    tree = etree.parse(library)
    all_music = tree.getroot().find(".//Library[@ID='%s']" % ALL_MUSIC)
    for order, (song_id, name, hz) in enumerate(SONGS):
        path = os.path.join(folder, "%s.wav" % song_id)
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", "30", "sine", str(hz), "vol", "-12dB"],
                       check=True)
        item = etree.SubElement(all_music, "Item", Type="Music", ID=song_id, OriginalID=song_id, Name=name, Artist="Test Tone",
                                Time="30.000", Path=path, Order=str(order), DateAdded="2026/01/01 00:00:00")
        item.tail = "\n"
    tree.write(library, xml_declaration=True, encoding="UTF-8")


def knob_box(program, top):
    return rp.knob_box(program, top, rp.PITCH_KNOB)


def knob_shows(program, top, angle, path):
    """Waits until the pitch knob's pointer stands at `angle` (within 6 degrees); the last angle seen."""
    box = knob_box(program, top)
    seen = [None]

    def at():
        seen[0] = rp.knob_pointer_angle(program.shot(path), box)
        return seen[0] is not None and angle is not None and abs(seen[0] - angle) <= 6.0

    rp.wait_until(at)
    return seen[0]


def knob_turned(program, box, turned, path):
    """Waits until the knob's pointer stands where `turned` accepts; the last angle seen."""
    seen = [None]

    def at():
        seen[0] = rp.knob_pointer_angle(program.shot(path), box)
        return seen[0] is not None and turned(seen[0])

    rp.wait_until(at)
    return seen[0]


def pick(program, top, row):
    """A double click on the song's row in the list: the song loads and plays."""
    rp.open_row(program, top, ROW_Y[row])


def songs_listed(program, top, path, before):
    """A screenshot (kept at `path`) once the list shows a name in both songs' rows, changed from
    `before` in the first, and none in the row under them; None when it never did."""
    ox, oy = program.origin
    rows = [(ox + rp.ROW_NAME_X[0], oy + top + y - 5, ox + rp.ROW_NAME_X[1], oy + top + y + 5)
            for y in ROW_Y + (2 * ROW_Y[1] - ROW_Y[0],)]

    def listed():
        shot = program.shot(path)
        return shot if rp.name_shown(shot, rows[0]) and rp.name_shown(shot, rows[1]) and not rp.name_shown(shot, rows[2]) \
            and rp.changed_box(before, shot, rows[0]) is not None else None

    return rp.wait_until(listed)


def stored_pitch(library, song_id):
    found = etree.parse(library).getroot().xpath(".//Item[@ID='%s']/@PitchChange" % song_id)
    return float(found[0]) if found else None


def checks(app, artefacts, home, display):
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    rp.first_run(app, home, display, P)
    library = os.path.join(os.path.dirname(rp.preferences_file(home)), "Libraries.xml")
    if not P.check(os.path.exists(library), "the first run wrote no library"):
        return
    add_songs(library, home)

    program = rp.Program(app, home, display.name)
    if not P.check(program.window != "", "the program opened no window"):
        return
    top = rp.transport_top(program)
    before, all_music = rp.show_all_music(program, top, art("pitch_before_list.png"))
    if not P.check(all_music, "a click on All Music did not select it in the tree"):
        program.quit()
        return
    # A slow program fills the list a while after the click, and a double click before the row is
    # drawn falls on nothing; before it, the list of the tree's row selected at the start (the guitar
    # programs, many rows) can stand there, and a double click would load a program: All Music
    # lists the two songs and nothing under them.
    listed = songs_listed(program, top, art("pitch_list.png"), before)
    if not P.check(listed is not None, "All Music did not list the two songs alone"):
        program.quit()
        return
    pick(program, top, 0)
    # The knob shows its pointer with no song as well: the song has loaded once the display above
    # the list shows it.
    ox, oy = program.origin
    song_shown = rp.display_text_box(program, top)
    unturned = program.wait_for_change(listed, song_shown, art("pitch_song_a.png"))
    if not P.check(unturned is not None, "picking song A showed no song in the display"):
        program.quit()
        return
    box = knob_box(program, top)
    zero = rp.knob_pointer_angle(unturned, box)
    # A drag up the knob raises the pitch (1200 pixels cover its whole range).
    cx, cy = (box[0] + box[2]) // 2, (box[1] + box[3]) // 2
    program.drag_along([(cx, cy - 20 * step) for step in range(9)])
    program.move_to(box[0] - 60, cy)
    # A slow program draws the knob's pressed face and hint before it has taken the whole drag: the
    # pointer is watched until it has turned.
    raised = None
    if zero is not None:
        raised = knob_turned(program, box, lambda angle: angle > zero + 10.0, art("pitch_song_a_raised.png"))
    print("the knob's pointer: %s degrees unturned, %s raised" % (zero, raised))
    if not P.check(zero is not None and raised is not None and raised > zero + 10.0, "a drag up the pitch knob did not turn it"):
        program.quit()
        return
    pick(program, top, 1)
    shown = knob_shows(program, top, zero, art("pitch_song_b.png"))
    P.check(shown is not None and abs(shown - zero) <= 6.0, "picking song B shows the pitch knob at %s degrees, not B's own %s" % (shown, zero))
    pick(program, top, 0)
    shown = knob_shows(program, top, raised, art("pitch_song_a_again.png"))
    P.check(shown is not None and abs(shown - raised) <= 6.0, "picking song A again shows the pitch knob at %s degrees, not A's %s"
            % (shown, raised))
    P.check(program.quit() == 0, "the program did not end cleanly")
    shutil.copy(library, art("pitch_Libraries.xml"))
    a, b = stored_pitch(library, SONGS[0][0]), stored_pitch(library, SONGS[1][0])
    print("stored pitch factors: A %s, B %s" % (a, b))
    P.check(a is not None and a > 1.0, "song A's stored pitch is %s, not the raised one" % a)
    P.check(b is None or abs(b - 1.0) < 1e-9, "song B stored the pitch %s, which it never had" % b)

    again = rp.Program(app, home, display.name)
    if P.check(again.window != "", "the third run opened no window"):
        shown = knob_shows(again, rp.transport_top(again), raised, art("pitch_third_start.png"))
        P.check(shown is not None and abs(shown - raised) <= 6.0, "the third start, on song A, shows the pitch knob at %s degrees, not A's %s"
                % (shown, raised))
        P.check(again.quit() == 0, "the third run did not end cleanly")



def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("pitch_run_") as (home, display):
        # The session removes the home once the daemon serving in it has ended.
        checks(app, artefacts, home, display)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
