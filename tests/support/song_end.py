"""The steps the song-end checks of the running program share: a song whose last 300 ms are one
tone and whose last 20 ms are a burst of 3 kHz, made by ffmpeg in WAV, FLAC, MP3 or Ogg Vorbis and
named for the next start; a start that plays it into a plekdrvd of the check's own with a file
port, played again when the daemon's own sound path lost frames; and what the port heard, with the
pauses a held reader or a busy machine put into it taken out.
"""
import os
import subprocess
import tempfile

import numpy

import running_plektra as rp
from file_port import RATE, seconds_written, silence_file, sound_path_faults
from running_plektra import PLAY, data_folder, display_box, name_last_song

SOUND = 1e-4  # a sample louder than this is sound
PAUSE = 32    # frames of digital zero on both channels that are a pause: the songs have no such run
BURST_HZ, TONE_HZ = 3000.0, 440.0
# The song's body up to its last 300 ms, then 280 ms of 440 Hz and the burst; the right channel at
# 0.8 of the left, so that a swap of channels shows.
BODY = "0.3*sin(2*PI*330*t)"
FORMATS = [
    ("WAV", "wav", ["-c:a", "pcm_s16le"]),
    ("FLAC", "flac", ["-c:a", "flac"]),
    ("MP3", "mp3", ["-c:a", "libmp3lame", "-b:a", "192k"]),
    ("Ogg", "ogg", ["-c:a", "libvorbis", "-q:a", "6"]),
]


def expression(seconds, body=BODY):
    tone, burst = seconds - 0.3, seconds - 0.02
    return "if(lt(t\\,%g)\\,%s\\,if(lt(t\\,%g)\\,0.3*sin(2*PI*%g*t)\\,0.5*sin(2*PI*%g*t)))" % (tone, body, burst, TONE_HZ, BURST_HZ)


def make_song(path, fmt, seconds, body=BODY):
    """The song of `seconds` in the format `fmt` (one of FORMATS) at `path`."""
    e = expression(seconds, body)
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "aevalsrc=%s|0.8*(%s):s=44100:d=%g" % (e, e, seconds)] + fmt[2] + [path], check=True)


def decoded(path):
    """FFmpeg's decoding of the file: frames by two channels, float."""
    raw = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "f32le", "-ac", "2", "-ar", "44100", "-"],
                         stdout=subprocess.PIPE, check=True).stdout
    return numpy.frombuffer(raw, dtype="<f4").reshape(-1, 2).astype(numpy.float64)


def tone(x, at, n, hz):
    """Amplitude of `hz` over `n` frames of the left channel from `at` (0 where the output is short)."""
    at = int(at)
    part = x[at:at + n, 0]
    if at < 0 or len(part) < n:
        return 0.0
    w = numpy.exp(-2j * numpy.pi * hz * numpy.arange(n) / RATE)
    return float(2 * abs(numpy.dot(part, w)) / n)


def without_pauses(out, start, n):
    """The indices of up to `n` frames of `out` from `start` with every pause (a run of PAUSE frames
    or more of digital zero on both channels) left out, and the frames the pauses held."""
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
    return keep, paused


def pauses(out, start, end):
    """The pauses of `out` between `start` and `end`: (first frame, frames) of each."""
    silent = numpy.concatenate(([False], numpy.all(out[start:end] == 0.0, axis=1), [False]))
    edges = numpy.flatnonzero(numpy.diff(silent.astype(numpy.int8)))
    return [(start + int(a), int(b - a)) for a, b in zip(edges[0::2], edges[1::2]) if b - a >= PAUSE]


def named_song_home(app, base, display, fmt, seconds, art, problems, prefix=None):
    """A settings folder whose autoload names the song of `seconds` in `fmt` (its path in the folder):
    a first run writes the settings and the library, a second adds the song (20 s of it) through
    File > Add to Library, double clicks it and quits. (home, song, the daemon's settings for the
    runs that do not listen); song None when a step failed. The caller removes the folder."""
    home = tempfile.mkdtemp(prefix=prefix or fmt[0].lower(), dir=base)
    song = os.path.join(home, "song end.%s" % fmt[1])
    make_song(song, fmt, max(20.0, seconds))
    own_daemon = {"PLEKTRA_DEVICE_SOCKET": os.path.join(home, "first.sock")}
    rp.first_run(app, home, display, problems, own_daemon)
    second = rp.Program(app, home, display.name, extra_env=own_daemon)
    if not problems.check(second.window != "", "%s: the second run opened no window" % fmt[0]):
        second.process.kill()
        second.process.wait()
        return home, None, own_daemon
    if name_last_song(second, home, song, lambda name: art("%s_%s" % (fmt[0], name)), problems) is None:
        print("%s: the song could not be added and named for the next start" % fmt[0], flush=True)
        return home, None, own_daemon
    return home, song, own_daemon


def name_again(app, home, display, song, fmt, seconds, own_daemon, art, problems):
    """A song played to its end with nothing after it in the list is not named for the next start: a
    run plays it again (20 s of it) and quits, and the song is made again at `seconds`."""
    make_song(song, fmt, max(20.0, seconds))
    ok = rp.play_again_and_quit(rp.Program(app, home, display.name, extra_env=own_daemon), home, art, problems)
    make_song(song, fmt, seconds)
    return ok


