#!/usr/bin/python3
"""Reference METAL DIST chain in single precision, written from the metal distortion's description.

Reads from stdin one line each: the rate; the 23 parameter values in display units; the input
samples. Prints one output sample per line.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from pedal_stages import DECIM, INTERP, clip, f32, flush, peaking  # noqa: E402


def band_pass(fs, fc, q):
    w = 2 * math.pi * fc / fs
    alpha = math.sin(w) / (2 * q)
    return [f32(alpha / (1 + alpha)), f32(2 * math.cos(w) / (1 + alpha)), f32(-(1 - alpha) / (1 + alpha))]


class BandPass:
    def __init__(self, c):
        self.c = c
        self.x1 = self.x2 = self.y1 = self.y2 = f32(0)

    def run(self, x):
        b0, a1, a2 = self.c
        y = clip(flush(f32(f32(b0 * f32(x - self.x2)) + f32(a1 * self.y1)) + f32(a2 * self.y2)))
        self.x2, self.x1, self.y2, self.y1 = self.x1, x, self.y1, y
        return y


def main():
    lines = sys.stdin.read().strip().splitlines()
    fs = float(lines[0])
    p = [int(float(x)) for x in lines[1].split()]
    xs = [f32(float(x)) for x in lines[2].split()]
    k = f32(0.001 ** (1.0 / (fs * 0.040)))

    t = [min(max(p[0], 0), 90) / 90.0] + [min(max(v, 0), 100) / 100.0 for v in p[1:5]]
    targets = [f32(0.025999907 + 0.974000093 * t[0] * t[0]), f32(t[1] ** 3), f32(t[2] ** 2), f32(t[3] ** 2), f32(t[4] ** 2)]
    hpp = math.exp(-2 * math.pi * p[5] / fs)
    hp = [f32((1 + hpp) / 2), f32(-(1 + hpp) / 2), f32(hpp)]
    lpp = math.exp(-2 * math.pi * p[6] / fs)
    lp = [f32(1 - lpp), f32(lpp)]
    pre = BandPass(band_pass(fs, p[7], p[8] * 0.1))
    eqs = [[f32(c) for c in peaking(fs, p[9 + 3 * n], p[10 + 3 * n] * 0.1, p[11 + 3 * n] * 0.1)] for n in range(3)]
    bass = BandPass(band_pass(fs, p[18], p[19] * 0.1))
    mid = BandPass(band_pass(fs, p[20], p[21] * 0.1))
    tp = math.exp(-2 * math.pi * p[22] / fs)
    treb = [f32((1 + tp) / 2), f32(-(1 + tp) / 2), f32(tp)]
    fi = [f32(v) for v in INTERP + INTERP[::-1]]
    fd = [f32(v) for v in DECIM + DECIM[::-1]]

    sm = [f32(0)] * 5
    hx1 = hy1 = ly1 = f32(0)
    ih = [f32(0)] * 3
    z = [f32(0)] * 16
    ex1 = ex2 = f32(0)
    ey = [[f32(0), f32(0)] for _ in range(3)]
    tx1 = ty1 = f32(0)
    out = []
    for x in xs:
        sm = [flush(f32(f32(f32(1) - k) * targets[n]) + f32(k * sm[n])) for n in range(5)]
        if abs(x) < 2.0 ** -31:
            x = f32(0)
        h = clip(flush(f32(f32(hp[0] * x) + f32(hp[1] * hx1)) + f32(hp[2] * hy1)))
        hx1, hy1 = x, h
        l = clip(flush(f32(lp[0] * h) + f32(lp[1] * ly1)))
        ly1 = l
        u = pre.run(l)
        subs = []
        for ph in range(4):
            s = f32(f32(f32(f32(fi[ph] * u) + f32(fi[ph + 4] * ih[0])) + f32(fi[ph + 8] * ih[1])) + f32(fi[ph + 12] * ih[2]))
            s = f32(s * sm[0])
            for _ in range(9):
                s = f32(s + s)
            s = flush(clip(f32(s * f32(16))))
            subs.append(clip(f32(f32(2) * s) - f32(s * abs(s))))
        ih = [u, ih[0], ih[1]]
        z = [subs[3], subs[2], subs[1], subs[0]] + z[:12]
        acc = f32(0)
        for j in range(16):
            acc = f32(acc + f32(fd[j] * z[j]))
        d = clip(flush(acc))
        e = f32(f32(d * f32(0.166656509)) * sm[1])
        xin, x1, x2 = e, ex1, ex2
        for n in range(3):
            c = eqs[n]
            y1, y2 = ey[n]
            o = clip(flush(f32(f32(f32(f32(c[0] * xin) + f32(c[1] * x1)) + f32(c[2] * x2)) + f32(c[3] * y1)) + f32(c[4] * y2)))
            x1, x2 = y1, y2
            ey[n] = [o, y1]
            xin = o
        ex2, ex1 = ex1, e
        q3 = xin
        m = mid.run(q3)
        j = clip(f32(f32(q3 - m) + f32(f32(f32(4) * m) * sm[3])))
        b = bass.run(j)
        tt = clip(flush(f32(f32(treb[0] * j) + f32(treb[1] * tx1)) + f32(treb[2] * ty1)))
        tx1, ty1 = j, tt
        out.append(clip(f32(f32(j - b) - tt) + f32(f32(4) * f32(f32(tt * sm[2]) + f32(b * sm[4])))))
    print("\n".join(repr(float(v)) for v in out))


if __name__ == "__main__":
    main()
