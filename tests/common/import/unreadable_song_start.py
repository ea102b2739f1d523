#!/usr/bin/python3
"""A last song whose file became a FIFO neither holds the start nor goes unsaid, in the running program.

Usage: unreadable_song_start.py <Plektra> <artefact folder>

A first run writes the settings and the library. The second run adds a 20 s WAV made by sox through
File > Add to Library (Ctrl+O, the path typed into the file chooser), double clicks it in All Music
so that it plays, and quits with Ctrl+Q: the autoload then names it. The song's file is replaced by a
FIFO that nobody writes to. The third run must reach its main window within the start's deadline
(before, opening the FIFO waited for a writer under the splash screen, and every later start the
same), and show the alert that the last song could not be loaded, naming the file; Return closes it.
A double click on the song in All Music then says that the audio file cannot be read (not that it
is not found, with the offer to search for it); Return closes that too and Ctrl+Q ends the run. A fourth run starts without the alert: nothing names the song now.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "panes"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
ALERT_TITLE = "The last song could not be loaded."
CANNOT_BE_READ = "The audio file cannot be read."
NULL_ID = "00000000000000000000000000000000"


windows = rp.other_windows


def add_to_library(program, path):
    """File > Add to Library with its shortcut; the path typed into the chooser's file box."""
    program.xdo("windowfocus", "--sync", program.window)
    program.keys("ctrl+o", wait=0.5)
    dialog = rp.wait_until(lambda: [w for w, _ in windows(program)])
    if not P.check(dialog, "Ctrl+O opened no file chooser"):
        return False
    x, y, w, h = program.geometry(dialog[0])
    # The file box runs along the chooser's foot, above its Open and Cancel buttons.
    program.xdo("mousemove", "--sync", str(x + w // 2), str(y + h - 62), "click", "1")
    time.sleep(0.4)
    program.type(path)
    program.keys("Return", wait=0.8)  # the chooser goes to the file's folder and names the file
    program.keys("Return", wait=1.0)  # and opens it
    return P.check(rp.wait_until(lambda: not windows(program)), "the file chooser stayed open")


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("unreadable_song_") as (home, display):
        song = os.path.join(home, "last song.wav")
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", song, "synth", "20", "sine", "440", "vol", "-12dB"],
                       check=True)
        rp.first_run(app, home, display, P)

        second = rp.Program(app, home, display.name)
        if not P.check(second.window != "", "the second run opened no window"):
            return
        time.sleep(1.0)
        if not add_to_library(second, song):
            second.process.kill()
            return
        second.shot(os.path.join(artefacts, "added.png"))
        # All Music shows the new song as its first row, under the transport strip.
        top = rp.transport_top(second)
        ox, oy = second.origin
        second.xdo("mousemove", "--sync", str(ox + 424), str(oy + top + 98), "click", "--repeat", "2", "--delay", "80", "1")
        time.sleep(2.0)
        second.shot(os.path.join(artefacts, "loaded.png"))
        P.check(second.quit() == 0, "the second run did not end cleanly")
        song_id = rp.preference(home, "//Autoload/@SongID")
        if not P.check(song_id not in ("", NULL_ID), "the autoload names no song after the second run"):
            return

        os.remove(song)
        os.mkfifo(song)
        started = time.monotonic()
        third = rp.Program(app, home, display.name)
        waited = time.monotonic() - started
        if not P.check(third.started and third.window != "",
                       "no main window after %.0f s: the FIFO held the start" % waited):
            third.process.kill()
            third.process.wait()
            return
        print("main window after %.1f s" % waited)
        alert = rp.wait_until(lambda: [w for w, name in windows(third) if name == ALERT_TITLE])
        shown = third.shot(os.path.join(artefacts, "alert.png"))
        if P.check(alert, "no alert says the last song could not be loaded: %s" % windows(third)):
            box = third.geometry(alert[0])
            third.xdo("windowfocus", "--sync", alert[0])
            third.keys("Return", wait=0.5)
            P.check(rp.wait_until(lambda: not [w for w, name in windows(third) if name == ALERT_TITLE]),
                    "Return did not close the alert")
            closed = third.shot(os.path.join(artefacts, "alert_closed.png"))
            P.check(rp.changed_box(shown, closed, (box[0], box[1], box[0] + box[2], box[1] + box[3])) is not None,
                    "the alert drew nothing of its own")
        # Picking the song in the library says that its file cannot be read; it never offers to
        # search for a file that is there.
        top = rp.transport_top(third)
        ox, oy = third.origin
        third.xdo("mousemove", "--sync", str(ox + 424), str(oy + top + 98), "click", "--repeat", "2", "--delay", "80", "1")
        said = rp.wait_until(lambda: [(w, name) for w, name in windows(third) if name])
        third.shot(os.path.join(artefacts, "picked.png"))
        P.check([name for _, name in said] == [CANNOT_BE_READ],
                "picking the song showed %s, not %r" % ([name for _, name in said], CANNOT_BE_READ))
        for w, _ in said:
            third.xdo("windowfocus", "--sync", w)
            third.keys("Return", wait=0.5)
        P.check(rp.wait_until(lambda: not [w for w, name in windows(third) if name]), "the library's alert stayed open")
        P.check(third.alive(), "the program ended after its start")
        P.check(third.quit() == 0, "the third run did not end cleanly")

        fourth = rp.Program(app, home, display.name)
        P.check(fourth.started and fourth.window != "", "the fourth run opened no main window")
        time.sleep(2.0)
        P.check(not [w for w, name in windows(fourth) if name == ALERT_TITLE], "the fourth run said it again")
        P.check(fourth.quit() == 0, "the fourth run did not end cleanly")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
