#!/usr/bin/python3
"""A song whose file moved, found again through the chooser the library offers, in the running program.

Usage: moved_song_running_program.py <Plektra> <artefact folder>

The user's home folder holds a music folder and, beside it, the song's file under its new name. A
first run writes the settings and the library; All Music then gets the song with the path it had
before it moved. The second run double clicks the song in All Music, answers Yes to the question
whether to search for the file, and types the file's new name into the chooser's file box with
Return: the chooser opens in the home folder, so the name is the file's there, and it closes. Ctrl+Q
ends the run. Checked: the saved library (read with lxml) holds the song with the file's new path.
"""
import os
import subprocess
import sys

from lxml import etree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
ALL_MUSIC = "3f0a9d5e7c2b4e61a8d4b0c7e915f2a3"
SONG_ID = "5e000000000000000000000000000002"
NOT_FOUND = "The audio file is not found."
CHOOSER = "Please select the audio file you want to play..."


def libraries(home):
    return os.path.join(os.path.dirname(rp.preferences_file(home)), "Libraries.xml")


windows = rp.other_windows


def named(program, name):
    return [w for w, n in windows(program) if n == name]


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("moved_song_") as (home, display):
        # The home folder the toolkit's chooser knows, with the user's own music folder in it.
        env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")}
        os.makedirs(os.path.join(home, "Music"))
        found = os.path.join(home, "found again.wav")
        # Long enough to be still playing when a busy machine has drawn the display: a song that
        # ends clears it.
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", found, "synth", "40", "sine", "440", "vol", "-12dB"],
                       check=True)
        rp.first_run(app, home, display, P, env)
        tree = etree.parse(libraries(home))
        all_music = tree.getroot().find(".//Library[@ID='%s']" % ALL_MUSIC)
        if not P.check(all_music is not None, "the library has no All Music"):
            return
        etree.SubElement(all_music, "Item", Type="Music", ID=SONG_ID, OriginalID=SONG_ID, Name="Moved Song", Artist="Tester",
                         Path=os.path.join(home, "old place", "song.wav"), Time="40.000", Order="0")
        tree.write(libraries(home), xml_declaration=True, encoding="UTF-8")

        program = rp.Program(app, home, display.name, env)
        if not P.check(program.started and program.window != "", "the second run opened no window"):
            return
        # All Music, the library tree's second row, reached with the keys from a click into the tree;
        # it shows the song as its first row, under the transport strip.
        top = rp.transport_top(program)
        empty = program.settled_shot(os.path.join(artefacts, "moved_start.png"), program.box())
        program.click(230, top + 160, focus=True)
        program.keys("Home", "Down")
        # All Music holds the one song; the list the click into the tree shows before the keys have
        # come (All Guitar Programs) has more rows.
        listed = rp.row_listed(program, top, os.path.join(artefacts, "moved_all_music.png"), before=empty, alone=True)
        if not P.check(listed is not None, "All Music listed no song"):
            program.quit()
            return
        rp.open_row(program, top)
        question = rp.wait_until(lambda: named(program, NOT_FOUND))
        program.shot(os.path.join(artefacts, "moved_question.png"))
        if not P.check(question, "picking the moved song asked nothing: %s" % windows(program)):
            program.quit()
            return
        program.keys("Return", window=question[0])  # Yes
        chooser = rp.wait_until(lambda: named(program, CHOOSER))
        if not P.check(chooser, "Yes opened no chooser: %s" % windows(program)):
            program.quit()
            return
        asking = program.settled_shot(os.path.join(artefacts, "moved_chooser.png"), program.box(chooser[0]))
        x, y, w, h = program.geometry(chooser[0])
        # The file box runs along the chooser's foot, above its Open and Cancel buttons.
        program.click_at(x + w // 2, y + h - 62, focus=chooser[0])
        program.type("found again.wav", window=chooser[0])
        program.keys("Return", window=chooser[0])
        closed = rp.wait_until(lambda: not named(program, CHOOSER))
        if not P.check(closed, "the file's name in the home folder did not open it: the chooser stayed"):
            program.shot(os.path.join(artefacts, "moved_chooser_stayed.png"))
            program.keys("Escape", window=chooser[0])
        else:
            # The song found plays: the display above the table shows it, once the main window has
            # drawn itself again where the chooser stood. A playing song's time moves, so the
            # display is read as it is, not once it stands still.
            shown = rp.display_text_box(program, top)

            def playing():
                shot = program.shot(os.path.join(artefacts, "moved_found.png"))
                return all(rp.changed_box(before, shot, shown) for before in (listed, asking))

            P.check(rp.wait_until(playing), "the display did not show the song found again")
        P.check(program.quit() == 0, "the second run did not end cleanly")

        song = etree.parse(libraries(home)).getroot().find(".//Item[@ID='%s']" % SONG_ID)
        path = song.get("Path") if song is not None else None
        P.check(path == found, "the saved song's path is %r, not the found file's" % path)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
