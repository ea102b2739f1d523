#!/usr/bin/python3
"""The last song heard to its last frame in the running program, loop off and on, in every format.

Usage: song_end_heard_running_program.py <Plektra> <artefact folder> [FORMAT ...]
   (plekdrvd is the one beside Plektra; FORMAT names some of FORMATS, all by default)

Each song is 1.7 s of 330 Hz, 0.28 s of 440 Hz and a last 20 ms burst of 3 kHz, made by ffmpeg in
WAV, FLAC, MP3 or Ogg Vorbis. For each format a settings folder of its own: a first run writes the
settings and the library, a second adds the song (20 s of it) through File > Add to Library, double
clicks it and quits, so that the autoload names it; the file is then made again as the 2 s song.
Then the program is started with its sound through a plekdrvd of the test's own with a file port,
at tempo 100 %, pitch 0, the Sieve bypassed (as it starts) and the guitar silent:
- loop off: Play; the song plays out and the program stays up;
- loop on (the C key: the loop over the whole song), after the song was named again: Play; the
  song plays twice and more, and the program is quit.
What the daemon wrote must be FFmpeg's own decoding of the file times one level (the mixer's), sample
for sample within 1e-5 on both channels, from the song's first frame to its last: the burst is heard
whole. Loop off, silence follows the last frame; loop on, the song's first frames follow it at once.
Before, every song lost its last 8,192 frames (the Sieve's latency) and the burst was never heard.
A table of what each start heard is printed and written to song_end_heard.txt among the artefacts.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import running_plektra as rp  # noqa: E402
from file_port import RATE, frames_sounding, seconds_written, silence_file, sound_path_faults  # noqa: E402
from running_plektra import PLAY, data_folder, display_box, name_last_song  # noqa: E402

P = rp.Problems()
SECONDS = 2.0
TOLERANCE = 1e-5
SOUND = 1e-4  # a sample louder than this is sound
PAUSE = 32    # frames of digital zero that are a pause
EXPRESSION = "if(lt(t\\,1.7)\\,0.3*sin(2*PI*330*t)\\,if(lt(t\\,1.98)\\,0.3*sin(2*PI*440*t)\\,0.5*sin(2*PI*3000*t)))"
FORMATS = [
    ("WAV", "wav", ["-c:a", "pcm_s16le"]),
    ("FLAC", "flac", ["-c:a", "flac"]),
    ("MP3", "mp3", ["-c:a", "libmp3lame", "-b:a", "192k"]),
    ("Ogg", "ogg", ["-c:a", "libvorbis", "-q:a", "6"]),
]


def make_song(path, fmt, seconds):
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "aevalsrc=%s|0.8*(%s):s=44100:d=%g" % (EXPRESSION, EXPRESSION, seconds)] + fmt[2] + [path], check=True)


def decoded(path):
    """FFmpeg's decoding of the file: frames by two channels, float."""
    raw = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "f32le", "-ac", "2", "-ar", "44100", "-"],
                         stdout=subprocess.PIPE, check=True).stdout
    return numpy.frombuffer(raw, dtype="<f4").reshape(-1, 2).astype(numpy.float64)


def heard(path):
    """The daemon's output, frames by two channels, in -1 .. 1."""
    with wave.open(path, "rb") as w:
        width, channels, frames = w.getsampwidth(), w.getnchannels(), w.getnframes()
        data = numpy.frombuffer(w.readframes(frames), dtype={2: "<i2", 4: "<i4"}[width]).reshape(-1, channels)
    return data[:, :2].astype(numpy.float64) / float(2 ** (8 * width - 1))


def burst(x, at, n):
    """Amplitude of 3 kHz over `n` frames of the left channel from `at`."""
    part = x[at:at + n, 0]
    if len(part) < n:
        return 0.0
    w = numpy.exp(-2j * numpy.pi * 3000.0 * numpy.arange(n) / RATE)
    return float(2 * abs(numpy.dot(part, w)) / n)


