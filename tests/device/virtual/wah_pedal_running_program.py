#!/usr/bin/python3
"""The virtual interface's expression pedal sweeps a wah in the running program, in each program.

Usage: wah_pedal_running_program.py <Plektra> <artefact folder>   (plekdrvd is the one beside Plektra)

plekdrvd serves the program's socket with a file port: white noise in, the interface's output to a
WAV file. The program starts on it, and Pedal FX 1's catalog (a click on its model name) chooses
ALDOR WAH, which takes the expression pedal. The slot is out of the chain in the program it starts
with (its tile in the routing view stands turned aside); the rack's switch turns the wah on, and the
tile must stand upright. plekdrvd --control then moves the pedal to the toe, the heel, the toe and
the heel again, each move seen in the rack's pedal picture and held a few seconds. Foot switch 2
then steps to the next program (plekdrvd --control switch2=press; its name in the header changes),
where the same is done again: the wah chosen there takes the pedal too. After the quit the stored
program holds the wah on, a second start shows its tile upright, and numpy finds the peak of the
output's spectrum in each stretch: in both programs it must climb well over an octave from heel to
toe and come back. Each stretch is found on the output's own time line: the daemon tells the output
frame at which each move reached it, and a clock that stalled on a loaded machine and skipped frames
leaves the file behind the wall clock.
"""
import os
import re
import sys
import tempfile
import time
import wave
import xml.etree.ElementTree as ET

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import effect_section as header  # noqa: E402
from effect_section import FilePortDaemon, check, remove_home, wait_until  # noqa: E402
from file_port import RATE, read_output, seconds_written  # noqa: E402
from virtual_interface import changed_name, control, settled_name  # noqa: E402

# Where the default program's Pedal FX 1 model name and the catalog's ALDOR WAH and OK lie, from
# the main window's top-left corner (the window is 1280 x 1024's own, with no window manager).
PEDAL_FX1_NAME = (305, 196)
CATALOG_WAH = (437, 154)
CATALOG_OK = (757, 636)
CATALOG_TITLE = (90, 60, 420, 100)
RACK_SWITCH = (195, 407)           # the effect rack's on/off lever
RACK_PEDAL = (470, 380, 550, 456)  # the ALDOR WAH's pedal picture in the rack
TILE_COLUMNS = (249, 319)          # Pedal FX 1's tile in the routing view, columns and rows searched
TILE_ROWS = (81, 261)
UPRIGHT_TOP = 140                  # an upright tile's gold outline begins below this row, a turned one above
# How long the pedal stays where it was moved: the stretch of output measured after it was seen there.
HOLD_SECONDS = 5.5


def noise_file(path, seconds):
    rng = numpy.random.default_rng(65)
    samples = (rng.standard_normal((seconds * RATE, 2)) * 0.004 * 32767).clip(-32767, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())


