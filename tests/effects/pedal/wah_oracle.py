#!/usr/bin/python3
"""Reference wah chain in single precision, written from the wah pedals' description.

Reads from stdin one line each:
  rate model (0 AUTO WAH, 1 ALDOR WAH)
  the 8 parameter values in display units (after construction, so LowEq holds the curve's values)
  the audio input samples
  the detector input samples
and prints one output sample per line.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from pedal_stages import f32, flush, peaking  # noqa: E402

CURVES = [(0.9572673, 0.9983715, 0.86777186, 0.9936954, 0.2348328),
          (0.95282006, 0.9984298, 0.9299284, 0.99515843, 0.2727051)]


def main():
    lines = sys.stdin.read().strip().splitlines()
    fs, model = float(lines[0].split()[0]), int(lines[0].split()[1])
    p = [int(float(x)) for x in lines[1].split()]
    audio = [f32(float(x)) for x in lines[2].split()]
    det = [f32(float(x)) for x in lines[3].split()]
    k = f32(0.001 ** (1.0 / (fs * 0.040)))

    open_ap, close_ap, open_fb, close_fb, level = [f32(v) for v in CURVES[p[3]]]
    sens_t = attack_t = direction = pedal_t = f32(0)
    if model == 0:
        sens_t = f32(min(max(p[0], 0), 100) / 100.0)
        direction = f32(p[1])
        t = min(max(p[2], 0), 90) / 90.0
        attack_t = f32(3.910065e-05 + (0.001565099 - 3.910065e-05) * (1 - t) ** 2)
    else:
        close_ap = f32(0.9974607 + (0.9990837 - 0.9974607) * (1 - min(max(p[0], 0), 90) / 90.0))
        open_ap = f32(0.9094351 + (0.98921484 - 0.9094351) * (1 - min(max(p[1], 0), 90) / 90.0))
        pedal_t = f32(min(max(p[2], 0), 90) / 90.0)
    pole = math.exp(-2 * math.pi * p[4] / fs)
    hb0, hb1, ha1 = f32((1 + pole) / 2), f32(-(1 + pole) / 2), f32(pole)
    eq = [f32(c) for c in peaking(fs, p[5], p[6] * 0.1, p[7] * 0.1)]

    ps = ss = at = f32(0)
    hx1 = hy1 = ru1 = ry1 = f32(0)
    ex1 = ex2 = ey1 = ey2 = f32(0)
    env = env_s = f32(0)
    release = f32(0.999756)
    one = f32(1)
    out = []
    for s, d in zip(audio, det):
        if abs(s) < 2.0 ** -31:
            s = f32(0)
        if abs(d) < 2.0 ** -31:
            d = f32(0)
        ps = flush(f32((one - k) * pedal_t) + f32(k * ps))
        ss = flush(f32((one - k) * sens_t) + f32(k * ss))
        at = flush(f32((one - k) * attack_t) + f32(k * at))
        h = flush(f32(f32(hb0 * d) + f32(hb1 * hx1)) + f32(ha1 * hy1))
        hx1, hy1 = d, h
        env = f32(env * release)
        pk = f32(min(f32(1), abs(f32(f32(h * ss) * f32(32)))))
        if not (pk < env):
            env = pk
        env_s = flush(f32(at * env) + f32(f32(one - at) * env_s))
        x = f32(one - env_s) if direction == one else env_s
        pos = f32(abs(f32(x + ps)))
        sweep = f32(f32(pos * pos) * pos)
        g = f32(f32(sweep * open_ap) + f32(f32(one - sweep) * close_ap))
        f = f32(f32(sweep * open_fb) + f32(f32(one - sweep) * close_fb))
        u = f32(s + f32(f * f32(f32(-s) - ry1)))
        y = flush(f32(f32(g * ry1) + ru1) - f32(g * u))
        ru1, ry1 = u, y
        e = flush(f32(f32(f32(f32(eq[0] * y) + f32(eq[1] * ex1)) + f32(eq[2] * ex2)) + f32(eq[3] * ey1)) + f32(eq[4] * ey2))
        ex2, ex1, ey2, ey1 = ex1, y, ey1, e
        v = f32(f32(level * f32(16)) * f32(y + f32(f32(one - sweep) * f32(e - y))))
        w = f32(f32(f32(2) * v) - f32(v * abs(v)))
        out.append(min(max(w, f32(-1)), f32(1)))
    print("\n".join(repr(float(v)) for v in out))


if __name__ == "__main__":
    main()
