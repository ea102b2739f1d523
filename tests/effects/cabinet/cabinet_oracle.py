#!/usr/bin/python3
"""Reference cabinet chain in single precision, written from the cabinet's description.

Reads from stdin one line of numbers per item:
  rate
  inputGain delay1 gain1 delay2 gain2
  20 FIR taps
  13 parameter values in display units (HPF, then Fc, Gain, Q of each band)
  the input samples
and prints one output sample per line.
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import pedal_stages  # noqa: E402

f32 = np.float32
C = f32(0.01)


def flush(v):
    return (v - C) + C if v < 0 else (v + C) - C


def clip(v):
    return f32(min(max(v, f32(-1)), f32(1)))


def peaking(fs, fc, gain_db, q):
    # The cabinet's bands are the pedals' peaking filter, its coefficients held in single precision.
    return [f32(c) for c in pedal_stages.peaking(fs, fc, gain_db, q)]


def main():
    lines = sys.stdin.read().strip().splitlines()
    fs = float(lines[0])
    ig, d1, g1, d2, g2 = lines[1].split()
    ig, g1, g2 = f32(float(ig)), f32(float(g1)), f32(float(g2))
    d1, d2 = int(d1), int(d2)
    taps = [f32(float(x)) for x in lines[2].split()]
    p = [float(x) for x in lines[3].split()]
    x = [f32(float(v)) for v in lines[4].split()]

    pole = math.exp(-2.0 * math.pi * p[0] / fs)
    hb0, hb1, ha1 = f32((1 + pole) / 2), f32(-(1 + pole) / 2), f32(pole)
    bands = [peaking(fs, p[1 + 3 * b], p[2 + 3 * b], p[3 + 3 * b]) for b in range(4)]

    ring = [f32(0)] * 1024
    hist = [f32(0)] * 19
    last_fir = f32(0)
    e1 = f32(0)
    mem = [[f32(0), f32(0)] for _ in range(5)]  # high-pass, then bands 1..4: last two outputs
    out = []
    for n, xs in enumerate(x):
        s = f32(xs * ig)
        ring[n & 1023] = last_fir
        r1 = ring[(n - d1) & 1023]
        r2 = ring[(n - d2) & 1023]
        f = f32(taps[0] * s)
        for k in range(1, 20):
            f = f32(f + f32(taps[k] * hist[k - 1]))
        f = flush(clip(f))
        hist = [s] + hist[:18]
        last_fir = f
        e = clip(f32(f32(f + f32(g1 * r1)) + f32(g2 * r2)))
        h = f32(f32(hb0 * e) + f32(ha1 * mem[0][0]))
        h = clip(flush(f32(h + f32(hb1 * e1))))
        e1 = e
        u, u1, u2 = h, mem[0][0], mem[0][1]
        mem[0] = [h, mem[0][0]]
        for b in range(4):
            c = bands[b]
            y1, y2 = mem[b + 1]
            acc = f32(c[0] * u)
            acc = f32(acc + f32(c[1] * u1))
            acc = f32(acc + f32(c[2] * u2))
            acc = f32(acc + f32(c[3] * y1))
            acc = f32(acc + f32(c[4] * y2))
            y = clip(flush(acc))
            u1, u2 = y1, y2
            mem[b + 1] = [y, y1]
            u = y
        out.append(clip(f32(16) * u))
    print("\n".join(repr(float(v)) for v in out))


main()
