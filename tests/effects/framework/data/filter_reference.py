#!/usr/bin/python3
"""Reference magnitudes of the units' filter designs, computed in double precision and evaluated with
scipy.signal.freqz. Prints one line per case: design fs fc gain q f magnitude.

Each design below is written from its textbook form (bilinear shelves, RBJ-style peaking with the
units' constant-peak band-pass), independently of the C++ code under test.
"""
import math

import numpy as np
from scipy import signal

FREQS = [20.0, 100.0, 440.0, 1000.0, 3581.0, 8000.0, 15000.0, 20000.0]


def one_pole_low(fs, fc, gain, q):
    p = math.exp(-2 * math.pi * fc / fs)
    return [1 - p], [1, -p]


def one_pole_high(fs, fc, gain, q):
    p = math.exp(-2 * math.pi * fc / fs)
    return [(1 + p) / 2, -(1 + p) / 2], [1, -p]


def band_pass(fs, fc, gain, q):
    w = 2 * math.pi * fc / fs
    s, c = math.sin(w), math.cos(w)
    d = 2 * q + s
    a1, a2 = 4 * q * c / d, -(2 * q - s) / d
    b0 = (1 + a2) / 2
    return [b0, -b0], [1, -a1, -a2]


def peaking(fs, fc, gain, q):
    if gain == 0:
        return [1.0], [1.0]
    g = 10 ** (gain / 20)
    w = 2 * math.pi * fc / fs
    s, c = math.sin(w), math.cos(w)
    qq = q * g if gain < 0 else q
    d = 2 * qq + s
    a1, a2 = 4 * qq * c / d, -(2 * qq - s) / d
    bp = (1 + a2) / 2  # band-pass gain: b = [bp, 0, -bp]
    k = g - 1
    return [1 + k * bp, -a1, -a2 - k * bp], [1, -a1, -a2]


def bilinear_shelf(kz, kp):
    """First-order section (s + kz)/(s + kp)·(kp/kz) through s = (1 − z⁻¹)/(1 + z⁻¹): unity at DC.
    kz and kp are prewarped corners, tan(π·f/fs)."""
    b = [1 + kz, kz - 1]
    a = [1 + kp, kp - 1]
    scale = kp / kz
    return [x * scale / a[0] for x in b], [1, a[1] / a[0]]


def prewarp(fs, fc):
    return math.tan(math.pi * fc / fs)


def high_shelf_begin(fs, fc, gain, q):
    # Boost: zero at fc, pole a factor G above; cut: pole at fc, zero a factor 1/G above.
    g, k = 10 ** (gain / 20), prewarp(fs, fc)
    return bilinear_shelf(k, k * g) if gain > 0 else bilinear_shelf(k / g, k)


def high_shelf_end(fs, fc, gain, q):
    # Boost: pole at fc, zero a factor G below; cut: zero at fc, pole a factor G below.
    g, k = 10 ** (gain / 20), prewarp(fs, fc)
    return bilinear_shelf(k / g, k) if gain > 0 else bilinear_shelf(k, k * g)


def low_shelf(fs, fc, gain, q):
    # G at DC, unity at Nyquist; the transition starts at fc.
    g, k = 10 ** (gain / 20), prewarp(fs, fc)
    b, a = bilinear_shelf(k * g, k) if gain > 0 else bilinear_shelf(k, k / g)
    return [x * g for x in b], a


DESIGNS = {
    "lowpass": one_pole_low,
    "highpass": one_pole_high,
    "bandpass": band_pass,
    "peaking": peaking,
    "highshelf": high_shelf_begin,
    "shelf": high_shelf_end,
    "lowshelf": low_shelf,
}

CASES = [
    ("lowpass", 44100, 239, 0, 0), ("lowpass", 48000, 1000, 0, 0),
    ("highpass", 44100, 20, 0, 0), ("highpass", 96000, 500, 0, 0),
    ("bandpass", 44100, 1000, 0, 0.7), ("bandpass", 48000, 3000, 0, 4.0),
    ("peaking", 44100, 500, -4, 1.0), ("peaking", 44100, 4277, 5, 1.7), ("peaking", 48000, 6986, -28, 3.2),
    ("peaking", 96000, 100, 12, 0.3), ("peaking", 44100, 1003, 0, 1.5),
    ("highshelf", 44100, 3581, 4.5, 0), ("highshelf", 44100, 3581, -4.5, 0), ("highshelf", 48000, 1000, 0, 0),
    ("highshelf", 96000, 8000, -12, 0),
    ("shelf", 44100, 3232, 9.3, 0), ("shelf", 48000, 2000, -6, 0),
    ("lowshelf", 44100, 304, 8.6, 0), ("lowshelf", 44100, 304, -6, 0), ("lowshelf", 96000, 150, 3, 0),
]

for name, fs, fc, gain, q in CASES:
    b, a = DESIGNS[name](float(fs), float(fc), float(gain), float(q))
    _, h = signal.freqz(b, a, worN=np.array(FREQS), fs=fs)
    for f, v in zip(FREQS, np.abs(h)):
        if f < fs / 2:
            print(f"{name} {fs} {fc} {gain} {q} {f} {v:.12g}")
