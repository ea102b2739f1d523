#!/usr/bin/python3
"""The Sieve graph's curve and level rows, worked in numpy float32 from the picture's formulas.

Reads one case a line: area type, extraction (0/1), normalised direction, normalised width, gain.
Writes one line a case: the 202 curve heights, then the 111 left and the 111 right row crossings.
"""
import sys

import numpy as np

W, H = 202, 111
f32 = np.float32


def case(area, extraction, nd, nw, gain):
    c = f32(nd) * f32(W)
    h = f32(float(f32(nw) * f32(W)) * 0.3 + 3.0)
    g = f32(gain) * f32(H)
    x = np.arange(W, dtype=np.float32)
    with np.errstate(all="ignore"):
        bell = np.exp(-((x - c) * (x - c)) / (h * h)).astype(np.float32)
        f = max(g - f32(100), f32(0))
        h2 = float(h * h)
        left = np.exp(-((x.astype(np.float64) - (float(c) - float(f))) ** 2) / h2)
        right = np.exp(-((x.astype(np.float64) - (float(c) + float(f))) ** 2) / h2)
        e = np.where(x - c + f < 0, left, np.where(x - c - f < 0, 1.0, right))
        e111 = (111.0 * e).astype(np.float32)
        curve = {
            0: f32(111) - g * bell,
            1: g * bell,
            2: np.where(x <= c, f32(111) - g * bell, f32(111) - g),
            3: np.where(x <= c, f32(111) - g, f32(111) - g * bell),
            4: f32(111) - e111,
            5: e111,
        }[area].astype(np.float32)

        elastic = area in (4, 5)
        amp = f32(111) if elastic else g
        fr = f if elastic else f32(0)
        j = np.arange(H, dtype=np.float32)
        lg = np.log(j / amp).astype(np.float32)

        def roots(a):
            a = f32(a)
            two_a = f32(2) * a
            term = (a * a + f32(h * h) * lg).astype(np.float32)
            root = np.sqrt(two_a * two_a - f32(4) * term).astype(np.float32)
            return ((two_a - root) / f32(2)).astype(np.float32), ((two_a + root) / f32(2)).astype(np.float32)

        lo, _ = roots(c - fr)
        _, hi = roots(c + fr)
    rows = np.arange(H) if area in (1, 5) else (H - 1) - np.arange(H)
    row_left = np.zeros(H, dtype=np.int64)
    row_right = np.zeros(H, dtype=np.int64)
    fb_l = int(float(c) / 202.0 * 202.0 - float(h) / 202.0 * 30.0)
    fb_r = int(float(c) / 202.0 * 202.0 + float(h) / 202.0 * 30.0)
    for k in range(H):
        finite = np.isfinite(lo[k]) and np.isfinite(hi[k])
        if area in (2, 3):
            l, r = (int(np.clip(lo[k], -1e5, 1e5)), int(np.clip(hi[k], -1e5, 1e5))) if finite else (-100000, 100000)
        else:
            l = int(np.clip(lo[k], -1e5, 1e5)) if finite else 0
            r = int(np.clip(hi[k], -1e5, 1e5)) if finite else 0
            if not finite or (l < 0 and r < 0):
                l, r = fb_l, fb_r
        row_left[rows[k]] = l
        row_right[rows[k]] = r
    return curve, row_left, row_right


for line in sys.stdin:
    parts = line.split()
    if len(parts) != 5:
        continue
    curve, rl, rr = case(int(parts[0]), int(parts[1]), float(parts[2]), float(parts[3]), float(parts[4]))
    print(" ".join("%.4f" % v for v in curve), " ".join(str(v) for v in rl), " ".join(str(v) for v in rr))
