#!/usr/bin/python3
"""The transport strip in the running program, driven with real input on an X server of its own.

Usage: running_program.py <Plektra> <artefact folder>

A first run writes the settings and the library; a 65.5 s WAV made by sox is then added to All Music
as the library browser would add it. The second run selects All Music in the library tree and the
song in its list, and presses Play: the Play button turns to its pause face, the display's time
labels and bar move while the song plays, and after Ctrl+Q the autoload names the song as the one
that was playing.
"""
import os
import shutil
import subprocess
import sys

from lxml import etree
from PIL import ImageChops

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
ALL_MUSIC = "3f0a9d5e7c2b4e61a8d4b0c7e915f2a3"
SONG_ID = "5eed0000000000000000000000000065"


def changed(a, b, box):
    return ImageChops.difference(a.crop(box), b.crop(box)).convert("L").point(lambda v: 255 if v > 24 else 0).getbbox()


def add_song(library, path, seconds):
    tree = etree.parse(library)
    all_music = tree.getroot().find(".//Library[@ID='%s']" % ALL_MUSIC)
    item = etree.SubElement(all_music, "Item", Type="Music", ID=SONG_ID, OriginalID=SONG_ID, Name="Sixty Five",
                            Artist="Test Tone", Time="%.3f" % seconds, Path=path, Order="0",
                            DateAdded="2026/01/01 00:00:00")
    item.tail = "\n"
    tree.write(library, xml_declaration=True, encoding="UTF-8")


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("player_run_") as (home, display):
        song = os.path.join(home, "sixty_five.wav")
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", song, "synth", "65.5", "sine", "440",
                        "vol", "-12dB"], check=True)
        seconds = float(subprocess.run(["soxi", "-D", song], stdout=subprocess.PIPE, text=True, check=True).stdout)

        rp.first_run(app, home, display, P)
        library = os.path.join(os.path.dirname(rp.preferences_file(home)), "Libraries.xml")
        if not P.check(os.path.exists(library), "the first run wrote no library"):
            return
        add_song(library, song, seconds)

        program = rp.Program(app, home, display.name)
        if not P.check(program.window != "", "the program opened no window"):
            return
        top = rp.transport_top(program)
        ox, oy = program.origin
        play = (ox + 145 + 50, oy + top + 18, ox + 145 + 87, oy + top + 52)
        shown = (ox + 145 + 173, oy + top + 6, ox + 145 + 551, oy + top + 60)
        row = (ox + 300, oy + top + 98 - 5, ox + 700, oy + top + 98 + 5)
        # The library browser under the strip: "All Music" is the tree's second row, the song the
        # list's first; Play is the strip's second button. A slow program still lists the guitar
        # programs a while after the click, and a click on the first row then selects a program, so
        # the song is clicked once All Music lists it and nothing under it.
        empty, all_music = rp.show_all_music(program, top, os.path.join(artefacts, "player_run_start.png"))
        if not P.check(all_music, "a click on All Music did not select it in the tree"):
            return
        listed = rp.row_listed(program, top, os.path.join(artefacts, "player_run_listed.png"), before=empty, alone=True)
        if not P.check(listed is not None, "All Music listed no song"):
            return
        program.click(424, top + 98)
        P.check(program.wait_for_change(listed, row, os.path.join(artefacts, "player_run_selected.png")) is not None,
                "a click on the song's row did not select it")
        # The strip as the selection left it, to tell Play's changes from.
        before = program.settled_shot(os.path.join(artefacts, "player_run_selected.png"), (play[0], shown[1], shown[2], play[3]))
        program.click(145 + 50 + 18, top + 18 + 17)
        shots = [None]

        def started():
            shots[0] = program.shot(os.path.join(artefacts, "player_run_playing.png"))
            return changed(before, shots[0], play) is not None and changed(before, shots[0], shown) is not None

        rp.wait_until(started)
        playing = shots[0]
        P.check(changed(before, playing, play) is not None, "the Play button kept its face")
        P.check(changed(before, playing, shown) is not None, "the display did not change when the song started")
        later_path = os.path.join(artefacts, "player_run_playing_later.png")
        P.check(rp.wait_until(lambda: changed(playing, program.shot(later_path), shown) is not None),
                "the display stood still while the song played")
        P.check(program.alive(), "the program ended while playing")
        P.check(program.quit() == 0, "the program did not end cleanly")
        shutil.copy(rp.preferences_file(home), os.path.join(artefacts, "player_run_Preferences.xml"))
        P.check(rp.preference(home, "//Autoload/@SongID") == SONG_ID,
                "the autoload names song %r, expected the one played" % rp.preference(home, "//Autoload/@SongID"))
        # Picked with a single click, the song plays from the list it showed in, so that the next
        # start loads it again: one that did not would store no song at its quit.
        P.check(rp.preference(home, "//Autoload/@SongSourceListID").replace("-", "") == ALL_MUSIC,
                "the autoload names the source list %r, expected All Music"
                % rp.preference(home, "//Autoload/@SongSourceListID"))
        again = rp.Program(app, home, display.name)
        if P.check(again.window != "", "the third run opened no window"):
            again.shot(os.path.join(artefacts, "player_run_reloaded.png"))
            P.check(again.quit() == 0, "the third run did not end cleanly")
            P.check(rp.preference(home, "//Autoload/@SongID") == SONG_ID,
                    "the start after the song's run did not load it again (autoload %r)"
                    % rp.preference(home, "//Autoload/@SongID"))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
