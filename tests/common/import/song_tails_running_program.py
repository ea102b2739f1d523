#!/usr/bin/python3
"""Last songs whose file goes on past their audio, in every format, in the running program.

Usage: song_tails_running_program.py <Plektra> <artefact folder> [FORMAT ...]
   (plekdrvd is the one beside Plektra; FORMAT names some of FORMATS, all by default)

For each format (FLAC, MP3, M4A, Ogg Vorbis, Opus, WMA, WAV, AIFF) a settings folder of its own: a
first run writes the settings and the library, a second adds a 20 s song of that format through
File > Add to Library, double clicks it so that it plays and quits, so that the autoload names it. Then, for each tail, the song's file is made again as 2 s of a 440 Hz tone followed by the
tail (none; zeros to 300 MB, 1 GB and 8 GB, sparse; 50 MB of random bytes; the file's header again
and again up to 16 MB; the file cut 301 bytes short) and the program started with its sound through
a plekdrvd of the run's own with a file port. Each start must come up and stay up, show no alert,
state the song's length (the transport's total time, read off the screen with tesseract), play the
tone when Play is clicked (about 2 s of it in the daemon's output) and end cleanly; its peak
resident memory (VmHWM) may not grow more than 64 MB over the start with no tail. FFmpeg's lines in
the start log are counted. The table of what each start did is printed, and written to
song_tails.txt among the artefacts.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import running_plektra as rp  # noqa: E402
from file_port import heard_tone, read_output, silence_file  # noqa: E402
from read_text import read_text  # noqa: E402
from running_plektra import NULL_ID, PLAY, data_folder, name_last_song  # noqa: E402

P = rp.Problems()
SECONDS = 2.0
HZ = 440.0
GROWTH = 64 << 20
# The transport's total time (a label 40 by 12 at the display's right), from the strip's top.
TOTAL_TIME = (145 + 173 + 336, 6 + 20, 145 + 551 + 4, 6 + 38)

# Name, extension, ffmpeg's arguments, and what a cut may take with it: the frame or page it falls in
# (FFmpeg's Ogg pages of these songs hold about a second). DSF and DSDIFF songs are not here: the
# library takes no DSD file (File > Add to Library leaves the list empty), so none is ever a last song;
# the player's reading of them is checked by SongTailTest, the audio library's by DsdTailTest.
FORMATS = [
    ("FLAC", "flac", ["-c:a", "flac"], 0.5),
    ("MP3", "mp3", ["-c:a", "libmp3lame", "-b:a", "128k"], 0.5),
    ("M4A", "m4a", ["-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart"], 0.5),
    ("Ogg", "ogg", ["-c:a", "libvorbis", "-q:a", "4"], 1.05),
    ("Opus", "opus", ["-c:a", "libopus", "-b:a", "96k"], 1.05),
    ("WMA", "wma", ["-c:a", "wmav2", "-b:a", "128k"], 0.5),
    ("WAV", "wav", ["-c:a", "pcm_s16le"], 0.5),
    ("AIFF", "aiff", ["-c:a", "pcm_s16be"], 0.5),
]
CUT_LOSS = {f[0]: f[3] for f in FORMATS}
TAILS = ["none", "zeros 300 MB", "zeros 1 GB", "zeros 8 GB", "random 50 MB", "header x 16 MB", "cut"]

def make_song(path, fmt, seconds):
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "aevalsrc=0.5*sin(2*PI*%g*t)|0.5*sin(2*PI*%g*t):s=44100:d=%g" % (HZ, HZ, seconds)] + fmt[2] + [path],
                   check=True)


def audio_start(path, fmt):
    """Where the audio begins: what comes before it is the file's header."""
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "packet=pos", "-read_intervals",
                          "%+#1", "-of", "csv=p=0", path], stdout=subprocess.PIPE, text=True, check=True).stdout
    return int(out.split()[0].split(",")[0])


