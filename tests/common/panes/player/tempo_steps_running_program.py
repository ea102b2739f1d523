#!/usr/bin/python3
"""The tempo knob turned down from 100 % to 80 % with its Down key, twenty presses, while a song
plays in the running program: each step reaches the music without a gap.

Usage: tempo_steps_running_program.py <Plektra> <artefact folder>   (plekdrvd is the one beside Plektra)

plekdrvd serves the program's socket with a file port: silence in, the interface's output to a WAV
file. A song whose pitch climbs steadily (a sine sweeping from 300 Hz to 3300 Hz over 30 s, made by
sox) is listed in All Music. Two starts, each in a settings folder and with a daemon of its own, play
it (a double click on its row) and, two seconds in, click the tempo knob (which at its neutral value
gives it the focus and changes nothing); the first then presses no key, the second presses Down
twenty times at the shared key pace. In the output, from just before the click to three seconds
after the last key, numpy counts the runs of digital zero: none may be longer than 5 ms, neither
without keys nor with them, except where the daemon's log counts as many periods lost by its own
sound path (dropped periods, underruns, skipped frames: a loaded machine's) as the long runs hold;
such a start is tried again, at most three times. After the keys the pitch climbs at 80 % of the song's rate, without them at its
own (a line fitted to the output's pitch over the last 2.5 s judged): the keys reached the music.
"""
import os
import re
import subprocess
import sys

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
from file_port import RATE, read_output, seconds_written, silence_file, sound_path_faults  # noqa: E402

P = rp.Problems()
SONG_ID = "5eed0000000000000000000000001017"
SECONDS = 30.0
LOW, HIGH = 300.0, 3300.0
HZ_PER_SECOND = (HIGH - LOW) / SECONDS
ROW_Y = 98                  # the song's row in the list, from the transport strip's top
PLAYED_BEFORE = 2.0         # seconds of the song heard before the knob is clicked
AFTER = 3.0                 # seconds of output judged after the last key
ZERO_LIMIT = 0.005          # the longest digital zero allowed, seconds
STEPS = 20
TRIES = 3                   # starts tried for one whose daemon lost nothing of its own


def zero_runs(part):
    """The lengths in samples of the runs of digital zero in `part` longer than a sine's own
    crossing (a sample or two)."""
    edges = numpy.flatnonzero(numpy.diff(numpy.concatenate(([False], part == 0.0, [False])).astype(numpy.int8)))
    runs = edges[1::2] - edges[0::2]
    return [int(r) for r in runs if r > 4]


def climb(heard, start, end):
    """How fast the output's pitch climbs from `start` to `end` (seconds), in Hz a second: a line
    fitted to the strongest frequency of windows of 4096 samples every 50 ms."""
    times, pitches = [], []
    t = start
    while t + 4096 / RATE < end:
        part = heard[int(t * RATE):int(t * RATE) + 4096]
        spectrum = numpy.abs(numpy.fft.rfft(part * numpy.hanning(len(part))))
        times.append(t)
        pitches.append(float(numpy.fft.rfftfreq(len(part), 1.0 / RATE)[numpy.argmax(spectrum)]))
        t += 0.05
    return float(numpy.polyfit(times, pitches, 1)[0]) if len(times) > 10 else 0.0


