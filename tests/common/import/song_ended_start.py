#!/usr/bin/python3
"""A start that ended while it opened its last song does not open that song again, in the running program.

Usage: song_ended_start.py <Plektra> <artefact folder>

A first run writes the settings and the library. The second run adds a 20 s song made by sox
through File > Add to Library (Ctrl+O, the path typed into the file chooser), double clicks it in
All Music so that it plays, and quits with Ctrl+Q: the autoload then names it, and no note of a
song being opened is left. The song's file is then made 2 s long (its decoder's read-ahead never
fills, so the program keeps naming it in its note for a few seconds after the start opened it).
The third run is killed (SIGKILL) as soon as the note it writes before the open names the song:
it ended while it opened that song, as a reader that aborts on a damaged file ends it. The fourth
run must come up with an alert that names the file (read off the screen with tesseract) and says
it was not loaded; it says so on its output and in the start log as well. After Return and Ctrl+Q
the autoload names no song, the song is still in the library, and the note is gone. A fifth run
starts without the alert.
"""
import os
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import running_plektra as rp  # noqa: E402
from read_text import compact, window_text  # noqa: E402

P = rp.Problems()
ALERT_TITLE = "The last song was not loaded."
SONG_NAME = "ended song.wav"


def note_names(home, song):
    """Whether the program's note of the song being opened names `song`."""
    try:
        with open(os.path.join(rp.data_folder(home), "SongBeingOpened.xml"), errors="replace") as f:
            return os.path.basename(song) in f.read()
    except OSError:
        return False


def tone(path, seconds):
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", str(seconds), "sine", "440", "vol", "-12dB"],
                   check=True)


def in_library(home, song):
    """How many songs of the library file name `song`'s file, read with xmllint."""
    return rp.xpath(os.path.join(rp.data_folder(home), "Libraries.xml"), "count(//Item[@Type='Music'][@Path='%s'])" % song)


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    with rp.session("song_ended_") as (home, display):
        song = os.path.join(home, SONG_NAME)
        tone(song, 20)
        second, _ = rp.second_run(app, home, display, P)
        if second is None:
            return
        if rp.name_last_song(second, home, song, art, P) is None:
            return
        P.check(not os.path.exists(os.path.join(rp.data_folder(home), "SongBeingOpened.xml")),
                "a clean quit left the note of a song being opened")

        tone(song, 2)
        # The third run is killed the moment its note names the song: it is opening it or playing
        # its first blocks.
        env = dict(os.environ, DISPLAY=display.name, PLEKTRA_HOME=home, PLEKTRA_DEVICE_SOCKET=os.path.join(home, "plekdrv.sock"),
                   GSETTINGS_BACKEND="memory")
        env.pop("XDG_CURRENT_DESKTOP", None)
        third = subprocess.Popen([app, "--sound=null"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        noted = rp.wait_until(lambda: note_names(home, song) or third.poll() is not None, 2 * rp.WAIT_SECONDS,
                              step=0.01) and third.poll() is None
        if noted:
            third.send_signal(signal.SIGKILL)
        else:
            third.kill()
        third.wait()
        if not P.check(noted, "the third run wrote no note naming the song before it ended (status %s)" % third.returncode):
            return
        print("the third run was killed while its note named the song")

        printed = art("fourth_run.txt")
        with open(printed, "w") as output:
            fourth = rp.Program(app, home, display.name, output=output)
        if not P.check(fourth.started and fourth.window != "", "the fourth run opened no main window"):
            fourth.process.kill()
            fourth.process.wait()
            return
        alert = rp.wait_until(lambda: [w for w, name in rp.other_windows(fourth) if name == ALERT_TITLE])
        if P.check(alert, "no alert says the last song was not loaded: %s" % rp.other_windows(fourth)):
            readings = [None]

            def settled():
                text = window_text(fourth, alert[0], art("alert.png"))
                agreed = text == readings[0] and compact(SONG_NAME) in compact(text)
                readings[0] = text
                return agreed

            rp.wait_until(settled, step=0.5)
            said = readings[0] or ""
            print("the alert says: %s" % said)
            P.check(compact(SONG_NAME) in compact(said), "the alert does not name %r: %s" % (SONG_NAME, said))
            P.check(compact("was not loaded") in compact(said), "the alert does not say the song was not loaded: %s" % said)
            fourth.keys("Return", window=alert[0])
            P.check(rp.wait_until(lambda: rp.alert_window(fourth) is None), "Return did not close the alert")
        with open(printed, errors="replace") as f:
            P.check([line for line in f if line.startswith("Plektra: ") and song in line and "not loaded" in line],
                    "the fourth run's output does not name the song it left out")
        log = rp.startup_log(home).splitlines()
        P.check([line for line in log if song in line and "does not load it again" in line],
                "the start log does not say which song the last run ended on")
        P.check(fourth.alive(), "the fourth run ended after its start")
        P.check(fourth.quit() == 0, "the fourth run did not end cleanly")
        P.check(rp.preference(home, "//Autoload/@SongID") in ("", rp.NULL_ID),
                "the autoload still names song %s after the fourth run" % rp.preference(home, "//Autoload/@SongID"))
        P.check(in_library(home, song) == "1", "the library holds the song %s times, not once" % in_library(home, song))
        P.check(not os.path.exists(os.path.join(rp.data_folder(home), "SongBeingOpened.xml")), "the note outlived the fourth run")

        fifth = rp.Program(app, home, display.name)
        P.check(fifth.started and fifth.window != "", "the fifth run opened no main window")
        P.check(not rp.wait_until(lambda: [w for w, name in rp.other_windows(fifth) if name == ALERT_TITLE], 5),
                "the fifth run said it again")
        P.check(fifth.quit() == 0, "the fifth run did not end cleanly")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
