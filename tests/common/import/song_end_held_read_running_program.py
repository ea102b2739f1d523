#!/usr/bin/python3
"""A reader held for 1 s just before the song's last block, in the running program: the sound
pauses and goes on where it stopped, to the song's last frame, loop off and on.

Usage: song_end_held_read_running_program.py <Plektra> <artefact folder> [off|on ...]
   (plekdrvd is the one beside Plektra; run under the test run's guard, whose PLEKTRA_TEST_HOLD_READ
   holds the reader)

The song is a WAV of 12 s: a sweep from 200 Hz up (so that each stretch of it is found in one place
alone), 0.28 s of 440 Hz and a last 20 ms burst of 3 kHz, made by ffmpeg. It is longer than all the
player reads ahead (the file player's ring of 262,144 frames and the manager's rings behind it), so
that its last block is read while it plays. A settings folder of its own, whose autoload names the
song (see song_end.named_song_home), then a start with the sound through a plekdrvd of the test's
own with a file port and the guard told to hold, once, the first read of the song's file that
takes in the byte of the frame 4,096 frames before its end, for 1 s. The start plays the song from
its beginning and, once half a second has been heard, a click on the display's time bar seeks to
about 0.6 s before the end: the player reads the song's last second afresh, and its last block is the
held read. Loop on (the C key: the loop over the whole song), the song is named again before.
In the output numpy finds the pause (digital zero on both channels) where the reader was held, and:
- it is 0.8 s long or more: the hold fell there (a hold spent before Play would say nothing);
- before it, the song's first frames, FFmpeg's own decoding times one level (the mixer's), sample
  for sample within 1e-5;
- after it, the song from where the seek took it (found by the sweep) to its last frame, the burst
  in it, the same way; loop off, silence follows; loop on, the song's first 0.1 s at once.
Before, a reader late within 1 s of the end was taken for one with nothing more to give: after ten
blocks with nothing played the song ended (loop on: it went back a loop's length), and whatever of
the end had not been played was lost; and every song lost its last 8,192 frames.
What each start heard is printed and written to song_end_held_read.txt among the artefacts.
"""
import os
import struct
import sys

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import running_plektra as rp  # noqa: E402
import song_end as se  # noqa: E402
from file_port import RATE, frames_sounding, read_stereo_output, seconds_written  # noqa: E402
from song_end import BURST_HZ, FORMATS, SOUND, decoded, pauses, tone, without_pauses  # noqa: E402

P = rp.Problems()
SECONDS = 12.0
WAV = FORMATS[0]
SWEEP = "0.3*sin(2*PI*(200*t+40*t*t))"
TOLERANCE = 1e-5
HOLD_MS = 1000
HELD_FRAMES_BEFORE_END = 4096
LEAST_PAUSE = 0.8            # seconds of silence that show the hold fell where it was aimed
SEEK_TO = SECONDS - 0.6      # about (the sweep says where it went): within 1 s of the end
# The display's time bar (305 x 8) from the main pane's left and the transport strip's top: the
# whole song along its width.
TIME_BAR = (145 + 173 + 37, 6 + 25, 305, 8)
LOOP_START = int(0.1 * RATE)  # frames of the song's start that must follow its end, loop on


def data_offset(path):
    """Where the frames of a WAV file begin: the byte after its data chunk's header."""
    with open(path, "rb") as f:
        f.seek(12)
        while True:
            name, size = struct.unpack("<4sI", f.read(8))
            if name == b"data":
                return f.tell()
            f.seek(size + (size & 1), 1)


