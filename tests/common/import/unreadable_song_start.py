#!/usr/bin/python3
"""A last song whose file became unreadable neither holds the start nor goes unsaid, in the running program.

Usage: unreadable_song_start.py <Plektra> <artefact folder> [fifo|sparse-flac|refused]

A first run writes the settings and the library. The second run adds a 20 s song made by sox (a WAV,
or a FLAC) through File > Add to Library (Ctrl+O, the path typed into the file chooser), double clicks
it in All Music so that it plays, and quits with Ctrl+Q: the autoload then names it. The song's file
is then spoilt, as the case says:
  fifo         it is replaced by a FIFO that nobody writes to (opening it waited for a writer under
               the splash screen, and every later start the same);
  sparse-flac  it keeps its FLAC header (the STREAMINFO block) and is then zeros, 8 GB of them in a
               sparse file (the reader searched them for a frame: the start waited the 10 s the
               opening is given, said the folder was on a network or a disk that does not answer,
               and tried again at every start; a double click froze the window as long);
  refused      its permission lets nobody read it (mode 0000; root, whom no mode refuses, runs the
               third run without its right to read past the modes, through setpriv), and the start
               and the double click say the system's reason, not that the file may be damaged.
The third run must finish its start within a few seconds of the second's, and show the alert that
the last song could not be loaded, with a message (the one the program prints as well) that says
what the file is; Return closes it. A double click on the song in All Music then says within a few
seconds that the audio file cannot be read (not that it is not found, with the offer to search for
it, nor that it did not open in time); Return closes that too and Ctrl+Q ends the run. A fourth run
starts without the alert: nothing names the song now.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import running_plektra as rp  # noqa: E402
from read_text import compact, window_text  # noqa: E402

P = rp.Problems()
ALERT_TITLE = "The last song could not be loaded."
CANNOT_BE_READ = "The audio file cannot be read."
NULL_ID = "00000000000000000000000000000000"
# How much longer than the runs before it the start with the spoilt song may take, and how long the
# library may take to say that the song cannot be read, in seconds: the opening of a song is given
# 10 s, so a start or a pick that waited for it to end fails.
LATER_START = 6.0
PICK_ANSWER = 5.0


def make_fifo(path):
    os.remove(path)
    os.mkfifo(path)


def flac_header_before_zeros(path):
    """The file keeps its metadata blocks (the STREAMINFO first) and is zeros up to 8 GB after them."""
    with open(path, "rb") as f:
        data = f.read()
    at = 4
    while True:
        last, length = data[at] & 0x80, int.from_bytes(data[at + 1:at + 4], "big")
        at += 4 + length
        if last:
            break
    with open(path, "wb") as f:
        f.write(data[:at])
    os.truncate(path, 8 << 30)


def outlined(shot, box):
    """Whether the window at `box` (x, y, width, height) shows an alert's outline: its edge in one
    colour, which the pixels just inside it do not have."""
    x, y, w, h = box
    if w < 3 or h < 3:
        return False
    edge = [(x + i, y) for i in range(w)] + [(x + i, y + h - 1) for i in range(w)]
    edge += [(x, y + j) for j in range(h)] + [(x + w - 1, y + j) for j in range(h)]
    colours = {shot.getpixel(p) for p in edge}
    return len(colours) == 1 and shot.getpixel((x + 1, y + 1)) not in colours


def outline_shown(program, window, path):
    """The window's place (x, y, width, height) once a screenshot shows its outline there, or None."""
    box = program.geometry(window)
    return box if outlined(program.shot(path), box) else None


def unreadable(path):
    os.chmod(path, 0)


# The system's reason for a file that may not be read, as the English table words EACCES.
REFUSED = "cannot be opened (access is denied)"

# name: (the song's file, its sox arguments, how it is spoilt, what the start's message says of it,
# what the double click's alert says besides its title, or None when its words are not read)
CASES = {
    "fifo": ("last song.wav", ["-b", "16"], make_fifo, "does not open as audio", None),
    "sparse-flac": ("last song.flac", ["-b", "16"], flac_header_before_zeros, "is a FLAC file, but no audio follows its header", None),
    "refused": ("last song.wav", ["-b", "16"], unreadable, REFUSED, REFUSED),
}


def third_run(app, home, display, case, output):
    """The run that meets the spoilt song: for a refused file and root, without the capabilities
    that read past a file's mode."""
    if case == "refused" and os.geteuid() == 0:
        return rp.Program("/usr/bin/setpriv", home, display.name, output=output,
                          args=("--bounding-set=-dac_override,-dac_read_search", "--", app, "--sound=null"))
    return rp.Program(app, home, display.name, output=output)


