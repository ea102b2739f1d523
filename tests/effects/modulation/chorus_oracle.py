#!/usr/bin/python3
"""Reference chorus-family block routine in single precision, written from the models' description.

Same request as tests/effects/delay/delay_oracle.py: the model (classic, stereo, flanger, moddelay),
"frames blockSize", the parameter changes, then "in1 in2 in3" per frame (in3 unused); prints
"out1 out2" per frame.
"""
import math
import sys

import numpy as np

f32 = np.float32
C = f32(0.01)
FS = 44100.0
R = f32(44100.0)
ONE = f32(1)
HALF = f32(0.5)


def flush(v):
    return (v - C) + C if v < 0 else (v + C) - C


def clip(v):
    return f32(min(max(v, f32(-1)), ONE))


def trunc32(x):
    x = float(x)
    if not (-2147483648.0 <= x < 2147483648.0):
        return -2147483648
    return int(x)


def norm(v, steps):
    if steps < 2:
        return f32(0)
    s = min(max(v, 0), steps - 1)
    return f32(s) / f32(steps - 1)


K40 = f32(0.001 ** (1.0 / (FS * 40.0 * 0.001)))


def speed_table():
    segs = [(0, 0.1, 0.005), (10, 0.15, 0.01), (25, 0.3, 0.02), (40, 0.6, 0.04), (50, 1.0, 0.05),
            (60, 1.5, 0.1), (75, 3.0, 0.2), (90, 6.0, 0.4)]
    out = []
    for i in range(101):
        s = [g for g in segs if i >= g[0]][-1]
        out.append(f32(round((s[1] + (i - s[0]) * s[2]) * 1000.0) / 1000.0))
    return out


SPEEDS = speed_table()

TABLES = {
    "classic": [("SPEED", 101, 34), ("DEPTH", 101, 58), ("MANUAL", 91, 0), ("MODE", 3, 0), ("FACTOR", 12, 6),
                ("LfoLpfFc", 2001, 466)],
    "stereo": [("SPEED", 101, 18), ("DEPTH", 101, 31), ("MANUAL", 91, 34), ("MIX", 101, 40), ("FACTOR", 12, 6),
               ("LfoLpfFc", 2001, 1493)],
    "flanger": [("SPEED", 101, 7), ("DEPTH", 101, 71), ("RESONANCE", 101, 35), ("MANUAL", 91, 67),
                ("OFFSET", 101, 0), ("MIX", 101, 75), ("TRIGGER", 1, 1), ("FACTOR", 12, 6), ("LfoLpfFc", 2001, 93)],
    "moddelay": [("SPEED", 101, 41), ("DEPTH", 101, 38), ("FEEDBACK", 101, 28), ("TIME", 91, 47), ("MODE", 3, 0),
                 ("MIX", 101, 50), ("FACTOR", 12, 6), ("LfoLpfFc", 2001, 1000)],
}
# min delay, sweep, cubic, output mode, dry gain, b0 b1 b2 a1 a2, hp b0 b1 a1
VOICING = {
    "classic": (0.0016, 0.004, 0, -1, 0.0, 0.0114194164, 0.0228390712, 0.0114194164, 0.277020723, -0.0994160324,
                0.99574399, -0.99574399, 0.99148798),
    "stereo": (0.012, 0.012, 0, 1, 1.0, 0.0314223804, 0.0628448799, 0.0314223804, 0.0428103246, -0.0441902913,
               0.994333386, -0.994333386, 0.988666773),
    "flanger": (0.0005, 0.0155, 1, 0, 1.0, 0.0322306193, 0.0644614771, 0.0322306193, 0.0428103246, -0.0441902913,
                0.994333386, -0.994333386, 0.988666773),
    "moddelay": (0.0005, 1.3995, 0, 0, 1.0, 0.0036051278, 0.00721049402, 0.0036051278, 0.394218743, -0.18215014,
                 0.994333386, -0.994333386, 0.988666773),
}