def one_start(app, plekdrvd, home, display, art, stem, presses):
    """Plays the song, clicks the tempo knob and presses Down `presses` times; the output, the
    stretch of it judged (start and end in seconds) and the daemon's log (None when a step failed)."""
    quiet, output, log = os.path.join(home, "silence.wav"), art(stem + "_output.wav"), art(stem + "_plekdrvd.log")
    silence_file(quiet, 60)
    for leftover in (output, log):
        if os.path.exists(leftover):
            os.remove(leftover)
    daemon = rp.FilePortDaemon(plekdrvd, os.path.join(home, "plekdrv.sock"), quiet, output, log)
    window = None
    try:
        if not P.check(daemon.began is not None, "%s: plekdrvd did not serve: %s" % (stem, daemon.said())):
            return None
        program = rp.Program(app, home, display.name, args=())
        if not P.check(program.window != "", "%s: the program opened no window" % stem):
            return None
        top = rp.transport_top(program)
        empty, all_music = rp.show_all_music(program, top, art(stem + "_before_list.png"))
        playing = all_music and rp.pick_song(program, top, art(stem + "_playing.png"), ROW_Y, before=empty) is not None
        if not P.check(playing, "%s: the display did not show the double-clicked song" % stem):
            program.quit()
            return None
        since = seconds_written(output)
        rp.wait_until(lambda: seconds_written(output) >= since + PLAYED_BEFORE, step=0.05)
        box = rp.knob_box(program, top, rp.TEMPO_KNOB)
        start = seconds_written(output)
        program.click_at((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
        if presses:
            P.check(program.keys(*["Down"] * presses), "%s: no window had the focus for the knob's keys" % stem)
        end = seconds_written(output)
        P.check(rp.wait_until(lambda: seconds_written(output) >= end + AFTER + 0.5, step=0.05),
                "%s: the output did not go on while the song played" % stem)
        window = (max(0.0, start - 0.3), end + AFTER)
        program.shot(art(stem + "_after.png"))
        P.check(program.quit() == 0, "%s: the program did not end cleanly" % stem)
    finally:
        daemon.stop()
    if not P.check(os.path.exists(output), "%s: plekdrvd wrote no output" % stem):
        return None
    return read_output(output), window, daemon.said()


def judge(name, got):
    """The zero runs (seconds) of a start's judged stretch, whether the periods its daemon's sound
    path lost on its own could account for them all (then they say nothing of the program), and the
    pitch's climb at the stretch's end (Hz a second)."""
    heard, (start, end), log = got
    runs = zero_runs(heard[int(start * RATE):int(end * RATE)])
    rate = climb(heard, end - 2.5, end)
    faults = sound_path_faults(log)
    period = ([int(n) for n in re.findall(r"(\d+) frames a period", log)] or [256])[-1]
    lost = faults.get("droppedPeriods", 0) + faults.get("underruns", 0) + -(-faults.get("skippedFrames", 0) // period)
    needed = sum(-(-r // period) for r in runs if r > ZERO_LIMIT * RATE)
    print("%s: %.2f-%.2f s of the output judged; %d zero run(s) over 4 samples, longest %.1f ms (%s); the daemon's log: %s "
          "(%d-frame periods), late wake-ups %s, %d clock stall(s); the pitch climbs %.1f Hz/s"
          % (name, start, end, len(runs), max(runs, default=0) * 1000.0 / RATE,
             ", ".join("%.1f" % (r * 1000.0 / RATE) for r in sorted(runs, reverse=True)[:12]) or "none",
             faults or "no loss", period, ",".join(re.findall(r"lateWakeUps=(\d+)", log)) or "?",
             len(re.findall(r"clock stall at", log)), rate))
    return [r / RATE for r in runs], needed > 0 and lost >= needed, rate


def one_session(app, artefacts, stem, presses, tempo):
    """A start in a settings folder of its own; its zero runs and whether its daemon's own losses
    account for them (None when a step failed)."""
    plekdrvd = os.path.join(os.path.dirname(os.path.abspath(app)), "plekdrvd")
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    with rp.session("tempo_steps_") as (home, display):
        rp.first_run(app, home, display, P, {"PLEKTRA_DEVICE_SOCKET": os.path.join(home, "first.sock")})
        library = os.path.join(os.path.dirname(rp.preferences_file(home)), "Libraries.xml")
        if not P.check(os.path.exists(library), "%s: the first run wrote no library" % stem):
            return None
        song = os.path.join(home, "sweep.wav")
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", song, "synth", str(SECONDS), "sine",
                        "%g:%g" % (LOW, HIGH), "vol", "-12dB"], check=True)
        rp.list_in_all_music(library, SONG_ID, "Sweep", SECONDS, song)
        got = one_start(app, plekdrvd, home, display, art, stem, presses)
    if got is None:
        return None
    runs, lossy, rate = judge(stem, got)
    P.check(abs(rate - HZ_PER_SECOND * tempo) < 0.05 * HZ_PER_SECOND * tempo,
            "%s: the pitch climbs %.1f Hz/s, not the %.1f of the song at tempo %.0f %%" % (stem, rate, HZ_PER_SECOND * tempo, tempo * 100))
    return runs, lossy


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    for name, presses, tempo in (("no_keys", 0, 1.0), ("down_keys", STEPS, 1.0 - 0.01 * STEPS)):
        for attempt in range(1, TRIES + 1):
            got = one_session(app, artefacts, "%s_%d" % (name, attempt), presses, tempo)
            if got is None:
                break
            runs, excused = got
            if not excused:
                P.check(max(runs, default=0.0) <= ZERO_LIMIT,
                        "%s: the output was digital zero for %s ms, more than the daemon's log says its sound path lost"
                        % (name, ", ".join("%.1f" % (r * 1000) for r in runs)))
                break
            print("%s, start %d: the daemon's log counts as many lost periods as the zero runs hold: tried again" % (name, attempt))
        else:
            print("%s: in every start the daemon's sound path lost what the output missed: nothing said of the program" % name)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
