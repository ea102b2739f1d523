#!/usr/bin/python3
"""The last song heard to its last frame in the running program, at tempo 100 % and 80 %, loop off
and on, in every format.

Usage: song_end_heard_running_program.py <Plektra> <artefact folder> [NAME ...]
   (plekdrvd is the one beside Plektra; NAME picks formats of FORMATS and tempos of TEMPOS by their
   names, "WAV" or "80" say; all of each by default)

Each song is 1.7 s of 330 Hz, 0.28 s of 440 Hz and a last 20 ms burst of 3 kHz, made by ffmpeg in
WAV, FLAC, MP3 or Ogg Vorbis. For each format and tempo a settings folder of its own: a first run
writes the settings and the library, a second adds the song (20 s of it) through File > Add to
Library, double clicks it and quits, so that the autoload names it; the file is then made again as
the 2 s song. Then the program is started with its sound through a plekdrvd of the test's own with
a file port, pitch 0, the Sieve bypassed (as it starts) and the guitar silent; at tempo 80 % the
tempo knob is given the focus with a click and taken down with the Down key, 20 times:
- loop off: Play; the song plays out and the program stays up;
- loop on (the C key: the loop over the whole song), after the song was named again: Play; the
  song plays twice and more, and the program is quit.
At tempo 100 % what the daemon wrote must be FFmpeg's own decoding of the file times one level (the
mixer's), sample for sample within 1e-5 on both channels, from the song's first frame to its last:
the burst is heard whole. Loop off, silence follows the last frame; loop on, the song's first frames
follow it at once.
At tempo 80 % the stretcher makes a waveform of its own: the song is found by its tones where they
fall on the output's time line, at 1 / 0.8 of the song's time from its first sound. The burst must
be heard (its 3 kHz at 0.4 of the song's level or more in a 20 ms window within 100 ms of that
place), the 440 Hz tone through the 350 ms before it, and the sound must end within 20 ms of the
burst's end; then, loop off, silence; loop on, the loop's start (330 Hz at the song's level, no
3 kHz).
Pauses (runs of digital zero a busy machine puts into the sound) are taken out before either check.
Before, every song lost its last 8,192 frames (the Sieve's latency; 216-220 ms at tempo 80 %) and the
burst was never heard.
A table of what each start heard is printed and written to song_end_heard.txt among the artefacts.
"""
import os
import sys

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import running_plektra as rp  # noqa: E402
import song_end as se  # noqa: E402
from file_port import RATE, frames_sounding, read_stereo_output, seconds_written  # noqa: E402
from song_end import BURST_HZ, FORMATS, SOUND, TONE_HZ, decoded, tone, without_pauses  # noqa: E402

P = rp.Problems()
SECONDS = 2.0
TOLERANCE = 1e-5
TEMPOS = [("100", 1.0), ("80", 0.8)]
BURST_LEVEL = 0.4              # of the burst's level in the song, at least
SEARCH = int(0.100 * RATE)     # how far from its place the burst may be found at a tempo not 100 %
END_SLACK = int(0.020 * RATE)  # how far from the burst's end the sound may end


def judge_exact(row, out, song, where):
    """At tempo 100 %: the output against the decoder's samples, frame for frame."""
    s0 = int(numpy.flatnonzero(numpy.abs(song[:, 0]) > SOUND)[0])
    loud = numpy.flatnonzero(numpy.abs(out[:, 0]) > SOUND)
    if not P.check(len(loud) > 0, "%s: nothing was heard" % where):
        return
    start = int(loud[0]) - s0
    n = len(song)
    # A pause (the read-ahead or the device late on a busy machine) is digital zero on both channels
    # for a while: taken out, the music must go on where it stopped.
    keep, row["paused"] = without_pauses(out, start, n)
    part = out[keep]
    end = keep[-1] + 1 if keep else start
    if not P.check(start >= 0 and len(part) == n, "%s: the output ends %d frames into the song" % (where, len(part))):
        return
    level = float(numpy.dot(part[:, 0], song[:, 0]) / numpy.dot(song[:, 0], song[:, 0]))
    error = numpy.abs(part - level * song).max(axis=1)
    bad = numpy.flatnonzero(error > TOLERANCE)
    row["level"] = level
    row["exact"] = n if len(bad) == 0 else int(bad[0])
    row["error"] = float(error.max())
    row["burst"] = tone(part, int(1.984 * RATE), int(0.012 * RATE), BURST_HZ) / 0.5 / max(level, 1e-9)
    after = out[end:end + 4410]
    if row["loop"] == "off":
        row["after"] = "silence" if len(after) and numpy.abs(after).max() <= TOLERANCE else "sound"
        sounding = numpy.flatnonzero(numpy.abs(part[:, 0]) > SOUND)
        row["lost"] = n - 1 - (int(sounding[-1]) if len(sounding) else -1)
        ok_after = row["after"] == "silence"
    else:
        again = numpy.abs(after - level * song[:len(after)]).max() if len(after) == 4410 else 1.0
        row["after"] = "the start" if again <= TOLERANCE else "not the start (%.2g)" % again
        row["lost"] = 0 if row["exact"] == n else n - row["exact"]
        ok_after = again <= TOLERANCE
    P.check(row["exact"] == n, "%s: what was heard leaves the decoder's samples times %.4f at frame %d of %d (largest difference %.2g)"
            % (where, level, row["exact"], n, row["error"]))
    P.check(row["burst"] > BURST_LEVEL, "%s: the last 20 ms burst was not heard (%.2f of its level)" % (where, row["burst"]))
    P.check(ok_after, "%s: after the song's last frame the output holds %s" % (where, row["after"]))


