#!/usr/bin/python3
"""A take a stop has filed stays listed when the program is killed soon after, in the running program.

Usage: filed_take_killed.py <Plektra> <artefact folder>   (plekdrvd is the one beside Plektra)

plekdrvd serves the program's socket with the virtual interface, a 220 Hz tone on its guitar input.
A first run writes the settings (recording format WAVE). The running program records without a
song as a user does (Ctrl+R, then Space) and, once its raw take holds three seconds, stops it
(Space). Once the program has filed the take ("My Recording 1.wav" in My Recordings, the raw take
and the filing's note gone), it is killed with SIGKILL five seconds later, long before the
two-minute auto-save. The library file the kill left must list the take in My Recordings (read by
lxml, not by the program), and after the next start has quit the library file must still list it,
once, with no second recording filed and no filing's note left.
"""
import glob
import os
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
import takes  # noqa: E402

P = rp.Problems()
# How long after the filing the kill comes: well inside the auto-save's two minutes.
AFTER_FILING_S = 5.0


def filing_notes(home):
    return glob.glob(os.path.join(home, "**", "*.filing"), recursive=True)


def checks(app, artefacts, home, display):
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    server, program, raw = takes.start_take(app, artefacts, home, display, P, "filed_take_killed")
    if server is None:
        return
    try:
        if raw is None:
            return
        # Space stops a take that records (and the transport with it), as the Play button does.
        if not P.check(program.press("space"), "the main window did not take the focus for the stop"):
            return
        filed = rp.wait_until(lambda: [os.path.basename(f) for f in takes.recordings(home)] == ["My Recording 1.wav"]
                              and not takes.raw_takes(home) and not filing_notes(home))
        program.shot(art("filed_take_killed_filed.png"))
        if not P.check(filed, "the stop did not file the take: recordings %s, raw takes %s, notes %s"
                       % (takes.recordings(home), takes.raw_takes(home), filing_notes(home))):
            return
        # The program runs on a while after the filing, as it would under a user, and is watched
        # meanwhile: it must stay up until the kill.
        P.check(not rp.wait_until(lambda: not program.alive(), AFTER_FILING_S), "the program ended before the kill")
        os.kill(program.process.pid, signal.SIGKILL)
        program.process.wait(timeout=30)
        listed_at_kill = takes.listed(home)
        print("killed %.0f s after the filing; the library file lists in My Recordings: %s" % (AFTER_FILING_S, listed_at_kill))
        P.check(listed_at_kill.count("My Recording 1") == 1,
                "the library file the kill left lists %s in My Recordings, not the filed take once" % listed_at_kill)

        again = rp.Program(app, home, display.name, args=())
        if not P.check(again.window != "", "the start after the kill opened no window"):
            return
        again.shot(art("filed_take_killed_next_start.png"))
        P.check(again.quit() == 0, "the start after the kill did not end cleanly")
        listed = takes.listed(home)
        print("after the next start: My Recordings lists %s; recordings %s" % (listed, [os.path.basename(f) for f in takes.recordings(home)]))
        P.check(listed.count("My Recording 1") == 1, "after the next start My Recordings lists %s" % listed)
        P.check([os.path.basename(f) for f in takes.recordings(home)] == ["My Recording 1.wav"],
                "recordings after the next start: %s" % takes.recordings(home))
        takes.expect_filed_as_first_recording(home, P)
        P.check(filing_notes(home) == [], "filing notes left: %s" % filing_notes(home))
    finally:
        server.stop()


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("filed_take_killed_") as (home, display):
        # The session removes the home once the daemon serving in it has ended.
        checks(app, artefacts, home, display)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