def peak_frequency(signal_, start, end):
    """The strongest frequency of an averaged, smoothed spectrum of [start, end) seconds."""
    part = signal_[int(start * RATE):int(end * RATE)]
    size = 4096
    if len(part) < 2 * size:
        return None, 0.0
    window = numpy.hanning(size)
    spectra = [numpy.abs(numpy.fft.rfft(part[i:i + size] * window)) ** 2 for i in range(0, len(part) - size, size // 2)]
    power = numpy.convolve(numpy.mean(spectra, axis=0), numpy.ones(9) / 9, mode="same")
    freqs = numpy.fft.rfftfreq(size, 1.0 / RATE)
    band = (freqs >= 150) & (freqs <= 6000)
    return float(freqs[band][numpy.argmax(power[band])]), float(numpy.sqrt(numpy.mean(part ** 2)))


def tile_top(image, wx, wy):
    """The first row (from the window's corner) with gold of Pedal FX 1's tile or its selection, or None."""
    box = (wx + TILE_COLUMNS[0], wy + TILE_ROWS[0], wx + TILE_COLUMNS[1], wy + TILE_ROWS[1])
    pixels = numpy.asarray(image.convert("RGB").crop(box)).astype(int)
    gold = (pixels[:, :, 0] > 150) & (pixels[:, :, 1] > 90) & (pixels[:, :, 2] < 90)
    rows = numpy.nonzero(gold.any(axis=1))[0]
    return None if len(rows) == 0 else TILE_ROWS[0] + int(rows[0])


def stored_pedal_slot(home):
    """The attributes of Pedal1 in the program the quit stored for the next start ({} when missing)."""
    for folder, _, files in os.walk(home):
        if "Preferences.xml" in files:
            root = ET.parse(os.path.join(folder, "Preferences.xml")).getroot()
            slot = root.find("./Autoload/EditedState/Item[@Type='EffectEx']/Pedal1")
            if slot is None:
                slot = root.find(".//EditedState/Item/Pedal1")
            return dict(slot.attrib) if slot is not None else {}
    return {}


def sweep_wah(program, plekdrvd, socket, output, wx, wy, shot, label):
    """Chooses ALDOR WAH for Pedal FX 1 from its catalog, turns the slot on and moves the pedal to
    the toe, the heel, the toe and the heel, each held for HOLD_SECONDS of the daemon's `output`:
    for the last three, the move and the seconds from its reaching the daemon to the rack showing
    it; None when a step did not happen."""
    before = program.shot(shot("wah_%s_start.png" % label))
    program.click_at(wx + PEDAL_FX1_NAME[0], wy + PEDAL_FX1_NAME[1])
    title = (wx + CATALOG_TITLE[0], wy + CATALOG_TITLE[1], wx + CATALOG_TITLE[2], wy + CATALOG_TITLE[3])
    catalog = program.wait_for_change(before, title, shot("wah_%s_catalog.png" % label))
    if not check(catalog is not None, "no catalog opened on Pedal FX 1's model name (%s program)" % label):
        return None
    program.click_at(wx + CATALOG_WAH[0], wy + CATALOG_WAH[1])
    chosen = program.wait_for_change(catalog, (wx + 90, wy + 90, wx + 860, wy + 600), shot("wah_%s_in_catalog.png" % label))
    check(chosen is not None, "the catalog did not show ALDOR WAH as its choice (%s program)" % label)
    program.click_at(wx + CATALOG_OK[0], wy + CATALOG_OK[1])
    closed = program.wait_for_change(chosen or catalog, title, shot("wah_%s_chosen.png" % label))
    if not check(closed is not None, "the catalog did not close on OK (%s program)" % label):
        return None
    top = tile_top(closed, wx, wy)
    print("%s program: the wah's tile begins at row %s out of the chain" % (label, top))
    check(top is not None and top < UPRIGHT_TOP, "the slot out of the chain shows its tile upright (row %s)" % top)

    # The rack's switch turns the wah on: its tile stands up in the chain.
    program.click_at(wx + RACK_SWITCH[0], wy + RACK_SWITCH[1])
    last = [closed]

    def upright():
        last[0] = program.shot(shot("wah_%s_on.png" % label))
        found = tile_top(last[0], wx, wy)
        return found is not None and found >= UPRIGHT_TOP

    check(wait_until(upright), "the rack's switch did not put the wah's tile upright in the chain (row %s)"
          % tile_top(last[0], wx, wy))
    # Out of the way of the pictures that are compared below.
    program.move_to(wx + 5, wy + 5)

    stretches = []
    pedal = (wx + RACK_PEDAL[0], wy + RACK_PEDAL[1], wx + RACK_PEDAL[2], wy + RACK_PEDAL[3])
    # The pedal starts at the heel, where the interface already reports it: the toe comes first, so
    # that the heel measured is a move.
    for number, move in enumerate(("pedal=1023", "pedal=0", "pedal=1023", "pedal=0")):
        before = program.shot(shot("wah_%s_before_%d.png" % (label, number)))
        if not control(plekdrvd, socket, move):
            return None
        sent = time.monotonic()
        moved = program.wait_for_change(before, pedal, shot("wah_%s_%d.png" % (label, number)))
        # The sound is measured all the same: it tells whether the pedal reached the wah.
        check(moved is not None, "the rack's pedal picture did not follow %s (%s program)" % (move, label))
        seen = time.monotonic() - sent
        # The stretch measured: the pedal stays until the output holds HOLD_SECONDS more, on its own
        # time line (a daemon's clock that stalls on a loaded machine writes less than the wall
        # clock passes).
        shown_at = seconds_written(output)
        wait_until(lambda: seconds_written(output) >= shown_at + HOLD_SECONDS, step=0.2)
        if number > 0:
            stretches.append((move, seen))
    return stretches


def main(app, artefacts):
    plekdrvd = os.path.join(os.path.dirname(os.path.abspath(app)), "plekdrvd")
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp(prefix="wah_run_")
    display = header.Display()
    noise, output = os.path.join(home, "noise.wav"), os.path.join(artefacts, "wah_output.wav")
    noise_file(noise, 300)
    socket = os.path.join(home, "plekdrv.sock")
    daemon = FilePortDaemon(plekdrvd, socket, noise, output, os.path.join(artefacts, "wah_plekdrvd.log"))
    try:
        if not check(daemon.began is not None, "plekdrvd did not serve: %s" % daemon.said()):
            return
        # The daemon is the test's own: the program asks for no sound system and uses it as it is.
        program, origin = header.start(app, home, display, args=())
        if program is None:
            return
        wx, wy = program.window_origin()
        print("window at %d, %d" % (wx, wy))
        shot = lambda name: os.path.join(artefacts, name)  # noqa: E731
        programs = []
        first = sweep_wah(program, plekdrvd, socket, output, wx, wy, shot, "first")
        if first is None:
            program.quit()
            return
        programs.append(("first", first))
        # Foot switch 2: the next program, whose Pedal FX 1 stands where the first one's did.
        hx, hy = origin
        name = settled_name(program, hx, hy, shot("wah_name_first.png"))
        if check(name is not None, "the first program's name never settled") and control(plekdrvd, socket, "switch2=press"):
            stepped = changed_name(program, hx, hy, name, shot("wah_name_second.png"))
            if check(stepped is not None, "foot switch 2 did not step to another program"):
                second = sweep_wah(program, plekdrvd, socket, output, wx, wy, shot, "second")
                if second is not None:
                    programs.append(("second", second))
        check(program.quit() == 0, "the program did not end cleanly")
        slot = stored_pedal_slot(home)
        print("stored Pedal1: %s" % {k: slot.get(k) for k in ("Model", "IsConnected", "IsBypassed")})
        check(slot.get("Model") == "3" and slot.get("IsConnected") == "1" and slot.get("IsBypassed") == "0",
              "the stored program does not hold the wah on in Pedal FX 1: %s" % slot)
        again, _ = header.start(app, home, display, args=())
        if again is not None:
            ax, ay = again.window_origin()
            top = tile_top(again.shot(os.path.join(artefacts, "wah_second_start.png")), ax, ay)
            check(top is not None and top >= UPRIGHT_TOP, "the second start shows the wah's tile out of the chain (row %s)" % top)
            check(again.quit() == 0, "the second start did not end cleanly")
        daemon.stop()
        if not check(os.path.exists(output), "plekdrvd wrote no output"):
            return
        heard = read_output(output)
        # Every move as the daemon took it, in order: (what, output frame).
        controls = [(m.group(1), int(m.group(2))) for m in re.finditer(
            r"control: (pedal \d+|switch\d) .* at output frame (\d+)", daemon.said())]
        pedal_moves = [i for i, (what, _) in enumerate(controls) if what.startswith("pedal")]
        check(len(programs) == 2, "the wah was swept in %d of the two programs" % len(programs))
        for index, (label, stretches) in enumerate(programs):
            peaks = []
            for number, (move, shown_after) in enumerate(stretches, start=1):
                which = 4 * index + number
                if not check(which < len(pedal_moves), "the daemon's log holds no output frame of %s in the %s program" % (move, label)):
                    peaks.append(None)
                    continue
                at = controls[pedal_moves[which]][1] / RATE + shown_after
                following = controls[pedal_moves[which] + 1][1] / RATE if pedal_moves[which] + 1 < len(controls) else len(heard) / RATE
                # From a second after the rack showed the move (the glide takes 40 ms) to a second
                # before the next move, and never into it.
                peak, level = peak_frequency(heard, at + 1.0, min(at + HOLD_SECONDS - 1.0, following - 0.5))
                peaks.append(peak)
                print("%s program, %s at %.1f s: peak %s Hz, level %.4f" % (label, move, at, peak, level))
                check(level > 1e-4, "silence after %s in the %s program" % (move, label))
            if check(len(peaks) == 3 and None not in peaks, "peaks %s in the %s program" % (peaks, label)):
                heel, toe, back = peaks
                check(toe > 2.0 * heel, "the %s program's wah peak went from %.0f Hz at the heel to %.0f Hz at the toe" % (label, heel, toe))
                check(back < toe / 2.0, "the %s program's wah peak stayed at %.0f Hz back at the heel (%.0f Hz at the toe)"
                      % (label, back, toe))
    finally:
        daemon.stop()
        display.close()
        remove_home(home)


if __name__ == "__main__":
    header.run(main)