def judge_stretched(row, out, song, where, tempo):
    """At another tempo: the song's tones where they fall on the output's time line."""
    s0 = int(numpy.flatnonzero(numpy.abs(song[:, 0]) > SOUND)[0])
    loud = numpy.flatnonzero(numpy.abs(out[:, 0]) > SOUND)
    if not P.check(len(loud) > 0, "%s: nothing was heard" % where):
        return
    at = lambda seconds: int(round((seconds * RATE - s0) / tempo))  # noqa: E731  (song time to output frames)
    length = at(len(song) / RATE)
    tail = int(0.3 * RATE)
    keep, _ = without_pauses(out, int(loud[0]), length + tail)
    part = out[keep]
    # The pauses within the song (digital zero after its end is no pause).
    row["paused"] = sum(p[1] for p in se.pauses(out, int(loud[0]), keep[min(length, len(keep)) - 1]))
    # Digital zero that runs on to the output's end was taken for a pause: it is what follows.
    part = numpy.concatenate((part, numpy.zeros((length + tail - len(part), 2)))) if len(part) < length + tail else part
    # The level from the 330 Hz, the middle of its amplitudes over 100 ms (a whole number of its
    # periods) through the song's first 1.6 s: a period the daemon dropped on its own leaves a step
    # in the sound where its pause was taken out, and the window over it reads low.
    level = float(numpy.median([tone(part, at(t), RATE // 10, 330.0) for t in numpy.arange(0.1, 1.5, 0.1)])) / 0.3
    row["level"] = level
    if not P.check(level > 0.01, "%s: the song's 330 Hz was not heard (level %.3f)" % (where, level)):
        return
    # The burst: its 3 kHz at its strongest in a window of its 20 ms within SEARCH of where it falls
    # from the song's first sound (the stretcher starts and ends a song a few ms off its own way);
    # the song's other places are taken from where it was found.
    window = int(0.020 * RATE)
    place = at(1.98) + (at(2.0) - at(1.98) - window) // 2
    best, shift = max((tone(part, place + d, window, BURST_HZ), d) for d in range(-SEARCH, SEARCH + 1, 44))
    row["burst"] = best / 0.5 / level
    row["burst_at"] = shift / RATE * 1000
    end = at(2.0) + shift
    # The 440 Hz through its 350 ms, 30 ms kept off each edge: the middle of its amplitudes over
    # 100 ms windows, for the reason the level's is.
    starts = range(at(1.7) + shift + 1323, at(1.98) + shift - 1323 - RATE // 10, RATE // 40)
    row["tone"] = float(numpy.median([tone(part, a, RATE // 10, TONE_HZ) for a in starts])) / 0.3 / level
    sounding = numpy.flatnonzero(numpy.abs(part[:end + END_SLACK, 0]) > SOUND)
    after = part[end + END_SLACK:length + tail]
    if row["loop"] == "off":
        row["lost"] = end - 1 - (int(sounding[-1]) if len(sounding) else -1)
        row["after"] = "silence" if numpy.abs(after).max() <= SOUND else "sound (%.2g)" % numpy.abs(after).max()
        ok_after = row["after"] == "silence" and row["lost"] <= END_SLACK
    else:
        row["lost"] = None
        start_tone = tone(after, 0, RATE // 10, 330.0) / 0.3 / level
        high = tone(after, 0, RATE // 10, BURST_HZ) / 0.5 / level
        row["after"] = "the start" if start_tone > 0.8 and high < 0.1 else "not the start (330 Hz %.2f, 3 kHz %.2f)" % (start_tone, high)
        ok_after = row["after"] == "the start"
    P.check(row["tone"] > 0.8, "%s: the last 440 Hz was not heard through its %.0f ms (%.2f of its level)"
            % (where, 280 / tempo, row["tone"]))
    P.check(row["burst"] > BURST_LEVEL and abs(shift) < SEARCH,
            "%s: the last 20 ms burst was not heard where it falls at tempo %d %% (%.2f of its level at %+.0f ms)"
            % (where, tempo * 100, row["burst"], row["burst_at"]))
    P.check(ok_after, "%s: the sound ends %s frames before the burst's end and is followed by %s"
            % (where, row["lost"], row["after"]))


def one_start(app, plekdrvd, home, display, fmt, tempo, loop, song, art):
    row = {"format": fmt[0], "tempo": tempo, "loop": loop, "level": 0.0, "exact": None, "error": None, "burst": 0.0, "burst_at": None,
           "tone": None, "after": "-", "lost": None, "paused": 0, "faults": {}}
    stem = "%s_%d_loop_%s" % (fmt[0], tempo * 100, loop)
    where = "%s, tempo %d %%, loop %s" % (fmt[0], tempo * 100, loop)

    def before_play(program, top):
        if loop == "on":
            P.check(program.press("c"), "%s: the main window took no key" % stem)
        if tempo != 1.0:
            P.check(se.set_tempo(program, top, tempo), "%s: no window had the focus for the tempo knob's keys" % stem)

    # Until the song has been heard out (its frames and what follows it), whatever pauses a busy
    # machine puts into it.
    wanted = int(((2 if loop == "on" else 1) * SECONDS / tempo + (0.2 if loop == "on" else 0)) * RATE)
    output, row["faults"] = se.play_at_file_port(
        app, plekdrvd, home, display, stem, art, P,
        lambda output, since: seconds_written(output) >= since + 2 * SECONDS / tempo + 1.0 and frames_sounding(output) >= wanted,
        before_play=before_play)
    if output is not None:
        if tempo == 1.0:
            judge_exact(row, read_stereo_output(output), decoded(song), where)
        else:
            judge_stretched(row, read_stereo_output(output), decoded(song), where, tempo)
        os.remove(output)  # a minute of sound each; the table keeps what was heard
    return row


def run_case(app, plekdrvd, base, display, fmt, tempo, art):
    rows = []
    home, song, own_daemon = se.named_song_home(app, base, display, fmt, SECONDS, art, P, "%s%d" % (fmt[0].lower(), tempo * 100))
    try:
        if song is None:
            return rows
        for loop in ("off", "on"):
            again = art("%s_%d_again.png" % (fmt[0], tempo * 100))
            if loop == "on" and not se.name_again(app, home, display, song, fmt, SECONDS, own_daemon, again, P):
                return rows
            se.make_song(song, fmt, SECONDS)
            rows.append(se.played_until_sure(P, "%s_%d_loop_%s" % (fmt[0], tempo * 100, loop),
                                             lambda: one_start(app, plekdrvd, home, display, fmt, tempo, loop, song, art)))
            r = rows[-1]
            print("%s, tempo %d %%, loop %s: level %.4f, burst %.2f of its level%s" % (
                fmt[0], tempo * 100, loop, r["level"], r["burst"], "" if r["exact"] is None else ", %d of %d frames as the decoder's"
                % (r["exact"], int(SECONDS * RATE))), flush=True)
        se.no_song_left_opening(home, fmt[0], P)
    finally:
        rp.remove_home(home)
    return rows


def table(rows):
    return se.table_text(
        "format  tempo  loop  level   exact frames  largest difference  440 Hz  burst  burst off (ms)  after the end   "
        "frames lost  paused frames", rows, lambda r, show: "%-7s %4d%%  %-4s  %.4f  %12s  %18s  %6s  %5.2f  %14s  %-14s  %11s  %d" % (
            r["format"], r["tempo"] * 100, r["loop"], r["level"], show(r["exact"], "%d"), show(r["error"], "%.2g"), show(r["tone"], "%.2f"),
            r["burst"], show(r["burst_at"], "%+.1f"), r["after"], show(r["lost"], "%d"), r["paused"]))


def main(app, artefacts, names):
    formats = [f for f in FORMATS if f[0] in names] or FORMATS
    tempos = [t for t in TEMPOS if t[0] in names] or TEMPOS

    def starts(plekdrvd, base, display, art):
        rows = []
        for fmt in formats:
            for _, tempo in tempos:
                rows += run_case(app, plekdrvd, base, display, fmt, tempo, art)
        return rows

    se.checked_starts(app, artefacts, "end_heard_", starts, table, "song_end_heard.txt")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
    sys.exit(P.finish())
