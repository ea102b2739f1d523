#!/usr/bin/python3
"""A loop's end dragged on the marker line to before the play position, in the running program: the
music goes to the loop start once, with no silence beyond what a seek of the stretcher takes, at
tempo 80 % with the pitch two semitones up as at tempo 100 %.

Usage: loop_end_drag_running_program.py <Plektra> <artefact folder>   (plekdrvd is the one beside Plektra)

plekdrvd serves the program's socket with a file port: silence in, the interface's output to a WAV
file. A song whose pitch climbs steadily (a linear sweep from 300 Hz to 3300 Hz over 20 s, made by
sox) is added to All Music as the library browser would add it. Each case has a settings folder of
its own (the loop is stored with the song); its start plays the song (a double click on its row),
turns the loop on over the whole song (the C key) and, in the second case, sets the tempo knob to
80 % (Down 20 times) and the pitch knob to +2 semitones (Up twice) with the keys after a click that
gives each the focus. Once the song has played past 7 s, the loop's end marker is dragged as a hand
drags it: pressed, moved along the marker line from the song's end to about 4 s in steps a few
hundredths of a second apart, held a moment and released; once the line shows it there, the hand
takes the marker again and moves it a few pixels on, the end now ahead of the play position at the
loop start. The marker line moves the loop end once per drag, at the release. In the output numpy
finds the jump, where the pitch falls, and from there on:
- the sweep from the loop start, its pitch and climb those of the song's start at the case's tempo
  and pitch (a line fitted to the pitch over 2 s after the jump);
- no second fall for 2.5 s: the loop end moved is one jump, and moving it on to ahead of the
  position jumps nowhere;
- the next fall one loop later, at the loop end the second drag left (read back from the library
  file after the quit), at the case's tempo;
- no run of digital zero from 0.5 s before the first release to 3 s after it longer than 100 ms,
  and no run of near-silence (-80 dBFS) longer than the one the same drags give at tempo 100 % and
  pitch 0 and 50 ms more.
The loop end moved on ahead of the position was heard as 192 ms of digital zero at tempo 100 % and
164-205 ms at 80 % with +2 semitones, where the player sought to where the music already was.
"""
import os
import subprocess
import sys

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
from file_port import RATE, read_output, seconds_written, silence_file  # noqa: E402

P = rp.Problems()
SONG_ID = "5eed000000000000000000000000100e"
LOW, HIGH, SECONDS = 300.0, 3300.0, 20.0
HZ_PER_SECOND = (HIGH - LOW) / SECONDS
ROW_Y = 98                   # the song's row in the list, from the transport strip's top
# The marker line (319 x 19) in the transport's display, from the main pane's left and the strip's
# top; its time axis is 308 px wide (the pane less a marker's width), a loop marker stands at its top.
MARKER_LINE = (145 + 173 + 30, 6 + 33)
LINE_WIDTH = 308
DROP_AT = 4.0                # seconds of the song where the loop's end is dropped
PLAYED_BEFORE_DROP = 7.0     # seconds of the song played before the drag
MARGIN = 0.050               # silence allowed beyond the one at tempo 100 %
# The longest digital zero allowed around the drops: a period or so that the daemon's sound path
# drops on a busy machine (23 ms seen during a drag, with underruns in its log), far short of the
# 180-200 ms a seek's pre-roll gave.
ZERO_LIMIT = 0.100
NUDGE = 6                    # pixels the second drag moves the loop's end on
# A hand's pace: the time between the pointer's moves and the hold before a release (the input's
# timing, not a wait for anything).
MOVE_GAP, HOLD = 0.03, 0.1
STEP = 0.05                  # the pitch track's step, in seconds
CASES = [("tempo 100 %", 1.0, 0), ("tempo 80 %, +2 semitones", 0.8, 2)]


def add_song(library, path):
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", str(SECONDS),
                    "sine", "%g:%g" % (LOW, HIGH), "vol", "-12dB"], check=True)
    rp.list_in_all_music(library, SONG_ID, "Sweep", SECONDS, path)


def longest_run(mask):
    """The longest run of samples where `mask` holds, in seconds."""
    edges = numpy.flatnonzero(numpy.diff(numpy.concatenate(([False], mask, [False])).astype(numpy.int8)))
    runs = edges[1::2] - edges[0::2]
    return (int(runs.max()) if len(runs) else 0) / RATE


def longest_silence(part):
    """The longest run of samples below -80 dBFS, in seconds."""
    return longest_run(numpy.abs(part) < 1e-4)


def longest_zero(part):
    """The longest run of samples that are digital zero, in seconds."""
    return longest_run(part == 0.0)


def hand_drag(program, points):
    """A drag along screen points at a hand's pace: pressed at the first, moved through the others
    one by one, held a moment at the last and released there."""
    program.drag_along(points, pace=MOVE_GAP, hold=HOLD)


def stored_loop(library):
    """(start, end) of the song's loop as the library file holds it, or None."""
    from lxml import etree
    for item in etree.parse(library).getroot().iter("Item"):
        if item.get("ID") == SONG_ID and item.get("EndTime") is not None:
            return float(item.get("StartTime", "0")), float(item.get("EndTime"))
    return None


