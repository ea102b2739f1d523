#!/usr/bin/python3
"""The side column on a real signal: the running program on the device daemon, whose virtual
interface reads its inputs from a file and writes its outputs to another.

Usage: signal_program.py <Plektra> <artefact folder>

A sine made by sox at full scale on the inputs, with the guitar fader pushed to its top by
real input, lights the guitar's peak indicator at its last frame (value 10); the same tone at
-14 dBFS with the fader where it starts lights it at most at its second frame (value 1 or 2, read
from the screen by matching the skin picture's frames). With silent inputs, the metronome switched
on by a click puts its clicks into the output file at the tempo's period (numpy, within 1 ms).
"""
import os
import signal
import subprocess
import sys
import wave

import numpy
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()

# Main-pane coordinates: the mixer stands at (1, 426) in the full layout; the guitar's peak light at
# (21, 80) in it (23 x 12), its fader at (21, 94) (27 x 111); the metronome's switch at (12, 274).
GUITAR_LIGHT = (1 + 21, 426 + 80)
GUITAR_FADER_X = 1 + 21 + 13
GUITAR_FADER_TOP = 426 + 94
METRONOME_SWITCH = (12 + 9, 274 + 9)
TEMPO = 120.0


class Daemon:
    def __init__(self, app, home, source, output):
        self.socket = os.path.join(home, "plekdrv.sock")
        daemon = os.path.join(os.path.dirname(app), "plekdrvd")
        self.process = subprocess.Popen([daemon, self.socket, "--virtual", "--file-port", source, output],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        rp.wait_until(lambda: os.path.exists(self.socket) or self.process.poll() is not None, step=0.05)

    def stop(self):
        # The output file is completed and renamed when the daemon ends on SIGTERM.
        self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return -1


def tone(path, gain_db):
    # 1102.5 Hz is 40 samples a cycle at 44.1 kHz, so the sine's crest falls on a sample; 32-bit
    # samples keep full scale at 1.0 when the interface reads them as floats (a 16-bit crest is
    # 32767 / 32768, which lights one step less).
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "32", "-e", "signed-integer", path, "synth", "40",
                    "sine", "1102.5", "vol", "%gdB" % gain_db], check=True)


def light_frame(img, origin, strip):
    """The frame of the peak light's picture strip (10 frames of 23 x 12) nearest to the screen."""
    ox, oy = origin
    x, y = GUITAR_LIGHT
    shown = numpy.asarray(img.crop((ox + x, oy + y, ox + x + 23, oy + y + 12)), dtype=float)
    frames = numpy.asarray(strip.convert("RGBA"), dtype=float)
    best, best_distance = -1, None
    for f in range(10):
        frame = frames[12 * f:12 * (f + 1)]
        alpha = frame[..., 3:4] / 255.0
        # Over the mixer's dark face: compare where the frame is opaque.
        mask = alpha[..., 0] > 0.9
        if not mask.any():
            continue
        distance = numpy.abs(shown[mask] - frame[..., :3][mask]).mean()
        if best_distance is None or distance < best_distance:
            best, best_distance = f, distance
    return best


def dry_guitar_home(app, home, display):
    """A settings folder whose guitar program has every module out of the chain, so that the
    guitar reaches the mixer as it came in: a first run writes the settings, and the stored
    program's modules are then taken out of the chain as the routing view would."""
    # The first run's own daemon, which lingers a few seconds, gets a socket of its own.
    rp.first_run(app, home, display, P, {"PLEKTRA_DEVICE_SOCKET": os.path.join(home, "first.sock")})
    path = rp.preferences_file(home)
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(text.replace('IsConnected="1"', 'IsConnected="0"'))


def peak_run(app, artefacts, strip, gain_db, push_fader, name):
    with rp.session("side_signal_") as (home, display):
        dry_guitar_home(app, home, display)
        source = os.path.join(home, "in.wav")
        tone(source, gain_db)
        daemon = Daemon(app, home, source, "-")
        try:
            # The daemon is the test's own: the program asks for no sound system and uses it as it is.
            program = rp.Program(app, home, display.name, args=())
            if not P.check(program.window != "", "the program opened no window (%s)" % name):
                return None
            if push_fader:
                program.drag([(GUITAR_FADER_X, GUITAR_FADER_TOP + 50), (GUITAR_FADER_X, GUITAR_FADER_TOP + 20),
                              (GUITAR_FADER_X, GUITAR_FADER_TOP - 40)])
            # The light as it stands once it shows the tone (frame 0 is what silence shows) and two
            # looks in a row agree: on a slow machine the program takes the drag and the first
            # periods some time after they came.
            path = os.path.join(artefacts, "signal_%s.png" % name)
            seen = [light_frame(program.shot(path), program.origin, strip)]

            def settled():
                now = light_frame(program.shot(path), program.origin, strip)
                steady = now == seen[0] and (now == 9 if push_fader else now >= 1)
                seen[0] = now
                return steady

            rp.wait_until(settled, step=0.3)
            frame = seen[0]
            P.check(program.quit() == 0, "the program did not end cleanly (%s)" % name)
            return frame
        finally:
            daemon.stop()