def no_song_left_opening(home, what, problems):
    problems.check(not os.path.exists(os.path.join(data_folder(home), "SongBeingOpened.xml")),
                   "%s: a start was left opening the song" % what)


def set_tempo(program, top, tempo):
    """The tempo knob from 100 % to `tempo` with the keys (Down once a per cent) after a click that
    gives it the focus (at its neutral value a click changes nothing); whether a window took them."""
    box = rp.knob_box(program, top, rp.TEMPO_KNOB)
    program.click_at((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
    return program.keys(*(["Down"] * int(round((1.0 - tempo) * 100))))


def play_at_file_port(app, plekdrvd, home, display, stem, art, problems, heard_out, before_play=None, while_playing=None,
                      extra_env=None, minutes=1):
    """One start with its sound through a plekdrvd of the test's own with a file port (silence in):
    `before_play(program, top)` (keys, knobs), Play, `while_playing(program, top, output)` (a seek),
    then a wait on the daemon's own time line until `heard_out(output, since)` (since: the output's
    seconds when Play took) holds and 0.5 s more, and a quit. The output's path (None when none was
    written) and what the daemon's log says its sound path lost of its own."""
    quiet, output = os.path.join(home, "silence.wav"), art(stem + "_output.wav")
    silence_file(quiet, 60 * minutes)
    daemon = rp.FilePortDaemon(plekdrvd, os.path.join(home, "plekdrv.sock"), quiet, output, art(stem + "_plekdrvd.log"))
    try:
        if not problems.check(daemon.began is not None, "%s: plekdrvd did not serve: %s" % (stem, daemon.said())):
            return None, {}
        with open(art(stem + "_run.txt"), "w") as out:
            program = rp.Program(app, home, display.name, args=(), output=out, extra_env=extra_env)
        if not problems.check(program.started and program.window != "", "%s: the start opened no main window" % stem):
            program.process.kill()
            program.process.wait()
            return None, {}
        top = rp.transport_top(program)
        if before_play is not None:
            before_play(program, top)
        before = program.shot(art(stem + "_before_play.png"))
        program.click(PLAY[0], top + PLAY[1])
        problems.check(program.wait_for_change(before, display_box(program, top), art(stem + "_playing.png")) is not None,
                       "%s: the display did not change on Play" % stem)
        playing = seconds_written(output)
        if while_playing is not None:
            while_playing(program, top, output)
        # On the daemon's own time line: under load its clock stalls, and the wall clock runs ahead.
        rp.wait_until(lambda: program.process.poll() is not None or heard_out(output, playing), 60 * minutes)
        done = seconds_written(output)
        rp.wait_until(lambda: program.process.poll() is not None or seconds_written(output) >= done + 0.5)
        problems.check(program.process.poll() is None, "%s: the run ended while it played" % stem)
        program.shot(art(stem + "_played.png"))
        problems.check(program.quit() == 0, "%s: the run did not end cleanly" % stem)
    finally:
        daemon.stop()
    try:
        with open(art(stem + "_plekdrvd.log")) as f:
            faults = sound_path_faults(f.read())
    except OSError:
        faults = {}
    return (output if problems.check(os.path.exists(output), "%s: plekdrvd wrote no output" % stem) else None), faults


def played_until_sure(problems, stem, one_start, tries=5):
    """`one_start()` (a start that fills a row of what was heard and returns it with the daemon's own
    faults as row["faults"]) up to `tries` times: a start whose daemon lost periods of its own (a
    machine too busy for its clock) and whose check found problems says nothing sample for sample
    of the program's sound, and is played again. Problems found in each try stand."""
    unsure = []
    for _ in range(tries):
        found = len(problems.found)
        row = one_start()
        unsure = problems.found[found:] if row.get("faults") else []
        if not unsure:
            return row
        del problems.found[found:]
        print("%s: the daemon's sound path lost frames of its own (%s), and %s: played again"
              % (stem, row["faults"], "; ".join(unsure)), flush=True)
    for problem in unsure:
        problems.check(False, "%s (%d runs in a row, the daemon losing frames of its own in each)" % (problem, tries))
    return row


def checked_starts(app, artefacts, prefix, starts, table, table_name):
    """Runs `starts(plekdrvd, base, display, art)` (the check's starts: rows of what each heard) on an
    X server of its own, with the settings folders under a temporary folder `base` removed at the end
    (the daemon's socket in one must keep within a socket address's 108 bytes, which a folder among the
    artefacts can pass) and `art(name)` a path among the artefacts; the table of the rows is printed
    and written there as `table_name`."""
    artefacts = os.path.abspath(artefacts)  # the song's path is typed into the file chooser
    os.makedirs(artefacts, exist_ok=True)
    plekdrvd = os.path.join(os.path.dirname(os.path.abspath(app)), "plekdrvd")
    base = tempfile.mkdtemp(prefix=prefix)
    display = rp.Display()
    try:
        rows = starts(plekdrvd, base, display, lambda name: os.path.join(artefacts, name))
    finally:
        display.close()
        rp.remove_home(base)
    text = table(rows)
    print(text)
    with open(os.path.join(artefacts, table_name), "w") as f:
        f.write(text)


def table_text(heading, rows, line):
    """A table: its heading, then `line(row, show)` for each row, where show(value, form) gives "-"
    for a value not measured."""
    show = lambda value, form: "-" if value is None else form % value  # noqa: E731
    return "\n".join([heading] + [line(r, show) for r in rows]) + "\n"
