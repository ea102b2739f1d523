#!/usr/bin/python3
"""Setting the loop's B in the running program: the music goes on into the loop without a gap.

Usage: loop_b_running_program.py <Plektra> <artefact folder>   (plekdrvd is the one beside Plektra)

plekdrvd serves the program's socket with a file port: silence in, the interface's output to a WAV
file. A song whose pitch climbs steadily (a linear sweep from 300 Hz to 3300 Hz over 30 s) is added
to All Music as the library browser would add it; the running program plays it (a double click on its
row), and the display's A and B buttons set the loop a few seconds apart while it plays: B jumps
back to A. The clicks wait for the output the daemon has written, and where they fall is told on
its time line: under load the output's frames do not keep to the test's clock (in one loaded run
the pitch the clock put before B was already lower than the one at A). The jump is found in the
output itself, where the pitch falls. Around the jump numpy finds no silent stretch longer than 30 ms
from a second before it to three seconds after, and the jump goes back by as much of the song as
played between the clicks on A and B: the pitch after it is the one heard at A.
"""
import os
import sys
import wave

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
from file_port import RATE, read_output, seconds_written, silence_file  # noqa: E402

P = rp.Problems()
SONG_ID = "5eed000000000000000000000000100b"
LOW, HIGH, SECONDS = 300.0, 3300.0, 30.0
ROW_Y = 98                   # the song's row in the list, from the transport strip's top
BUTTON_A = (145 + 173 + 316 + 10, 6 + 7 + 6)   # the display's loop buttons, from the strip's top
BUTTON_B = (145 + 173 + 338 + 9, 6 + 7 + 6)
LONGEST_GAP = 0.030
HZ_PER_SECOND = (HIGH - LOW) / SECONDS
STEP = 0.05                  # the pitch track's step, in seconds


