#!/usr/bin/python3
"""A start-up alert takes the keyboard focus as it shows and answers Return, start after start, in the
running program.

Usage: startup_alert_keys_running_program.py <Plektra> <artefact folder> <desktop> <starts>

A first run writes the settings and the library. The second adds a 20 s song made by sox through
File > Add to Library (Ctrl+O, the path typed into the file chooser), double clicks it in All Music
so that it plays, and quits with Ctrl+Q: the autoload then names it. The song's file is then
replaced by a FIFO that nobody writes to, and the settings as that run left them are kept aside.
Each of the `starts` that follow begins with those settings put back, so that its start says again,
in an alert, that the last song could not be loaded. Once X says that the alert has the keyboard
focus (the check gives it none), Return is pressed through the X server into whichever window has
the focus: the alert goes, and Ctrl+Q then ends the run with status 0.

`desktop` is where the starts run:
  late-window-manager  a window manager that maps each window half a second after it was asked
                       to and gives no window the focus, while another program's window holds it
                       (tests/support/bare_desktop.py): the toolkit's own request for the alert's
                       focus came while its window was not yet on the screen, and nothing asked
                       again, so the alert stood unfocused and Return went to the other program;
  loaded               openbox, the X server, the window manager and the program pinned to two of
                       the processors this check may use, beside busy loops the check makes on them.
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import bare_desktop  # noqa: E402
import running_plektra as rp  # noqa: E402

P = rp.Problems()
EN = {"LANGUAGE": "en"}
ALERT = "^The last song could not be loaded\\.$"
NULL_ID = "00000000000000000000000000000000"
# Busy loops on each processor the loaded starts run on.
LOOPS_PER_PROCESSOR = 4


class StartingProgram(rp.Program):
    """The program handed over as soon as its start has finished, without waiting for its main window
    to settle: the alert shows at the end of the start, and it is the alert the keys are for."""

    def settled_window(self):
        return ""


def settings_folder(home):
    return os.path.join(home, "config")


def prepare(app, home, display, artefacts):
    """The runs that leave the autoload naming a song whose file became a FIFO; the settings they
    left, kept aside (their folder), or None when a step failed."""
    song = os.path.join(home, "songs", "last song.wav")
    os.makedirs(os.path.dirname(song))
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", song, "synth", "20", "sine", "440", "vol", "-12dB"],
                   check=True)
    rp.first_run(app, home, display, P, EN)
    second = rp.Program(app, home, display.name, extra_env=EN)
    if not P.check(second.window != "", "the second run opened no window"):
        return None
    if not rp.add_to_library(second, song, P):
        second.process.kill()
        second.process.wait()
        return None
    if not P.check(rp.pick_song(second, rp.transport_top(second), os.path.join(artefacts, "played.png")) is not None,
                   "the display did not show the song added and double-clicked"):
        # What the double click left: the row selected, its name's editor open, or nothing.
        second.shot(os.path.join(artefacts, "not_played.png"))
    P.check(second.quit() == 0, "the second run did not end cleanly")
    if not P.check(rp.preference(home, "//Autoload/@SongID") not in ("", NULL_ID), "the autoload names no song after the second run"):
        return None
    os.remove(song)
    os.mkfifo(song)
    kept = os.path.join(home, "settings after the song played")
    shutil.copytree(settings_folder(home), kept)
    return kept


def answer_alert(app, home, display, kept, artefacts, start):
    """One start with the kept settings: whether its alert took the focus, went on Return and the run
    ended on Ctrl+Q (the problems found are noted)."""
    shutil.rmtree(settings_folder(home))
    shutil.copytree(kept, settings_folder(home))
    with open(os.path.join(artefacts, "start.txt"), "w") as output:
        program = StartingProgram(app, home, display.name, extra_env=EN, output=output)
    try:
        if not P.check(program.started, "start %d did not finish" % start):
            return False
        alert = rp.wait_until(lambda: sorted(program.windows(ALERT), key=int))
        if not P.check(alert, "start %d showed no alert that the last song could not be loaded" % start):
            return False
        box = alert[0]
        if not P.check(rp.wait_until(lambda: rp.x_session.has_focus(program.env, box)),
                       "start %d: the alert did not take the keyboard focus; X gives it to %s" % (start, program.focused_window())):
            program.shot(os.path.join(artefacts, "unfocused_start%d.png" % start))
            return False
        program.press_where_focused("Return")
        if not P.check(rp.wait_until(lambda: not program.windows(ALERT)), "start %d: Return did not close the alert" % start):
            program.shot(os.path.join(artefacts, "unanswered_start%d.png" % start))
            return False
        return P.check(program.quit() == 0, "start %d did not end cleanly on Ctrl+Q" % start)
    finally:
        if program.alive():
            program.process.kill()
            program.process.wait()


def busy_loops(processors):
    """Loops that keep `processors` busy, each as long as this check lives: one ended from outside
    leaves none behind."""
    loop = "while kill -0 %d 2>/dev/null; do :; done" % os.getpid()
    return [subprocess.Popen(["/bin/sh", "-c", loop]) for _ in range(LOOPS_PER_PROCESSOR * len(processors))]


def main(app, artefacts, desktop, starts):
    os.makedirs(artefacts, exist_ok=True)
    if desktop == "loaded":
        # Everything started from here on (the X server, openbox, the program, the loops) shares
        # two processors.
        processors = sorted(os.sched_getaffinity(0))[:2]
        os.sched_setaffinity(0, processors)
    with rp.session("startup_alert_keys_") as (home, display):
        stand_ins, loops = [], []
        try:
            if desktop == "loaded":
                stand_ins.append(rp.WindowManager(display.name))
            kept = prepare(app, home, display, artefacts)
            if kept is None:
                return
            if desktop == "late-window-manager":
                manager = bare_desktop.LateWindowManager(display.name)
                stand_ins.append(manager)
                if not P.check(manager.ready, "the late window manager did not take the display over"):
                    return
                holder = bare_desktop.FocusHolder(display.name)
                stand_ins.append(holder)
                if not P.check(holder.window, "the other program's window did not get the focus"):
                    return
            else:
                loops = busy_loops(processors)
            env = dict(os.environ, DISPLAY=display.name)
            for start in range(1, starts + 1):
                # The other program has the focus again as the program starts, as after the user's
                # last key in it.
                if desktop == "late-window-manager":
                    P.check(rp.x_session.focus(env, holder.window), "the other program's window did not get the focus back")
                if not answer_alert(app, home, display, kept, artefacts, start):
                    break
            else:
                print("%d start-up alerts answered" % starts)
        finally:
            for loop in loops:
                loop.kill()
                loop.wait()
            for stand_in in reversed(stand_ins):
                stand_in.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]))
    sys.exit(P.finish())
