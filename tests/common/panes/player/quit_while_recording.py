#!/usr/bin/python3
"""Quitting while a take records files the take, in the running program.

Usage: quit_while_recording.py <Plektra> <artefact folder>   (plekdrvd is the one beside Plektra)

plekdrvd serves the program's socket with the virtual interface, a 220 Hz tone on its guitar input.
A first run writes the settings, where the recording format is then set to WAVE. The running
program records without a song as a user does (Ctrl+R, then Space); once its raw take holds three
seconds, Ctrl+Q. The program must end cleanly, and My Recordings must hold "My Recording 1.wav" with
at least those three seconds of the guitar (read by Python's wave module), listed in the library
file's My Recordings; no raw take may be left. The next run files nothing more.
"""
import os
import sys

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
import takes  # noqa: E402

P = rp.Problems()


def checks(app, artefacts, home, display):
    server, program, raw = takes.start_take(app, artefacts, home, display, P, "quit_recording")
    if server is None:
        return
    try:
        if raw is None:
            return
        P.check(program.quit() == 0, "the program did not end cleanly on Ctrl+Q during the take")

        filed = takes.recordings(home)
        if P.check([os.path.basename(f) for f in filed] == ["My Recording 1.wav"], "filed recordings after the quit: %s" % filed):
            samples = takes.wav_samples(filed[0])
            if P.check(samples is not None, "%s is no 44.1 kHz 16-bit stereo WAV" % filed[0]):
                seconds = len(samples) / 2 / takes.RATE
                print("the take filed at the quit lasts %.2f s" % seconds)
                P.check(seconds >= 3.0, "the filed take lasts %.2f s, less than was recorded before the quit" % seconds)
                P.check(numpy.abs(samples.astype(numpy.int32)).max() > 1000, "the filed take holds no sound of the guitar")
        takes.expect_filed_as_first_recording(home, P)

        takes.expect_a_further_run_files_nothing(app, home, display, P, "next")
    finally:
        server.stop()


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("quit_recording_") as (home, display):
        # The session removes the home once the daemon serving in it has ended.
        checks(app, artefacts, home, display)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
