#!/usr/bin/python3
"""A last song whose FLAC audio is followed by 1 GB of zeros starts and plays its audio, in the running program.

Usage: junk_after_flac_start.py <Plektra> <artefact folder>   (plekdrvd is the one beside Plektra)

A first run writes the settings and the library. The second run adds a 20 s FLAC made by sox through
File > Add to Library (Ctrl+O, the path typed into the file chooser), double clicks it in All Music
so that it plays, and quits with Ctrl+Q: the autoload then names it. The file is then made again as
2 s of a 440 Hz tone in FLAC followed by 1 GB of zeros (a sparse file). Before, the third start
ended inside the decoder a few seconds after its window came up, and every later start the same.
The third run, whose sound goes through a plekdrvd of the test's own with a file port, must come
up, say nothing of the song (no alert), stay up, and play the song when Play is clicked: its output
holds about 2 s of the 440 Hz tone, and its start log says no run ended on the song.
"""
import os
import subprocess
import sys

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import running_plektra as rp  # noqa: E402
import song_end as se  # noqa: E402
from file_port import heard_tone, read_output, seconds_written, silence_file, sound_path_faults  # noqa: E402
from running_plektra import PLAY, display_box, name_last_song  # noqa: E402

P = rp.Problems()
SECONDS = 2.0
HZ = 440.0
# How long the run must stay up once its window is there: it ended 2 to 5 s after the start.
STAYS_UP = 8.0
WINDOW = 0.01  # seconds: the windows in which the tone is looked for


def sounding_seconds(samples):
    """How much of the output holds the tone: its 10 ms windows whose peak is the tone's, in seconds."""
    n = int(WINDOW * 44100)
    windows = samples[:len(samples) // n * n].reshape(-1, n)
    return float((numpy.abs(windows).max(axis=1) > 0.1).sum()) * WINDOW


def flac(path, seconds):
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", str(seconds), "sine", str(HZ), "vol", "-12dB"],
                   check=True)


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    plekdrvd = os.path.join(os.path.dirname(os.path.abspath(app)), "plekdrvd")
    with rp.session("junk_after_flac_") as (home, display):
        # The program's own daemon of the first runs stays a while after them: it serves elsewhere.
        own_daemon = {"PLEKTRA_DEVICE_SOCKET": os.path.join(home, "first.sock")}
        song = os.path.join(home, "junk after audio.flac")
        flac(song, 20)
        rp.first_run(app, home, display, P, own_daemon)
        second = rp.Program(app, home, display.name, extra_env=own_daemon)
        if not P.check(second.window != "", "the second run opened no window"):
            return
        if name_last_song(second, home, song, art, P) is None:
            return

        os.remove(song)
        flac(song, SECONDS)
        with open(song, "r+b") as f:
            f.truncate(os.path.getsize(song) + (1 << 30))

        def third_start():
            """The third run, Play, and what its output holds; the daemon's own losses with it: a
            daemon that dropped a period on a machine too busy for its clock says nothing of the
            program's sound, and the start is made again (song_end.played_until_sure)."""
            quiet, output = os.path.join(home, "silence.wav"), art("output.wav")
            silence_file(quiet, 120)
            daemon = rp.FilePortDaemon(plekdrvd, os.path.join(home, "plekdrv.sock"), quiet, output, art("plekdrvd.log"))
            try:
                if not P.check(daemon.began is not None, "plekdrvd did not serve: %s" % daemon.said()):
                    return {"faults": {}}
                printed = art("third_run.txt")
                with open(printed, "w") as out:
                    third = rp.Program(app, home, display.name, args=(), output=out)
                if not P.check(third.started and third.window != "", "the third run opened no main window (status %s)"
                               % third.process.poll()):
                    third.process.kill()
                    third.process.wait()
                    return {"faults": {}}
                ended = rp.wait_until(lambda: third.process.poll() is not None, STAYS_UP)
                third.shot(art("third_run.png"))
                if not P.check(not ended, "the third run ended %s s after its window came up, status %s"
                               % (STAYS_UP, third.process.poll())):
                    with open(printed, errors="replace") as f:
                        print(f.read()[-2000:])
                    return {"faults": {}}
                P.check(rp.other_windows(third) == [], "the third run shows %s" % rp.other_windows(third))
                top = rp.transport_top(third)
                before = third.shot(art("before_play.png"))
                third.click(PLAY[0], top + PLAY[1])
                P.check(third.wait_for_change(before, display_box(third, top), art("playing.png")) is not None,
                        "the display did not change on Play")
                # The song plays out (and the list, which holds nothing after it, stops) on the daemon's
                # time line: on a loaded machine its clock stalls, and a wait by the wall clock quit the
                # run while the song was still to be heard.
                playing = seconds_written(output)
                past = rp.wait_until(lambda: third.process.poll() is not None or seconds_written(output) >= playing + SECONDS + 1.0)
                P.check(third.process.poll() is None, "the run ended while it played")
                P.check(past, "plekdrvd's output did not run %.0f s past Play: %.2f s of sound written" % (SECONDS + 1.0, seconds_written(output)))
                P.check(third.quit() == 0, "the third run did not end cleanly")
            finally:
                daemon.stop()
            if not P.check(os.path.exists(output), "plekdrvd wrote no output"):
                return {"faults": {}}
            P.check("does not load it again" not in rp.startup_log(home),
                    "a start says a run ended on the song")
            samples = read_output(output)
            length, hz = heard_tone(samples)
            sounding = sounding_seconds(samples)
            print("the output holds %.3f s of sound (%.3f s of it the tone), strongest at %s Hz" % (length, sounding, hz))
            # All of the song, to its last 10 ms: a read-ahead that falls behind may pause the sound (the
            # stretch from first to last sound then grows by the pause) but loses none of it.
            P.check(sounding >= SECONDS - WINDOW * 1.5, "the output holds %.3f s of the tone, not the song's %.1f s" % (sounding, SECONDS))
            P.check(SECONDS - 0.005 <= length <= SECONDS + 1.0, "the output's sound lasts %.3f s, not the song's %.1f s" % (length, SECONDS))
            P.check(hz is not None and abs(hz - HZ) < 5.0, "the output's tone is %s Hz, not the song's %.0f Hz" % (hz, HZ))
            try:
                with open(art("plekdrvd.log")) as f:
                    return {"faults": sound_path_faults(f.read())}
            except OSError:
                return {"faults": {}}

        se.played_until_sure(P, "third start", third_start)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