def frequency(part):
    """The strongest frequency of a stretch of 4096 samples (a windowed FFT), or None when it is
    short or near silent."""
    if len(part) < 4096 or numpy.sqrt(numpy.mean(part ** 2)) < 0.01:
        return None
    spectrum = numpy.abs(numpy.fft.rfft(part * numpy.hanning(len(part))))
    return float(numpy.fft.rfftfreq(len(part), 1.0 / RATE)[numpy.argmax(spectrum)])


def pitch_track(heard, start, end):
    """(time, pitch) every STEP seconds of the output from `start` to `end` (seconds)."""
    track, t = [], max(0.0, start)
    while t + 0.1 < min(end, len(heard) / RATE):
        hz = frequency(heard[int(t * RATE):int(t * RATE) + 4096])
        if hz is not None:
            track.append((t + 2048 / RATE, hz))
        t += STEP
    return track


def falls(track, since, until):
    """The times of the track's falls in pitch by more than 100 Hz between `since` and `until`."""
    return [b[0] for a, b in zip(track, track[1:]) if since <= b[0] <= until and a[1] - b[1] > 100.0]


def one_start(app, plekdrvd, home, display, art, name, tempo, semitones):
    """Plays the song, sets the case's tempo and pitch and drags the loop's end; the output's samples
    and the release's time on the output's time line (None for both when a step failed)."""
    stem = "loop_end_drag_%d" % int(round(tempo * 100))
    quiet, output = os.path.join(home, "silence.wav"), art(stem + "_output.wav")
    silence_file(quiet, 120)
    released = None
    daemon = rp.FilePortDaemon(plekdrvd, os.path.join(home, "plekdrv.sock"), quiet, output, art(stem + "_plekdrvd.log"))
    try:
        if not P.check(daemon.began is not None, "%s: plekdrvd did not serve: %s" % (name, daemon.said())):
            return None, None
        program = rp.Program(app, home, display.name, args=())
        if not P.check(program.window != "", "%s: the program opened no window" % name):
            return None, None
        top = rp.transport_top(program)
        empty, all_music = rp.show_all_music(program, top, art(stem + "_before_list.png"))
        if not P.check(all_music, "%s: a click on All Music did not select it in the tree" % name):
            program.quit()
            return None, None
        listed = rp.row_listed(program, top, art(stem + "_list.png"), ROW_Y, before=empty)
        if not P.check(listed is not None and rp.pick_song(program, top, art(stem + "_playing.png"), ROW_Y) is not None,
                       "%s: the display did not show the double-clicked song" % name):
            program.quit()
            return None, None
        P.check(program.press("c"), "%s: the main window took no key" % name)
        if tempo != 1.0:
            for knob, keys in ((rp.TEMPO_KNOB, ["Down"] * int(round((1.0 - tempo) * 100))), (rp.PITCH_KNOB, ["Up"] * semitones)):
                box = rp.knob_box(program, top, knob)
                # At its neutral value a click gives the knob the focus and changes nothing.
                program.click_at((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
                P.check(program.keys(*keys), "%s: no window had the focus for the knob's keys" % name)
        # The song's time on the output's time line: the song plays at the tempo from here on.
        since = seconds_written(output)
        P.check(rp.wait_until(lambda: seconds_written(output) >= since + PLAYED_BEFORE_DROP / tempo, step=0.05),
                "%s: the output did not go on while the song played" % name)
        ox, oy = program.origin
        left, top_y = ox + MARKER_LINE[0], oy + top + MARKER_LINE[1]
        before = program.shot(art(stem + "_loop_on.png"))
        # The loop's end marker stands at the line's right end; it is taken by its middle, and the
        # pointer moves as far as the marker must, in steps as a hand's, a pixel off the line now
        # and then as a hand goes.
        grab = (left + LINE_WIDTH + 5, top_y + 8)
        to_x = grab[0] - int(round(LINE_WIDTH * (SECONDS - DROP_AT) / SECONDS))
        hand_drag(program, [grab] + [(grab[0] + (to_x - grab[0]) * i // 20, grab[1] + (i % 3 == 1)) for i in range(1, 21)])
        released = seconds_written(output)
        # The drop put the marker's middle under the pointer: once it is drawn there, it is taken
        # there again and moved on.
        box = (to_x - 3, top_y, to_x + 4, top_y + 19)
        drawn = program.settled_shot(art(stem + "_dropped_once.png"), box, lambda shot: rp.changed_box(before, shot, box),
                                     or_none=True)
        P.check(drawn is not None, "%s: the marker line did not show the loop's end where it was dropped" % name)
        hand_drag(program, [(to_x, grab[1])] + [(to_x + NUDGE * i // 3, grab[1]) for i in range(1, 4)])
        # One loop from the loop start to past the end the second drag left, at the case's tempo.
        rp.wait_until(lambda: seconds_written(output) >= released + 1.0 + (DROP_AT + 1.0) / tempo, step=0.05)
        program.shot(art(stem + "_dropped.png"))
        P.check(program.quit() == 0, "%s: the program did not end cleanly" % name)
    finally:
        daemon.stop()
    if not P.check(os.path.exists(output), "%s: plekdrvd wrote no output" % name):
        return None, None
    return read_output(output), released


def judge(name, heard, released, loop, tempo, semitones):
    """The case's silence after the first release in seconds (None when the jump was not found);
    `loop` is the loop the library file held after the quit."""
    factor = 2.0 ** (semitones / 12.0)
    track = pitch_track(heard, released - 2.0, released + 2.0 + (DROP_AT + 1.0) / tempo)
    found = falls(track, released - 1.0, released + 1.5)
    if not P.check(found, "%s: the pitch never fell in the output after the release at %.2f s: the loop's end dropped "
                   "before the play position did not jump to the loop start" % (name, released)):
        return None
    jump = found[0]
    after = [(t - jump, hz) for t, hz in track if jump + 0.1 <= t <= jump + 2.0]
    slope, start_hz = numpy.polyfit([t for t, _ in after], [hz for _, hz in after], 1) if len(after) > 10 else (0.0, 0.0)
    part = heard[int((released - 0.5) * RATE):int((released + 3.0) * RATE)]
    gap, zero = longest_silence(part), longest_zero(part)
    again = falls(track, jump + 0.2, jump + 2.5)
    print("%s: released at %.2f s of the output, the jump at %.2f s; after it the pitch starts at %.1f Hz and climbs %.1f Hz/s "
          "(the song's start: %.1f Hz, %.1f Hz/s); longest silence %.1f ms, of it digital zero %.1f ms"
          % (name, released, jump, start_hz, slope, LOW * factor, HZ_PER_SECOND * tempo * factor, gap * 1000, zero * 1000))
    P.check(zero <= ZERO_LIMIT, "%s: the output was digital zero for %.0f ms after the loop's end was dropped and moved on"
            % (name, zero * 1000))
    P.check(abs(slope - HZ_PER_SECOND * tempo * factor) < 0.05 * HZ_PER_SECOND * tempo * factor,
            "%s: after the jump the pitch climbs %.1f Hz/s, not the %.1f of the song at its tempo and pitch"
            % (name, slope, HZ_PER_SECOND * tempo * factor))
    P.check(abs(start_hz - LOW * factor) < 0.5 * HZ_PER_SECOND * tempo * factor,
            "%s: the music after the jump starts at %.1f Hz, not at the loop start's %.1f Hz" % (name, start_hz, LOW * factor))
    P.check(not again, "%s: the music jumped again at %s s after the jump at %.2f s" % (name, again, jump))
    # The second drag moved the end on by some 0.4 s from the first drop's, a hair past DROP_AT.
    moved_on = DROP_AT + 0.6 * NUDGE * SECONDS / LINE_WIDTH
    if P.check(loop is not None and moved_on < loop[1] - loop[0] < DROP_AT + 1.0,
               "%s: the library file holds the loop %s, not one from the start to the %.2f s or more the second drag moved "
               "its end to" % (name, loop, moved_on)):
        # The loop goes round at the end the second drag left: the next fall one loop after the jump.
        due = jump + (loop[1] - loop[0]) / tempo
        round_at = falls(track, jump + 2.5, due + 0.5)
        print("%s: the library holds the loop %.3f-%.3f s; the music went round at %s s, due at %.2f s" % (name, loop[0], loop[1], round_at, due))
        P.check(round_at and all(abs(t - due) < 0.1 for t in round_at),
                "%s: the music went round at %s s, not once at the loop's end %.2f s" % (name, round_at, due))
    return gap


def one_case(app, artefacts, name, tempo, semitones):
    """The case's silence after the release in seconds (None when a step failed), in a settings
    folder of its own: the loop the drag leaves is stored with the song."""
    plekdrvd = os.path.join(os.path.dirname(os.path.abspath(app)), "plekdrvd")
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    with rp.session("loop_end_drag_") as (home, display):
        # The session removes the home once the daemon serving in it has ended.
        rp.first_run(app, home, display, P, {"PLEKTRA_DEVICE_SOCKET": os.path.join(home, "first.sock")})
        library = os.path.join(os.path.dirname(rp.preferences_file(home)), "Libraries.xml")
        if not P.check(os.path.exists(library), "%s: the first run wrote no library" % name):
            return None
        add_song(library, os.path.join(home, "sweep.wav"))
        heard, released = one_start(app, plekdrvd, home, display, art, name, tempo, semitones)
        loop = stored_loop(library)
    return judge(name, heard, released, loop, tempo, semitones) if heard is not None else None


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    gaps = [one_case(app, artefacts, name, tempo, semitones) for name, tempo, semitones in CASES]
    if None not in gaps:
        print("longest silence after the drops: %.1f ms at tempo 100 %%, %.1f ms at 80 %% and +2 semitones"
              % (gaps[0] * 1000, gaps[1] * 1000))
        P.check(gaps[1] <= gaps[0] + MARGIN, "at tempo 80 %% and +2 semitones the output fell silent for %.0f ms after the drops, "
                "at tempo 100 %% for %.0f ms" % (gaps[1] * 1000, gaps[0] * 1000))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
