#!/usr/bin/python3
"""Compares measured complex gains with scipy.signal.freqz of the sections they should come from.

stdin: the kind on the first line ("phaser a resonance dry wet", "svf bandGain lowGain damping F...",
or "biquad b0 b1 b2 a1 a2 delay"),
then one line "frequency re im" per measured gain (rate 44100). Prints the largest difference.
"""
import sys

import numpy as np
from scipy import signal

FS = 44100.0


def main():
    lines = [l for l in sys.stdin.read().split("\n") if l.strip()]
    head = lines[0].split()
    rows = np.array([[float(x) for x in l.split()] for l in lines[1:]])
    freqs = rows[:, 0]
    measured = rows[:, 1] + 1j * rows[:, 2]
    z1 = np.exp(-2j * np.pi * freqs / FS)
    if head[0] == "phaser":
        a, r, dry, wet = (float(x) for x in head[1:5])
        # One all-pass section, (-a + z^-1) / (1 - a z^-1); six in series inside the resonance loop.
        _, stage = signal.freqz([-a, 1.0], [1.0, -a], worN=freqs, fs=FS)
        chain = stage ** 6
        # The phaser works on the input held from the previous sample.
        expected = z1 * (dry + wet * chain / (1.0 - r * z1 * chain))
    elif head[0] == "svf":
        # State-variable stages: band = band + F (x - M band - low), low = low + F band, so that
        # band = F (1 - z^-1) / den and low = F^2 / den, den = 1 + (F^2 + F M - 2) z^-1 + (1 - F M) z^-2.
        band_gain, low_gain, m = (float(x) for x in head[1:4])
        expected = np.zeros(len(freqs), dtype=complex)
        for f in (float(x) for x in head[4:]):
            den = [1.0, f * f + f * m - 2.0, 1.0 - f * m]
            _, band = signal.freqz([f, -f], den, worN=freqs, fs=FS)
            _, low = signal.freqz([f * f], den, worN=freqs, fs=FS)
            expected += band_gain * band + low_gain * low
    else:
        b0, b1, b2, a1, a2, delay = (float(x) for x in head[1:7])
        _, section = signal.freqz([b0, b1, b2], [1.0, -a1, -a2], worN=freqs, fs=FS)
        expected = section * z1 ** int(delay)
    print("%.9g" % np.max(np.abs(measured - expected)))


if __name__ == "__main__":
    main()
