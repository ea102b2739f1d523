"""The stages the pedal models' reference chains share, in single precision, written from the
pedals' descriptions: the denormal flush, the clip, the peaking filter's coefficients and the
oversampling filters (tests/effects/pedal/*_oracle.py).
"""
import math

import numpy as np

f32 = np.float32
C = f32(0.01)
INTERP = [0.0123314876, 0.0386968888, 0.0872700289, 0.15879418, 0.246955067, 0.337946326, 0.413545787, 0.456564367]
DECIM = [0.0030828719, 0.00967419241, 0.0218174476, 0.0396984853, 0.0617387369, 0.084486492, 0.103386417, 0.114141002]


def flush(v):
    v = f32(v)
    return f32(f32(v - C) + C) if v < 0 else f32(f32(v + C) - C)


def clip(v):
    return f32(min(max(f32(v), f32(-1)), f32(1)))


def peaking(fs, fc, g, q):
    if g == 0:
        return [1.0, 0.0, 0.0, 0.0, 0.0]
    a = 10.0 ** (g / 20.0)
    w = 2 * math.pi * fc / fs
    qq = q if g > 0 else q * a
    d = 2 * qq + math.sin(w)
    a1 = 4 * qq * math.cos(w) / d
    a2 = -(2 * qq - math.sin(w)) / d
    h = (a - 1) * (1 + a2)
    return [1 + h / 2, -a1, -h / 2 - a2, a1, a2]