def judge(row, out, song):
    """Fills the row with what the output holds against the song; the problems found are P's."""
    where = "%s, loop %s" % (row["format"], row["loop"])
    s0 = int(numpy.flatnonzero(numpy.abs(song[:, 0]) > SOUND)[0])
    loud = numpy.flatnonzero(numpy.abs(out[:, 0]) > SOUND)
    if not P.check(len(loud) > 0, "%s: nothing was heard" % where):
        return
    start = int(loud[0]) - s0
    n = len(song)
    # A pause (the read-ahead or the device late on a busy machine) is digital zero on both channels
    # for a while: taken out, the music must go on where it stopped. The song itself has no such run.
    silent = numpy.all(out == 0.0, axis=1)
    keep, run, paused = [], 0, 0
    for i in range(start, len(out)):
        if len(keep) >= n:
            break
        run = run + 1 if silent[i] else 0
        keep.append(i)
        if run == PAUSE:
            del keep[-PAUSE:]
            paused += PAUSE
        elif run > PAUSE:
            keep.pop()
            paused += 1
    row["paused"] = paused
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
    row["burst"] = burst(part, int(1.984 * RATE), int(0.012 * RATE)) / max(level, 1e-9)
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
    P.check(row["burst"] > 0.4, "%s: the last 20 ms burst was not heard (%.2f of its level)" % (where, row["burst"]))
    P.check(ok_after, "%s: after the song's last frame the output holds %s" % (where, row["after"]))


def one_start(app, plekdrvd, home, display, fmt, loop, song, art):
    row = {"format": fmt[0], "loop": loop, "level": 0.0, "exact": -1, "error": 0.0, "burst": 0.0, "after": "-", "lost": None,
           "paused": 0, "faults": {}, "unsure": []}
    stem = "%s_loop_%s" % (fmt[0], loop)
    quiet, output = os.path.join(home, "silence.wav"), art(stem + "_output.wav")
    silence_file(quiet, 60)
    daemon = rp.FilePortDaemon(plekdrvd, os.path.join(home, "plekdrv.sock"), quiet, output, art(stem + "_plekdrvd.log"))
    try:
        if not P.check(daemon.began is not None, "%s: plekdrvd did not serve: %s" % (stem, daemon.said())):
            return row
        with open(art(stem + "_run.txt"), "w") as out:
            program = rp.Program(app, home, display.name, args=(), output=out)
        if not P.check(program.started and program.window != "", "%s: the start opened no main window" % stem):
            program.process.kill()
            program.process.wait()
            return row
        top = rp.transport_top(program)
        if loop == "on":
            P.check(program.press("c"), "%s: the main window took no key" % stem)
        before = program.shot(art(stem + "_before_play.png"))
        program.click(PLAY[0], top + PLAY[1])
        P.check(program.wait_for_change(before, display_box(program, top), art(stem + "_playing.png")) is not None,
                "%s: the display did not change on Play" % stem)
        # On the daemon's own time line: under load its clock stalls, and the wall clock runs ahead;
        # and until the song has been heard out (its frames and what follows it), whatever pauses a
        # busy machine puts into it.
        playing = seconds_written(output)
        wanted = int((2 * SECONDS + 0.2) * RATE) if loop == "on" else int(SECONDS * RATE)
        rp.wait_until(lambda: program.process.poll() is not None
                      or (seconds_written(output) >= playing + 2 * SECONDS + 1.0 and frames_sounding(output) >= wanted), 60)
        heard_out = seconds_written(output)
        rp.wait_until(lambda: program.process.poll() is not None or seconds_written(output) >= heard_out + 0.5)
        P.check(program.process.poll() is None, "%s: the run ended while it played" % stem)
        program.shot(art(stem + "_played.png"))
        P.check(program.quit() == 0, "%s: the run did not end cleanly" % stem)
    finally:
        daemon.stop()
    try:
        with open(art(stem + "_plekdrvd.log")) as f:
            row["faults"] = sound_path_faults(f.read())
    except OSError:
        row["faults"] = {}
    found = len(P.found)
    if P.check(os.path.exists(output), "%s: plekdrvd wrote no output" % stem):
        judge(row, heard(output), decoded(song))
        os.remove(output)  # a minute of sound each; the table keeps what was heard
    row["unsure"] = P.found[found:] if row["faults"] else []
    if row["unsure"]:
        # The daemon lost periods of its own meanwhile (a machine too busy for its clock; at the
        # start alone they cost the song nothing): what it wrote is not the program's sound frame
        # for frame, and the case is played again.
        del P.found[found:]
        print("%s: the daemon's sound path lost frames of its own (%s), and %s: played again"
              % (stem, row["faults"], "; ".join(row["unsure"])), flush=True)
    return row


