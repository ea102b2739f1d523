#!/usr/bin/python3
"""The virtual interface's expression pedal sweeps a wah in the running program.

Usage: wah_pedal_running_program.py <Plektra> <artefact folder>   (plekdrvd is the one beside Plektra)

plekdrvd serves the program's socket with a file port: white noise in, the interface's output to a
WAV file. The program starts on it, and Pedal FX 1's catalog (a click on its model name) chooses
ALDOR WAH, which takes the expression pedal. plekdrvd --control then holds the pedal at the heel,
at the toe and at the heel again, a few seconds each. After the quit (and a second start that finds
the wah still there) numpy finds the peak of the output's spectrum in each stretch: it must climb
well over an octave from heel to toe and come back.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time
import wave

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import footswitch_running_program as drive  # noqa: E402

header, shared, check = drive.header, drive.shared, drive.check
RATE = 44100
# Where the default program's Pedal FX 1 model name and the catalog's ALDOR WAH and OK lie, from
# the main window's top-left corner (the window is 1280 x 1024's own, with no window manager).
PEDAL_FX1_NAME = (305, 196)
CATALOG_WAH = (437, 154)
CATALOG_OK = (757, 636)
RACK_SWITCH = None


def noise_file(path, seconds):
    rng = numpy.random.default_rng(65)
    samples = (rng.standard_normal((seconds * RATE, 2)) * 0.004 * 32767).clip(-32767, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())


def read_output(path):
    with wave.open(path, "rb") as w:
        width, channels, frames = w.getsampwidth(), w.getnchannels(), w.getnframes()
        data = numpy.frombuffer(w.readframes(frames), dtype={2: "<i2", 4: "<i4"}[width]).reshape(-1, channels)
    return data[:, 0].astype(numpy.float64) / float(2 ** (8 * width - 1))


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


def window_origin(program):
    x, y, _, _ = drive.geometry(program, program.window)
    return x, y


def main(app, artefacts):
    plekdrvd = os.path.join(os.path.dirname(os.path.abspath(app)), "plekdrvd")
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp(prefix="wah_run_")
    display = shared.Display()
    noise, output = os.path.join(home, "noise.wav"), os.path.join(artefacts, "wah_output.wav")
    noise_file(noise, 180)
    socket = os.path.join(home, "plekdrv.sock")
    log = open(os.path.join(artefacts, "wah_plekdrvd.log"), "w")
    daemon = subprocess.Popen([plekdrvd, socket, "--virtual", "--cpu", "none", "--file-port", noise, output], stdout=log, stderr=log)
    try:
        began = None
        for _ in range(100):
            if "serving on" in open(log.name).read():
                began = time.monotonic()
                break
            time.sleep(0.1)
        if not check(began is not None, "plekdrvd did not serve: %s" % open(log.name).read()):
            return
        program, origin = header.start(app, home, display)
        if program is None:
            return
        wx, wy = window_origin(program)
        program.xdo("mousemove", "--sync", str(wx + PEDAL_FX1_NAME[0]), str(wy + PEDAL_FX1_NAME[1]), "click", "1")
        time.sleep(1.5)
        program.shot(os.path.join(artefacts, "wah_catalog.png"))
        program.xdo("mousemove", "--sync", str(wx + CATALOG_WAH[0]), str(wy + CATALOG_WAH[1]), "click", "1")
        time.sleep(0.8)
        program.xdo("mousemove", "--sync", str(wx + CATALOG_OK[0]), str(wy + CATALOG_OK[1]), "click", "1")
        time.sleep(1.5)
        program.shot(os.path.join(artefacts, "wah_chosen.png"))

        stretches = []
        for move in ("pedal=0", "pedal=1023", "pedal=0"):
            at = time.monotonic() - began
            if not drive.control(plekdrvd, socket, move):
                break
            stretches.append((move, at))
            time.sleep(2.5)
            program.shot(os.path.join(artefacts, "wah_%d.png" % len(stretches)))
            time.sleep(2.5)
        check(program.quit() == 0, "the program did not end cleanly")
        again, _ = header.start(app, home, display)
        if again is not None:
            again.shot(os.path.join(artefacts, "wah_second_start.png"))
            check(again.quit() == 0, "the second start did not end cleanly")
        daemon.send_signal(signal.SIGTERM)
        daemon.wait(timeout=30)
        if not check(os.path.exists(output), "plekdrvd wrote no output"):
            return
        heard = read_output(output)
        peaks = []
        for move, at in stretches:
            # A second for the pedal's poll and glide, a second spare before the next move.
            peak, level = peak_frequency(heard, at + 1.5, at + 4.0)
            peaks.append(peak)
            print("%s at %.1f s: peak %s Hz, level %.4f" % (move, at, peak, level))
            check(level > 1e-4, "silence after %s" % move)
        if check(len(peaks) == 3 and None not in peaks, "peaks %s" % peaks):
            heel, toe, back = peaks
            check(toe > 2.0 * heel, "the wah's peak went from %.0f Hz at the heel to %.0f Hz at the toe" % (heel, toe))
            check(back < toe / 2.0, "the wah's peak stayed at %.0f Hz back at the heel (%.0f Hz at the toe)" % (back, toe))
    finally:
        if daemon.poll() is None:
            daemon.kill()
            daemon.wait()
        log.close()
        display.close()


if __name__ == "__main__":
    header.routing_driver.run(main, shared)
