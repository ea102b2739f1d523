#!/usr/bin/python3
"""Independent frequency response of an amplifier model's tone stack, with scipy.

Reads lines "model|treble|middle|bass|fs|f1,f2,..." (controls as steps 0..100) from standard input and
prints, per line, the real and imaginary parts of the tone stack's response at each frequency.
The tone stack is the band-pass section plus the two first-order sections, weighted by the TREBLE and
MIDDLE forms (curve families) or added unweighted (designed family).
"""
import math
import os
import sys

import numpy as np
from scipy import signal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from amp_tone_data import MODELS  # noqa: E402


def f32(x):
    return float(np.float32(x))


def form(name, t):
    if name == "square":
        return t * t
    if name == "linear":
        return t
    raise ValueError(name)


def curve_section(curve, step):
    # The curve is interpolated in single precision, as the unit stores it.
    steps = [r[0] for r in curve]
    lo = len(curve) - 2
    for i in range(len(curve) - 1):
        if steps[i] <= step < steps[i + 1]:
            lo = i
            break
    a, b = curve[lo], curve[lo + 1]
    f = np.float32(step - a[0]) / np.float32(b[0] - a[0])
    g, a1, a2 = (float(np.float32(a[k]) + (np.float32(b[k]) - np.float32(a[k])) * f) for k in (1, 2, 3))
    return [g, 0.0, -g], [1.0, -a1, -a2]


def one_pole_high_pass(fc, fs):
    p = math.exp(-2 * math.pi * fc / fs)
    return [(1 + p) / 2, -(1 + p) / 2], [1.0, -p]


def designed_sections(c, tr, mid, bass, fs):
    c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11 = c
    c5 = c1 + c2
    taper = 0.000248 + (1 - 0.000248) * bass * bass
    rb = c4 * taper + (1 - mid) * c9
    rm = c9 * mid
    v = math.sqrt(c1 * c2 * c3 * rb)
    w = (c1 + c2) * c3 + c2 * rb
    theta = 1 / (v * fs)
    big_a = 2 * v / w + math.sin(theta)
    a1 = 4 * (v / w) * math.cos(theta) / big_a
    a2 = -(2 * v / w - math.sin(theta)) / big_a
    b0 = (rb * c2 / w) * (a2 + 1) / 2
    eb = c10 / (c10 + c11 * tr)
    em = eb * rm / (rm + c3)
    hb1, ha1 = one_pole_high_pass(1 / (2 * math.pi * c5 * c6), fs)
    hb2, ha2 = one_pole_high_pass(1 / (2 * math.pi * c7 * c8), fs)
    stack = ([f32(b0 * eb), 0.0, f32(-b0 * eb)], [1.0, -f32(a1), -f32(a2)])
    first1 = ([f32(hb1[0] * em), f32(hb1[1] * em)], [1.0, -f32(-ha1[1])])
    first2 = ([f32(hb2[0] * tr), f32(hb2[1] * tr)], [1.0, -f32(-ha2[1])])
    return stack, first1, first2


def response(model, treble, middle, bass, fs, freqs):
    m = MODELS[model]
    tr, mid, bs = (min(max(int(x), 0), 100) / 100.0 for x in (treble, middle, bass))
    w = 2 * np.pi * np.asarray(freqs) / fs
    if m["components"] is not None:
        stack, first1, first2 = designed_sections(m["components"], tr, mid, bs, fs)
        weights = (1.0, 1.0)
    else:
        b, a = curve_section(m["curve"], int(round(bs * 100)))
        stack = ([f32(x) for x in b], [1.0] + [f32(x) for x in a[1:]])
        b1, a1 = m["first1"]
        b2, a2 = m["first2"]
        first1 = ([f32(b1), -f32(b1)], [1.0, -f32(a1)])
        first2 = ([f32(b2), -f32(b2)], [1.0, -f32(a2)])
        weights = (f32(form(m["middle"], mid)), f32(form(m["treble"], tr)))
    _, h = signal.freqz(stack[0], stack[1], worN=w)
    _, h1 = signal.freqz(first1[0], first1[1], worN=w)
    _, h2 = signal.freqz(first2[0], first2[1], worN=w)
    return h + weights[0] * h1 + weights[1] * h2


def main():
    # Read the whole request before answering: the caller writes all of it before it reads.
    request = sys.stdin.read().splitlines()
    for line in request:
        line = line.strip()
        if not line:
            continue
        model, treble, middle, bass, fs, freqs = line.split("|")
        h = response(model, treble, middle, bass, float(fs), [float(f) for f in freqs.split(",")])
        print(" ".join(f"{z.real:.12e} {z.imag:.12e}" for z in h))


if __name__ == "__main__":
    main()