def make_tail(path, fmt, tail):
    make_song(path, fmt, SECONDS)
    size = os.path.getsize(path)
    if tail.startswith("zeros"):
        total = {"zeros 300 MB": 300 << 20, "zeros 1 GB": 1 << 30, "zeros 8 GB": 8 << 30}[tail]
        os.truncate(path, total)  # sparse, as a download that reserved its size leaves it
    elif tail == "random 50 MB":
        junk = numpy.random.default_rng(1234).integers(0, 256, 50 << 20, dtype=numpy.uint8).tobytes()
        with open(path, "ab") as f:
            f.write(junk)
    elif tail == "header x 16 MB":
        with open(path, "rb") as f:
            header = f.read(audio_start(path, fmt))
        with open(path, "ab") as f:
            f.write(header * ((16 << 20) // len(header) + 1))
    elif tail == "cut":
        os.truncate(path, size - 301)


def status_kb(pid, key):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(key):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def total_time(program, top, path):
    """The transport's total time as tesseract reads it (enlarged five times) once two readings
    agree, in seconds; None when none reads as a time."""
    ox, oy = program.origin
    box = (ox + TOTAL_TIME[0], oy + top + TOTAL_TIME[1], ox + TOTAL_TIME[2], oy + top + TOTAL_TIME[3])
    readings = [None]

    def read():
        text = read_text(program.shot(path).crop(box), path, scale=5, psm=7)
        found = re.search(r"(\d+):(\d\d)(?::(\d\d))?", text.replace(" ", ""))
        value = None
        if found:
            parts = [int(g) for g in found.groups() if g is not None]
            value = parts[0] * 60 + parts[1] if len(parts) == 2 else (parts[0] * 60 + parts[1]) * 60 + parts[2]
        agreed = value is not None and value == readings[0]
        readings[0] = value
        return agreed

    return readings[0] if rp.wait_until(read, step=0.5) else None


def media_lines(home):
    return sum(1 for line in rp.startup_log(home).splitlines() if line.startswith("Media decoder: "))


def one_start(app, plekdrvd, home, display, fmt, tail, art):
    """One start with the song's file as the tail makes it: what it did, as a row of the table."""
    row = {"format": fmt[0], "tail": tail, "up": False, "played": 0.0, "stated": None, "hwm": None, "alerts": [], "log": 0,
           "status": None}
    stem = "%s_%s" % (fmt[0], tail.replace(" ", "_"))
    quiet, output = os.path.join(home, "silence.wav"), art(stem + "_output.wav")
    silence_file(quiet, 60)
    logged = media_lines(home)
    daemon = rp.FilePortDaemon(plekdrvd, os.path.join(home, "plekdrv.sock"), quiet, output, art(stem + "_plekdrvd.log"))
    try:
        if not P.check(daemon.began is not None, "%s, %s: plekdrvd did not serve: %s" % (fmt[0], tail, daemon.said())):
            return row
        with open(art(stem + "_run.txt"), "w") as out:
            program = rp.Program(app, home, display.name, args=(), output=out)
        row["up"] = program.started and program.window != "" and program.alive()
        if not row["up"]:
            program.process.kill()
            program.process.wait()
            row["status"] = program.process.returncode
            return row
        top = rp.transport_top(program)
        row["stated"] = total_time(program, top, art(stem + "_total.png"))
        row["alerts"] = [name for _, name in rp.other_windows(program)]
        program.click(PLAY[0], top + PLAY[1])
        # The song plays out; the list holds nothing after it.
        ended = rp.wait_until(lambda: not program.alive(), SECONDS + 4.0)
        program.shot(art(stem + ".png"))
        row["hwm"] = status_kb(program.process.pid, "VmHWM:")
        row["up"] = not ended
        row["status"] = program.quit() if not ended else program.process.returncode
    finally:
        daemon.stop()
    if os.path.exists(output):
        row["played"] = heard_tone(read_output(output))[0]
        os.remove(output)  # a long silence file each; the table keeps what was heard
    row["log"] = media_lines(home) - logged
    return row


def run_format(app, plekdrvd, base, display, fmt, art):
    rows = []
    home = tempfile.mkdtemp(prefix="tails_%s_" % fmt[0].lower(), dir=base)
    try:
        song = os.path.join(home, "song tail.%s" % fmt[1])
        make_song(song, fmt, 20)
        own_daemon = {"PLEKTRA_DEVICE_SOCKET": os.path.join(home, "first.sock")}
        rp.first_run(app, home, display, P, own_daemon)
        second = rp.Program(app, home, display.name, extra_env=own_daemon)
        if not P.check(second.window != "", "%s: the second run opened no window" % fmt[0]):
            return rows
        if name_last_song(second, home, song, lambda name: art("%s_%s" % (fmt[0], name)), P) is None:
            P.check(False, "%s: the song could not be added and named for the next start" % fmt[0])
            return rows
        for tail in TAILS:
            make_tail(song, fmt, tail)
            rows.append(one_start(app, plekdrvd, home, display, fmt, tail, art))
            # A song that played to its end with nothing after it in the list is no longer named for
            # the next start (nor is one that failed to open): it is named again.
            if rp.preference(home, "//Autoload/@SongID") in ("", NULL_ID) or os.path.exists(
                    os.path.join(data_folder(home), "SongBeingOpened.xml")):
                make_song(song, fmt, 20)
                if not rp.play_again_and_quit(rp.Program(app, home, display.name, extra_env=own_daemon), home, art("%s_again.png" % fmt[0]), P):
                    return rows
    finally:
        rp.remove_home(home)
    return rows


def judge(rows):
    base = next((r["hwm"] for r in rows if r["tail"] == "none" and r["hwm"]), None)
    for r in rows:
        where = "%s, %s" % (r["format"], r["tail"])
        P.check(r["up"] and r["status"] == 0, "%s: the start did not come up, stay up and end cleanly (status %s)" % (where, r["status"]))
        P.check(not r["alerts"], "%s: the start showed %s" % (where, r["alerts"]))
        least = SECONDS - 0.4 - (CUT_LOSS[r["format"]] if r["tail"] == "cut" else 0.0)
        P.check(least <= r["played"] <= SECONDS + 0.4, "%s: %.2f s of the tone played, not the song's %.0f s" % (where, r["played"], SECONDS))
        P.check(r["stated"] is not None and abs(r["stated"] - SECONDS) <= 1, "%s: the stated length is %s s" % (where, r["stated"]))
        if base is not None and r["hwm"] is not None:
            P.check((r["hwm"] - base) * 1024 <= GROWTH, "%s: the peak resident memory grew %d MB" % (where, (r["hwm"] - base) // 1024))


def table(rows):
    lines = ["format  tail            came up  played s  stated  VmHWM MB  growth MB  media log lines  alerts"]
    bases = {r["format"]: r["hwm"] for r in rows if r["tail"] == "none" and r["hwm"]}
    for r in rows:
        base = bases.get(r["format"])
        growth = "%d" % ((r["hwm"] - base) // 1024) if r["hwm"] and base else "-"
        stated = "-" if r["stated"] is None else "%d:%02d" % divmod(r["stated"], 60)
        lines.append("%-7s %-15s %-8s %8.2f  %6s  %8s  %9s  %15d  %s" % (
            r["format"], r["tail"], "yes" if r["up"] else "NO (%s)" % r["status"], r["played"], stated,
            "%d" % (r["hwm"] // 1024) if r["hwm"] else "-", growth, r["log"], "; ".join(r["alerts"]) or "none"))
    return "\n".join(lines) + "\n"


def main(app, artefacts, names):
    artefacts = os.path.abspath(artefacts)  # the song's path is typed into the file chooser
    os.makedirs(artefacts, exist_ok=True)
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    plekdrvd = os.path.join(os.path.dirname(os.path.abspath(app)), "plekdrvd")
    # The settings folders lie beside the artefacts: an 8 GB sparse file, a 50 MB tail, each removed.
    base = tempfile.mkdtemp(prefix="homes_", dir=artefacts)
    display = rp.Display()
    rows = []
    try:
        for fmt in FORMATS:
            if not names or fmt[0] in names:
                rows += run_format(app, plekdrvd, base, display, fmt, art)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    judge(rows)
    text = table(rows)
    print(text)
    with open(art("song_tails.txt"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
    sys.exit(P.finish())