def run_format(app, plekdrvd, base, display, fmt, art):
    rows = []
    home = tempfile.mkdtemp(prefix=fmt[0].lower(), dir=base)
    try:
        song = os.path.join(home, "song end.%s" % fmt[1])
        make_song(song, fmt, 20)
        own_daemon = {"PLEKTRA_DEVICE_SOCKET": os.path.join(home, "first.sock")}
        rp.first_run(app, home, display, P, own_daemon)
        second = rp.Program(app, home, display.name, extra_env=own_daemon)
        if not P.check(second.window != "", "%s: the second run opened no window" % fmt[0]):
            return rows
        if name_last_song(second, home, song, lambda name: art("%s_%s" % (fmt[0], name)), P) is None:
            print("%s: the song could not be added and named for the next start" % fmt[0], flush=True)
            return rows
        for loop in ("off", "on"):
            if loop == "on":
                # A song played to its end with nothing after it in the list is not named for the
                # next start: it is named again.
                make_song(song, fmt, 20)
                if not rp.play_again_and_quit(rp.Program(app, home, display.name, extra_env=own_daemon), home,
                                              art("%s_again.png" % fmt[0]), P):
                    return rows
            make_song(song, fmt, SECONDS)
            for _ in range(3):
                row = one_start(app, plekdrvd, home, display, fmt, loop, song, art)
                if not row["unsure"]:
                    break
            for problem in row["unsure"]:
                P.check(False, "%s (three runs in a row, the daemon losing frames of its own in each)" % problem)
            rows.append(row)
            print("%s, loop %s: heard %s of %d frames as the decoder's" % (fmt[0], loop, rows[-1]["exact"], int(SECONDS * RATE)), flush=True)
        P.check(not os.path.exists(os.path.join(data_folder(home), "SongBeingOpened.xml")), "%s: a start was left opening the song" % fmt[0])
    finally:
        rp.remove_home(home)
    return rows


def table(rows):
    lines = ["format  loop  level   exact frames  largest difference  burst  after the end   frames lost  paused frames"]
    for r in rows:
        lines.append("%-7s %-4s  %.4f  %12s  %18.2g  %5.2f  %-14s  %11s  %d" % (
            r["format"], r["loop"], r["level"], r["exact"], r["error"], r["burst"], r["after"], "-" if r["lost"] is None else r["lost"],
            r["paused"]))
    return "\n".join(lines) + "\n"


def main(app, artefacts, names):
    artefacts = os.path.abspath(artefacts)  # the song's path is typed into the file chooser
    os.makedirs(artefacts, exist_ok=True)
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    plekdrvd = os.path.join(os.path.dirname(os.path.abspath(app)), "plekdrvd")
    # The settings folders lie in the temporary folder, removed at the end: the daemon's socket in
    # one must keep within a socket address's 108 bytes, which a folder among the artefacts can pass.
    base = tempfile.mkdtemp(prefix="end_heard_")
    display = rp.Display()
    rows = []
    try:
        for fmt in FORMATS:
            if not names or fmt[0] in names:
                rows += run_format(app, plekdrvd, base, display, fmt, art)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    text = table(rows)
    print(text)
    with open(art("song_end_heard.txt"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
    sys.exit(P.finish())