def seek_near_end(program, top, output):
    """Half a second into the song, a click on the time bar at SEEK_TO."""
    P.check(rp.wait_until(lambda: frames_sounding(output) >= RATE // 2, step=0.02), "the song was not heard before the seek")
    x, y, w, h = TIME_BAR
    program.click(x + int(round(w * SEEK_TO / SECONDS)), top + y + h // 2)


def judge(row, out, song, where):
    n = len(song)
    loud = numpy.flatnonzero(numpy.abs(out[:, 0]) > SOUND)
    if not P.check(len(loud) > 0, "%s: nothing was heard" % where):
        return
    s0 = int(numpy.flatnonzero(numpy.abs(song[:, 0]) > SOUND)[0])
    start = int(loud[0]) - s0
    held = [p for p in pauses(out, start, len(out)) if p[1] >= LEAST_PAUSE * RATE]
    longest = max((p[1] for p in pauses(out, start, len(out))), default=0)
    row["pause"] = (held[0][1] if held else longest) / RATE * 1000
    if not P.check(held, "%s: no pause of %.1f s in the sound (the longest %.0f ms): the held read did not fall after the seek"
                   % (where, LEAST_PAUSE, longest / RATE * 1000)):
        return
    cut, length = held[0]
    # Before the pause the song's start: it gives the level.
    before = out[start:cut]
    level = float(numpy.dot(before[:, 0], song[:len(before), 0]) / numpy.dot(song[:len(before), 0], song[:len(before), 0]))
    row["level"] = level
    row["before"] = len(before)
    error = numpy.abs(before - level * song[:len(before)]).max() if len(before) else 1.0
    P.check(len(before) >= RATE // 4 and error <= TOLERANCE, "%s: the %d frames before the seek are not the song's start times %.4f "
            "(largest difference %.2g)" % (where, len(before), level, error))
    # After it, the song from where the seek went: the sweep's 4096 frames found in the song.
    resumed = cut + length
    probe = out[resumed:resumed + 4096, 0]
    if not P.check(len(probe) == 4096, "%s: nothing came after the pause" % where):
        return
    size = 1 << int(numpy.ceil(numpy.log2(n + 4096)))
    match = numpy.fft.irfft(numpy.fft.rfft(song[:, 0], size) * numpy.conj(numpy.fft.rfft(probe, size)), size)[:n - 4096]
    k = int(numpy.argmax(match))
    row["from"] = k / RATE
    want = n - k + (LOOP_START if row["loop"] == "on" else 0)
    keep, row["paused"] = without_pauses(out, resumed, want)
    part = out[keep]
    expected = numpy.concatenate((song[k:], song[:LOOP_START])) if row["loop"] == "on" else song[k:]
    if not P.check(len(part) == want, "%s: after the pause the output ends %d frames into the %d from %.3f s"
                   % (where, len(part), want, k / RATE)):
        return
    error = numpy.abs(part - level * expected).max(axis=1)
    bad = numpy.flatnonzero(error > TOLERANCE)
    row["exact"] = want if len(bad) == 0 else int(bad[0])
    row["after_pause"] = want
    row["error"] = float(error.max())
    row["burst"] = tone(part, n - k - int(0.016 * RATE), int(0.012 * RATE), BURST_HZ) / 0.5 / max(level, 1e-9)
    P.check(abs(k / RATE - SEEK_TO) < 0.2, "%s: the seek went to %.3f s, not about %.1f s" % (where, k / RATE, SEEK_TO))
    P.check(row["exact"] == want, "%s: after the pause what was heard leaves the decoder's samples from %.3f s times %.4f "
            "at frame %d of %d (largest difference %.2g)" % (where, k / RATE, level, row["exact"], want, row["error"]))
    P.check(row["burst"] > 0.8, "%s: the last 20 ms burst was not heard (%.2f of its level)" % (where, row["burst"]))
    if row["loop"] == "off":
        end = keep[-1] + 1
        rest = out[end:end + 4410]
        row["after"] = "silence" if len(rest) == 4410 and numpy.abs(rest).max() <= TOLERANCE else "sound"
        P.check(row["after"] == "silence", "%s: after the song's last frame the output holds sound" % where)
    else:
        row["after"] = "the start" if row["exact"] == want else "not the start"


def one_start(app, plekdrvd, home, display, song, loop, art):
    row = {"loop": loop, "pause": 0.0, "level": 0.0, "before": 0, "from": None, "after_pause": 0, "exact": None, "error": None,
           "burst": 0.0, "after": "-", "paused": 0, "faults": {}}
    stem = "held_read_loop_%s" % loop
    where = "loop %s" % loop
    n = len(decoded(song))
    hold = {"PLEKTRA_TEST_HOLD_READ": "%s:%d:%d" % (song, data_offset(song) + 4 * (n - HELD_FRAMES_BEFORE_END), HOLD_MS)}
    # Half a second before the seek, what follows the seek less what a pixel of the time bar may
    # take, and the loop's start; on the daemon's time line the hold and the seek's own gap too.
    wanted = int((0.5 + SECONDS - SEEK_TO - 0.1 + (0.3 if loop == "on" else 0.0)) * RATE)
    output, row["faults"] = se.play_at_file_port(
        app, plekdrvd, home, display, stem, art, P,
        lambda output, since: seconds_written(output) >= since + 0.5 + HOLD_MS / 1000.0 + 0.2 + SECONDS - SEEK_TO + 1.0
        and frames_sounding(output) >= wanted,
        before_play=(lambda program, top: P.check(program.press("c"), "%s: the main window took no key" % stem)) if loop == "on" else None,
        while_playing=seek_near_end, extra_env=hold)
    if output is not None:
        judge(row, read_stereo_output(output), decoded(song), where)
        os.remove(output)
    return row


def table(rows):
    return se.table_text(
        "loop  level   pause (ms)  frames before  resumed at (s)  frames after  exact  largest difference  burst  after the end  "
        "other pauses (frames)", rows, lambda r, show: "%-4s  %.4f  %10.0f  %13d  %14s  %12d  %5s  %18s  %5.2f  %-13s  %d" % (
            r["loop"], r["level"], r["pause"], r["before"], show(r["from"], "%.4f"), r["after_pause"], show(r["exact"], "%d"),
            show(r["error"], "%.2g"), r["burst"], r["after"], r["paused"]))


def main(app, artefacts, loops):
    # Without the guard nothing holds the reader, and every start would only say it heard no pause.
    if not P.check("OutsideHostGuard" in os.environ.get("LD_PRELOAD", ""),
                   "the test run's guard is not preloaded (LD_PRELOAD), and it is what holds the reader"):
        return

    def starts(plekdrvd, base, display, art):
        rows = []
        home, song, own_daemon = se.named_song_home(app, base, display, WAV, SECONDS, art, P, "held")
        if song is None:
            return rows
        for loop in [x for x in ("off", "on") if x in loops] or ("off", "on"):
            if loop == "on" and not se.name_again(app, home, display, song, WAV, SECONDS, own_daemon, art("held_read_again.png"), P):
                break
            se.make_song(song, WAV, SECONDS, SWEEP)
            rows.append(se.played_until_sure(P, "held_read_loop_%s" % loop,
                                             lambda: one_start(app, plekdrvd, home, display, song, loop, art)))
        se.no_song_left_opening(home, "the held read", P)
        return rows

    se.checked_starts(app, artefacts, "held_read_", starts, table, "song_end_held_read.txt")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
    sys.exit(P.finish())
