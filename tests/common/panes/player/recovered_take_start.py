#!/usr/bin/python3
"""A take whose run was killed while it recorded is filed at the next start, in the running program.

Usage: recovered_take_start.py <Plektra> <artefact folder>   (plekdrvd is the one beside Plektra)

plekdrvd serves the program's socket with the virtual interface, a 220 Hz tone on its guitar input.
A first run writes the settings, where the recording format is then set to WAVE. The running
program records without a song as a user does (Ctrl+R, then Space); once its raw take
holds three seconds, in the folder its --help names, the program is killed with SIGKILL. The raw
take is read as the kill left it. The next run must file it as "My Recording 1" in My Recordings
(a WAV whose samples, read by Python's wave module, are the raw take's, not silence), list it in the
library file's My Recordings, say so in its start log and leave no raw take behind; a third run
files nothing more.
"""
import os
import shutil
import signal
import sys

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
import takes  # noqa: E402

P = rp.Problems()


def checks(app, artefacts, home, display):
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    server, program, raw = takes.start_take(app, artefacts, home, display, P, "recovered_take")
    if server is None:
        return
    try:
        if raw is None:
            return
        P.check(os.path.dirname(raw) == takes.take_folder(app, home),
                "the take grows in %s, the help names %s" % (os.path.dirname(raw), takes.take_folder(app, home)))
        os.kill(program.process.pid, signal.SIGKILL)
        program.process.wait(timeout=30)
        with open(raw, "rb") as f:
            recorded = takes.raw_samples(f.read())
        print("killed with %.2f s in the raw take %s" % (len(recorded) / 2 / takes.RATE, os.path.basename(raw)))

        again = rp.Program(app, home, display.name, args=())
        if not P.check(again.window != "", "the run after the kill opened no window"):
            return
        rp.wait_until(lambda: takes.recordings(home) and not takes.raw_takes(home))
        again.shot(art("recovered_take_started.png"))
        P.check(again.quit() == 0, "the run after the kill did not end cleanly")

        filed = takes.recordings(home)
        if P.check(len(filed) == 1, "filed recordings: %s" % filed):
            P.check(os.path.basename(filed[0]) == "My Recording 1.wav", "the take was filed as %s" % filed[0])
            shutil.copy(filed[0], art("recovered_take_filed" + os.path.splitext(filed[0])[1]))
            samples = takes.wav_samples(filed[0])
            if P.check(samples is not None, "%s is no 44.1 kHz 16-bit stereo WAV" % filed[0]):
                P.check(len(samples) == len(recorded), "the filed take holds %d samples, the raw take %d"
                        % (len(samples), len(recorded)))
                P.check(len(samples) == len(recorded) and numpy.array_equal(samples, recorded),
                        "the filed take's samples are not the raw take's")
                P.check(numpy.abs(recorded.astype(numpy.int32)).max() > 1000, "the take holds no sound of the guitar")
        takes.expect_filed_as_first_recording(home, P)
        P.check("Recovered take" in rp.startup_log(home), "the start log does not tell of the recovered take")

        takes.expect_a_further_run_files_nothing(app, home, display, P, "third")
    finally:
        server.stop()


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("recovered_take_") as (home, display):
        # The session removes the home once the daemon serving in it has ended.
        checks(app, artefacts, home, display)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