class Chorus:
    def __init__(self, model):
        self.model = model
        self.records = TABLES[model]
        v = [f32(x) for x in VOICING[model]]
        (self.minDelay, self.sweep, cubic, mode, self.dryGain, self.b0, self.b1, self.b2, self.a1, self.a2,
         self.hb0, self.hb1, self.ha1) = v
        self.cubic, self.outputMode = int(cubic), int(mode)
        for name in ("mixTarget", "dryR", "wetR", "startPhase", "feedbackTarget", "lfoRateTarget", "manualTarget",
                     "depthCTarget", "lfoSmoothing", "sweepPos", "hx1", "hy1", "fx1", "fx2", "fu1", "fu2", "newer",
                     "older", "frac", "pending", "lfoRate", "depthC", "fbGain", "manual", "mixGain"):
            setattr(self, name, f32(0))
        self.retrigger = 0
        self.phase = 0
        self.wi = 0
        self.mem = np.zeros(131072, dtype=np.float32)
        for i, r in enumerate(self.records):
            self.set(i, r[2])

    def set(self, index, value):
        name, steps, _ = self.records[index]
        raw = int(value)
        lo, hi = (1, 1) if name == "TRIGGER" else (0, steps - 1)
        v = min(max(raw, lo), hi)
        n = norm(v, steps)
        if name == "SPEED":
            self.lfoRateTarget = SPEEDS[v] * f32(512) / R
        elif name == "DEPTH":
            if self.model == "moddelay":
                lo_ = f32(0.98285711)
                self.depthCTarget = f32(float(lo_) + (1.0 - float(lo_)) * float(ONE - n * n))
            else:
                self.depthCTarget = ONE - n
        elif name == "MANUAL":
            self.manualTarget = (ONE - n) * (ONE - n)
        elif name == "TIME":
            self.manualTarget = n * n
        elif name == "RESONANCE":
            self.feedbackTarget = ONE - (ONE - n) * (ONE - n)
        elif name == "FEEDBACK":
            self.feedbackTarget = n * n
        elif name == "OFFSET":
            self.startPhase = n
        elif name == "MIX":
            self.mixTarget = n
        elif name == "MODE" and 0 <= raw <= 2:
            if self.model == "classic":
                g = f32(0.70794564)
                self.dryGain, self.mixTarget, self.dryR, self.wetR = [
                    (g, g, g, g), (ONE, f32(0), f32(0), ONE), (f32(0), ONE, f32(0), ONE)][raw]
            else:
                self.outputMode = [0, 2, 1][raw]
        elif name == "TRIGGER" and raw != 0:
            self.retrigger = 1
        elif name == "LfoLpfFc":
            self.lfoSmoothing = f32(math.exp(-2.0 * math.pi * float(f32(v) * f32(0.01)) / FS))

    def sample(self, xL, xR):
        c = K40
        ci = ONE - c
        self.lfoRate = flush(c * self.lfoRate + ci * self.lfoRateTarget)
        self.depthC = flush(c * self.depthC + ci * self.depthCTarget)
        self.fbGain = flush(c * self.fbGain + ci * self.feedbackTarget)
        self.manual = flush(c * self.manual + ci * self.manualTarget)
        self.mixGain = flush(c * self.mixGain + ci * self.mixTarget)
        d = self.newer + (self.older - self.newer) * self.frac
        h = flush(self.hb0 * d + self.hb1 * self.hx1 + self.ha1 * self.hy1)
        self.hx1, self.hy1 = d, h
        mask = 131071
        self.mem[self.wi & mask] = self.pending
        s = f32(2) * h
        w = HALF * clip(f32(2) * s - s * abs(s))
        D = (self.sweepPos * self.sweep + self.minDelay) * R
        i = max(trunc32(D), 0)
        self.newer = self.mem[(self.wi - i) & mask]
        self.older = self.mem[(self.wi - i - 1) & mask]
        self.frac = D - f32(i)
        mode = self.outputMode
        if mode == -1:
            oL = self.dryGain * xL + self.mixGain * w
            oR = self.dryR * xR + self.wetR * w
        elif mode == 1:
            oL = self.dryGain * xL + self.mixGain * w
            oR = self.dryGain * xR - self.mixGain * w
        elif mode == 2:
            oL = self.dryGain * xL
            oR = self.mixGain * w
        else:
            oL = self.dryGain * xL + self.mixGain * w
            oR = self.dryGain * xR + self.mixGain * w
        x = clip((xL + xR) * HALF + w * self.fbGain)
        y = flush(self.b0 * x + self.b1 * self.fx1 + self.b2 * self.fx2 + self.a1 * self.fu1 + self.a2 * self.fu2)
        self.fx2, self.fx1 = self.fx1, x
        self.fu2, self.fu1 = self.fu1, f32(4) * y
        self.pending = f32(4) * y
        inc = trunc32(self.lfoRate * f32(0.00390625) * f32(2147483648.0))
        self.phase = (self.phase + inc + 2**31) % 2**32 - 2**31
        t = abs(f32(self.phase) * f32(4.656612873077393e-10))
        if self.cubic:
            t = t * t * t
        target = t + (self.manual - t) * self.depthC
        ls = self.lfoSmoothing
        self.sweepPos = (ONE - ls) * target + ls * self.sweepPos
        if self.retrigger:
            self.phase = trunc32(self.startPhase * f32(2147483648.0))
            self.retrigger = 0
        self.wi += 1
        return clip(oL), clip(oR)


def main():
    lines = sys.stdin.read().split("\n")
    model = lines[0].strip()
    frames, block = (int(t) for t in lines[1].split())
    nchanges = int(lines[2])
    changes = [tuple(lines[3 + i].split()) for i in range(nchanges)]
    changes = [(int(a), int(b), float(c)) for a, b, c in changes]
    data = np.array([[float(t) for t in l.split()] for l in lines[3 + nchanges:3 + nchanges + frames]],
                    dtype=np.float32)
    unit = Chorus(model)
    out = []
    for i in range(frames):
        if i % block == 0:
            for at, index, value in changes:
                if at == i and 0 <= index < len(unit.records):
                    unit.set(index, value)
        o1, o2 = unit.sample(data[i][0], data[i][1])
        out.append("%.9g %.9g" % (o1, o2))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