def sweep_file(path):
    """A sine whose frequency climbs linearly from LOW to HIGH over SECONDS, at -12 dBFS."""
    t = numpy.arange(int(SECONDS * RATE)) / RATE
    phase = 2 * numpy.pi * (LOW * t + (HIGH - LOW) * t * t / (2 * SECONDS))
    samples = (numpy.sin(phase) * 0.25 * 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(numpy.repeat(samples, 2).tobytes())


def add_song(library, path):
    rp.list_in_all_music(library, SONG_ID, "Sweep", SECONDS, path)


def longest_silence(part):
    """The longest run of samples below -80 dBFS, in seconds."""
    quiet = numpy.abs(part) < 1e-4
    best = run = 0
    for q in quiet:
        run = run + 1 if q else 0
        best = max(best, run)
    return best / RATE


def frequency(part):
    """The strongest frequency of a stretch (a windowed FFT), or None when it is too short."""
    if len(part) < 4096:
        return None
    spectrum = numpy.abs(numpy.fft.rfft(part[:8192] * numpy.hanning(min(len(part), 8192))))
    return float(numpy.fft.rfftfreq(min(len(part), 8192), 1.0 / RATE)[numpy.argmax(spectrum)])


def pitch_track(heard, start, end):
    """(time, pitch) every STEP seconds of the output from `start` to `end` (seconds)."""
    track, t = [], max(0.0, start)
    while t + 0.1 < min(end, len(heard) / RATE):
        hz = frequency(heard[int(t * RATE):int(t * RATE) + 4096])
        if hz is not None:
            track.append((t, hz))
        t += STEP
    return track


def jump_back(track):
    """The time of the track's first fall in pitch by more than 100 Hz (the loop plays on, so later
    ones follow), with the pitch just before and just after it, away from the windows that hold
    both; None when it never falls so with the track going on either side."""
    for i in range(6, len(track) - 8):
        if track[i][1] - track[i + 1][1] > 100.0:
            before = [hz for t, hz in track[i - 6:i - 2]]
            after = [hz for t, hz in track[i + 4:i + 8]]
            return track[i + 1][0], float(numpy.median(before)), float(numpy.median(after))
    return None


def checks(app, artefacts, home, display):
    plekdrvd = os.path.join(os.path.dirname(os.path.abspath(app)), "plekdrvd")
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    song = os.path.join(home, "sweep.wav")
    sweep_file(song)
    rp.first_run(app, home, display, P, {"PLEKTRA_DEVICE_SOCKET": os.path.join(home, "first.sock")})
    library = os.path.join(os.path.dirname(rp.preferences_file(home)), "Libraries.xml")
    if not P.check(os.path.exists(library), "the first run wrote no library"):
        return
    add_song(library, song)

    quiet, output = os.path.join(home, "silence.wav"), art("loop_b_output.wav")
    silence_file(quiet, 120)
    daemon = rp.FilePortDaemon(plekdrvd, os.path.join(home, "plekdrv.sock"), quiet, output, art("loop_b_plekdrvd.log"))
    try:
        if not P.check(daemon.began is not None, "plekdrvd did not serve: %s" % daemon.said()):
            return
        # The daemon is the test's own: the program asks for no sound system and uses it as it is.
        program = rp.Program(app, home, display.name, args=())
        if not P.check(program.window != "", "the program opened no window"):
            return
        top = rp.transport_top(program)
        empty, all_music = rp.show_all_music(program, top, art("loop_b_before_list.png"))
        if not P.check(all_music, "a click on All Music did not select it in the tree"):
            program.quit()
            return
        # A slow program fills the list a while after the click; the song plays once the display
        # above shows it.
        listed = rp.row_listed(program, top, art("loop_b_list.png"), ROW_Y, before=empty)
        if not P.check(listed is not None, "All Music showed no song"):
            program.quit()
            return
        P.check(rp.pick_song(program, top, art("loop_b_playing.png"), ROW_Y) is not None,
                "the display did not show the double-clicked song")
        # Where the clicks fall is told on the output's own time line, which is also what the song
        # plays on: 3 s of the song before A is set, 3 s between A and B, then 4 s of the loop, the
        # stretch measured.
        def played(seconds):
            since = seconds_written(output)
            return rp.wait_until(lambda: seconds_written(output) >= since + seconds, step=0.05)

        P.check(played(3.0), "the output did not go on while the song played")
        program.click(BUTTON_A[0], top + BUTTON_A[1])
        at_a = seconds_written(output)
        played(3.0)
        program.click(BUTTON_B[0], top + BUTTON_B[1])
        at_b = seconds_written(output)
        played(4.0)
        program.shot(art("loop_b_looping.png"))
        P.check(program.quit() == 0, "the program did not end cleanly")
    finally:
        daemon.stop()
    if not P.check(os.path.exists(output), "plekdrvd wrote no output"):
        return
    heard = read_output(output)
    # The sweep's pitch tells where in the song the music is: B sends it back to A's, so the pitch
    # falls by as much as it climbed between the two clicks (the song plays on the program's clock).
    found = jump_back(pitch_track(heard, at_a - 2.0, at_b + 3.0))
    between = at_b - at_a
    if not P.check(found is not None, "the pitch never fell in the output: B did not jump back (A at %.2f s, B at %.2f s)"
                   % (at_a, at_b)):
        return
    jump, before_hz, after_hz = found
    around = heard[int((jump - 1.0) * RATE):int((jump + 3.0) * RATE)]
    gap = longest_silence(around)
    print("A at %.2f s, B at %.2f s, the jump at %.2f s of the output; longest silence from a second before it to three after: "
          "%.1f ms" % (at_a, at_b, jump, gap * 1000))
    print("pitch before the jump %.1f Hz, after it %.1f Hz: back %.2f s of the song, %.2f s played between A and B"
          % (before_hz, after_hz, (before_hz - after_hz) / HZ_PER_SECOND, between))
    P.check(len(around) > 3 * RATE and numpy.sqrt(numpy.mean(around ** 2)) > 0.01, "no music around the jump")
    P.check(gap <= LONGEST_GAP, "the output fell silent for %.0f ms when B was set" % (gap * 1000))
    P.check(abs((before_hz - after_hz) / HZ_PER_SECOND - between) < 0.5 * between,
            "after B the music did not go back to A: back %.2f s of the song, %.2f s played between A and B"
            % ((before_hz - after_hz) / HZ_PER_SECOND, between))



def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("loop_b_run_") as (home, display):
        # The session removes the home once the daemon serving in it has ended.
        checks(app, artefacts, home, display)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