def main(app, artefacts, case):
    name, sox_args, spoil, said_of_it, picked_says = CASES[case]
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("unreadable_song_") as (home, display):
        song = os.path.join(home, name)
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2"] + sox_args + [song, "synth", "20", "sine", "440", "vol", "-12dB"],
                       check=True)
        second, starts = rp.second_run(app, home, display, P)
        if second is None:
            return
        if not rp.add_to_library(second, song, P):
            second.process.kill()
            return
        second.shot(os.path.join(artefacts, "added.png"))
        # All Music shows the new song as its first row, under the transport strip.
        P.check(rp.pick_song(second, rp.transport_top(second), os.path.join(artefacts, "loaded.png")) is not None,
                "the display did not show the song added and double-clicked")
        P.check(second.quit() == 0, "the second run did not end cleanly")
        song_id = rp.preference(home, "//Autoload/@SongID")
        if not P.check(song_id not in ("", NULL_ID), "the autoload names no song after the second run"):
            return

        spoil(song)
        printed = os.path.join(artefacts, "third_run.txt")
        started = time.monotonic()
        with open(printed, "w") as output:
            third = third_run(app, home, display, case, output)
        waited = time.monotonic() - started
        if not P.check(third.started and third.window != "",
                       "no main window after %.0f s: the song's file held the start" % waited):
            third.process.kill()
            third.process.wait()
            return
        print("main window after %.1f s (the runs before: %s)" % (waited, ", ".join("%.1f s" % s for s in starts)))
        P.check(waited < max(starts) + LATER_START * rp.wait_scale(),
                "the start took %.1f s, the runs before at most %.1f s: it waited for the song's file" % (waited, max(starts)))
        alert = rp.wait_until(lambda: [w for w, name in rp.other_windows(third) if name == ALERT_TITLE])
        if P.check(alert, "no alert says the last song could not be loaded: %s" % rp.other_windows(third)):
            with open(printed, errors="replace") as f:
                message = [line for line in f if line.startswith("Plektra: ") and song in line]
            P.check(message and said_of_it in message[0], "the start's message does not say %r of the file: %s" % (said_of_it, message))
            # The alert's window is on the screen before its first paint: read once it shows its outline.
            box = rp.wait_until(lambda: outline_shown(third, alert[0], os.path.join(artefacts, "alert.png")))
            P.check(box, "the alert drew no outline")
            box = box or third.geometry(alert[0])
            area = (box[0], box[1], box[0] + box[2], box[1] + box[3])
            shown = third.settled_shot(os.path.join(artefacts, "alert.png"), area, lambda shot: outlined(shot, box))
            third.keys("Return", window=alert[0])
            P.check(rp.wait_until(lambda: not [w for w, name in rp.other_windows(third) if name == ALERT_TITLE]),
                    "Return did not close the alert")
            # And the main window repaints where it was some time after it went.
            closed = third.settled_shot(os.path.join(artefacts, "alert_closed.png"), area, lambda shot: not outlined(shot, box))
            P.check(rp.changed_box(shown, closed, area) is not None, "the alert drew nothing of its own")
        # Picking the song in the library says that its file cannot be read; it never offers to
        # search for a file that is there.
        top = rp.transport_top(third)
        picked = time.monotonic()
        rp.open_row(third, top)
        said = rp.wait_until(lambda: [(w, name) for w, name in rp.other_windows(third) if name])
        answered = time.monotonic() - picked
        third.shot(os.path.join(artefacts, "picked.png"))
        P.check([name for _, name in said] == [CANNOT_BE_READ],
                "picking the song showed %s, not %r" % ([name for _, name in said], CANNOT_BE_READ))
        if picked_says is not None and said:
            text = [""]

            def read():
                text[0] = window_text(third, said[0][0], os.path.join(artefacts, "picked_alert.png"))
                return compact(picked_says) in compact(text[0])

            rp.wait_until(read, step=0.5)
            print("the double click's alert says: %s" % text[0])
            P.check(compact(picked_says) in compact(text[0]), "the double click's alert does not say %r: %s" % (picked_says, text[0]))
        print("the library answered the pick after %.1f s" % answered)
        P.check(answered < PICK_ANSWER * rp.wait_scale(),
                "the library took %.1f s to answer the pick: it waited for the song's file" % answered)
        for w, _ in said:
            third.keys("Return", window=w)
        P.check(rp.wait_until(lambda: not [w for w, name in rp.other_windows(third) if name]), "the library's alert stayed open")
        P.check(third.alive(), "the program ended after its start")
        P.check(third.quit() == 0, "the third run did not end cleanly")

        fourth = rp.Program(app, home, display.name)
        P.check(fourth.started and fourth.window != "", "the fourth run opened no main window")
        # A start shows the alert of a last song that did not open before it writes its log's last
        # line, which `started` waited for, and its main window stood still a while since.
        P.check(not [w for w, name in rp.other_windows(fourth) if name == ALERT_TITLE], "the fourth run said it again")
        P.check(fourth.quit() == 0, "the fourth run did not end cleanly")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else "fifo")
    sys.exit(P.finish())