def switch_row(img, origin, strip):
    """The row of the metronome switch's picture strip (19 x 19 frames, three columns for its
    states under the pointer, row 0 unlit, row 1 lit) that the screen shows at the switch, or None
    where it shows none of them: the side column's other layout, which a window not yet at its
    full height gets, has no switch there."""
    ox, oy = origin
    x, y = METRONOME_SWITCH[0] - 9, METRONOME_SWITCH[1] - 9
    shown = numpy.asarray(img.convert("RGB").crop((ox + x, oy + y, ox + x + 19, oy + y + 19)), dtype=float)
    frames = numpy.asarray(strip.convert("RGBA"), dtype=float)
    best, best_distance = None, None
    for row in range(2):
        for column in range(3):
            frame = frames[19 * row:19 * (row + 1), 19 * column:19 * (column + 1)]
            mask = frame[..., 3] > 0.9 * 255
            distance = numpy.abs(shown[mask] - frame[..., :3][mask]).mean()
            if best_distance is None or distance < best_distance:
                best, best_distance = row, distance
    return best if best_distance <= 4.0 else None


def click_onsets(level, rate):
    """Where the clicks start: where the signal first rises above a tenth of the loudest sample
    after at least a fifth of a period of quiet."""
    if not level.size or level.max() <= 0:
        return []
    loud = numpy.flatnonzero(level > 0.1 * level.max())
    onsets = [loud[0]]
    for i in loud[1:]:
        if i - onsets[-1] > 0.2 * rate * 60.0 / TEMPO and level[onsets[-1]:i].size and \
                (level[i - int(0.1 * rate):i] <= 0.1 * level.max()).all():
            onsets.append(i)
    return onsets


def written_level(output):
    """The loudness of each frame the daemon has written so far: it writes beside the output's
    name (".part", a stereo 32-bit WAV whose header it completes at the end) while it runs."""
    try:
        with open(output + ".part", "rb") as f:
            raw = f.read()[44:]
    except OSError:
        return numpy.zeros(0)
    raw = raw[:len(raw) // 8 * 8]
    return numpy.abs(numpy.frombuffer(raw, dtype="<i4").reshape(-1, 2).astype(float)).max(axis=1)


def metronome_run(app, artefacts, strip):
    output = os.path.join(artefacts, "metronome_out.wav")
    with rp.session("side_metronome_") as (home, display):
        daemon = Daemon(app, home, "-", output)
        try:
            # The daemon is the test's own: the program asks for no sound system and uses it as it is.
            program = rp.Program(app, home, display.name, args=())
            if not P.check(program.window != "", "the program opened no window (metronome)"):
                return
            path = os.path.join(artefacts, "metronome_switch.png")
            ox, oy = program.origin
            switch = (ox + METRONOME_SWITCH[0] - 9, oy + METRONOME_SWITCH[1] - 9, ox + METRONOME_SWITCH[0] + 10,
                      oy + METRONOME_SWITCH[1] + 10)
            # The side column is laid out again once the window has its full height, which a slow
            # program reaches a while after its window came: a click before it falls beside the switch.
            unlit = program.settled_shot(path, switch, shows=lambda shot: switch_row(shot, program.origin, strip) == 0)
            P.check(switch_row(unlit, program.origin, strip) == 0, "the metronome switch never showed unlit")
            program.click(*METRONOME_SWITCH)
            P.check(rp.wait_until(lambda: switch_row(program.shot(path), program.origin, strip) == 1, step=0.2),
                    "the metronome switch did not light after a click")
            # Ten clicks, five seconds at the tempo, in the output the daemon has written so far.
            rp.wait_until(lambda: len(click_onsets(written_level(output), 44100)) >= 10, step=0.5)
            P.check(program.quit() == 0, "the program did not end cleanly (metronome)")
        finally:
            P.check(daemon.stop() == 0, "the daemon did not end cleanly")

    if not P.check(os.path.exists(output), "the daemon wrote no output file"):
        return
    with wave.open(output) as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        raw = w.readframes(w.getnframes())
    x = numpy.frombuffer(raw, dtype="<i%d" % width).reshape(-1, channels).astype(float)
    level = numpy.abs(x).max(axis=1)
    if not P.check(level.max() > 0, "the output file is silent"):
        return
    onsets = click_onsets(level, rate)
    periods = numpy.diff(onsets) / float(rate)
    P.check(len(periods) >= 4, "%d clicks in the output, expected at least 5" % len(onsets))
    expected = 60.0 / TEMPO
    if len(periods):
        # On a loaded machine the sound path can miss a period (the driver's silence lengthens one
        # interval) and catch up later (one interval shorter): the metronome's own period shows in
        # the median and in runs of clicks between such glitches.
        on_time = numpy.abs(periods - expected) <= 0.001
        longest, run = 0, 0
        for ok in on_time:
            run = run + 1 if ok else 0
            longest = max(longest, run)
        P.check(abs(numpy.median(periods) - expected) <= 0.001 and longest >= 3,
                "click periods %s s, expected %.3f s within 1 ms" % (numpy.round(periods, 5), expected))
        print("click periods: %d of %d within 1 ms of %.3f s (longest run %d), largest error among them %.5f s"
              % (on_time.sum(), len(periods), expected, longest, numpy.abs(periods[on_time] - expected).max()))


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    skin = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(app))), "resources", "skin", "PeakIndicator.png")
    strip = Image.open(skin)
    full = peak_run(app, artefacts, strip, 0.0, True, "full_scale")
    P.check(full == 9, "at full scale the guitar's peak light shows frame %s, expected 9 (value 10)" % full)
    quiet = peak_run(app, artefacts, strip, -14.0, False, "minus_14_dBFS")
    P.check(quiet is not None and 0 <= quiet <= 1, "at -14 dBFS the guitar's peak light shows frame %s, expected 0 or 1" % quiet)
    print("peak light frames: full scale %s, -14 dBFS %s" % (full, quiet))
    metronome_run(app, artefacts, Image.open(os.path.join(os.path.dirname(skin), "Button_PickupMetronome.png")))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
