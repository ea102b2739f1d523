#!/usr/bin/python3
"""Reference drive pedal chain in single precision, written from the drive pedals' description.

Reads from stdin one line each:
  rate octafuzz(0/1) driveFloor linearCurve(0/1) driveShift postGain cleanBlend
  the 18 parameter values in display units
  the input samples
and prints one output sample per line.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from pedal_stages import DECIM, INTERP, clip, f32, flush, peaking  # noqa: E402

OCTA_PRE = [0.00107669842, 0.00215387368, 0.00107669842, 1.94156146, -0.949219346]


def shelf(fs, fc, g):
    G = 10.0 ** (-abs(g) / 20.0)
    w = 2 * math.pi * fc / fs
    t = (math.sin(w) - 1) / math.cos(w)
    v = G * (t + 1)
    d = v + 1 - t
    if g > 0:
        b0 = d / (2 * G)
        return b0, (v - 1 + t) * b0 / d, -t
    b0 = 2 * G / d
    return b0, b0 * t, -(v - 1 + t) / d


def main():
    lines = sys.stdin.read().strip().splitlines()
    head = lines[0].split()
    fs, octa, floor, linear, shift, post_gain, clean = (float(head[0]), int(head[1]), float(head[2]), int(head[3]),
                                                         int(head[4]), f32(float(head[5])), f32(float(head[6])))
    p = [int(float(x)) for x in lines[1].split()]
    xs = [f32(float(x)) for x in lines[2].split()]

    k = f32(0.001 ** (1.0 / (fs * 0.040)))
    d = min(max(p[0], 0), 90) / 90.0
    drive_t = f32(floor + (1 - floor) * (d if linear else d * d))
    level_t = f32(min(max(p[1], 0), 100) / 100.0)
    t = min(max(p[2], 0), 90) / 90.0
    tone_t = f32(1 - t * t)
    pole = math.exp(-2 * math.pi * p[3] / fs)
    hp = [f32((1 + pole) / 2), f32(-(1 + pole) / 2), f32(pole)]
    pre = [f32(c) for c in (OCTA_PRE if octa else peaking(fs, p[4], p[5] * 0.1, p[6] * 0.1))]
    posts = [[f32(c) for c in peaking(fs, p[7 + 3 * n], p[8 + 3 * n] * 0.1, p[9 + 3 * n] * 0.1)] for n in range(3)]
    sh = [f32(c) for c in shelf(fs, p[16], p[17] * 0.1)]
    fi = [f32(v) for v in INTERP + INTERP[::-1]]
    fd = [f32(v) for v in DECIM + DECIM[::-1]]

    g_s = l_s = w_s = f32(0)
    hpx1 = hpy1 = f32(0)
    px1 = px2 = py1 = py2 = f32(0)
    ih = [f32(0)] * 3
    z = [f32(0)] * 16
    pm = [f32(0)] * 8  # x1, x2 of EQ 1, then y1, y2 of EQ 1, 2, 3
    sx1 = sy1 = f32(0)
    out = []

    def over(u, g):
        nonlocal ih, z
        subs = []
        for kk in range(4):
            s = f32(g * f32(f32(f32(f32(fi[kk] * u) + f32(fi[kk + 4] * ih[0])) + f32(fi[kk + 8] * ih[1])) + f32(fi[kk + 12] * ih[2])))
            for _ in range(shift + 1):
                s = f32(s + s)
            s = flush(clip(f32(s * f32(16))))
            subs.append(clip(f32(f32(2) * s) - f32(s * abs(s))))
        ih = [u, ih[0], ih[1]]
        z = [subs[3], subs[2], subs[1], subs[0]] + z[:12]
        acc = f32(0)
        for j in range(16):
            acc = f32(acc + f32(fd[j] * z[j]))
        return clip(flush(acc))

    def eqs(v):
        x1, x2, y11, y12, y21, y22, y31, y32 = pm
        c1, c2, c3 = posts

        def sec(c, a, b, e, f, h):
            return clip(flush(f32(f32(f32(f32(c[0] * a) + f32(c[1] * b)) + f32(c[2] * e)) + f32(c[3] * f)) + f32(c[4] * h)))
        e1 = sec(c1, v, x1, x2, y11, y12)
        e2 = sec(c2, e1, y11, y12, y21, y22)
        e3 = sec(c3, e2, y21, y22, y31, y32)
        pm[:] = [v, x1, e1, y11, e2, y21, e3, y31]
        return e3

    for x in xs:
        if abs(x) < 2.0 ** -31:
            x = f32(0)
        if octa:
            xh = f32(x * f32(0.5))
            q = clip(flush(f32(f32(f32(f32(pre[0] * xh) + f32(pre[1] * px1)) + f32(pre[2] * px2)) + f32(pre[3] * py1)) + f32(pre[4] * py2)))
            px2, px1, py2, py1 = px1, xh, py1, q
            r = f32(abs(q))
            h = clip(flush(f32(hp[0] * f32(r - hpx1)) + f32(hp[2] * hpy1)))
            hpx1, hpy1 = r, h
            y = over(h, drive_t)
            e3 = eqs(f32(y * post_gain))
            G = clip(flush(e3 + f32(f32(f32(4) * clean) * q)))
            F = clip(flush(f32(f32(sh[0] * G) + f32(sh[1] * sx1)) + f32(sh[2] * sy1)))
            sx1, sy1 = G, F
            out.append(clip(flush(f32(G + f32(f32(F - G) * tone_t)) * f32(f32(2) * level_t))))
            continue
        g_s = flush(f32(f32(1) - k) * drive_t + f32(k * g_s))
        l_s = flush(f32(f32(1) - k) * level_t + f32(k * l_s))
        w_s = flush(f32(f32(1) - k) * tone_t + f32(k * w_s))
        h = clip(flush(f32(f32(hp[0] * x) + f32(hp[1] * hpx1)) + f32(hp[2] * px1)))
        hpx1 = x
        pv = clip(flush(f32(f32(f32(f32(pre[0] * h) + f32(pre[1] * px1)) + f32(pre[2] * px2)) + f32(pre[3] * py1)) + f32(pre[4] * py2)))
        px2, px1, py2, py1 = px1, h, py1, pv
        u = clip(flush(h + f32(g_s * f32(pv - h))))
        y = over(u, g_s)
        e3 = eqs(f32(f32(y * post_gain) * l_s))
        G = clip(flush(e3 + f32(f32(f32(f32(4) * clean) * l_s) * h)))
        F = clip(flush(f32(f32(sh[0] * G) + f32(sh[1] * sx1)) + f32(sh[2] * sy1)))
        sx1, sy1 = G, F
        out.append(clip(flush(f32(f32(2) * G) + f32(f32(f32(2) * w_s) * f32(F - G)))))
    print("\n".join(repr(float(v)) for v in out))


if __name__ == "__main__":
    main()
