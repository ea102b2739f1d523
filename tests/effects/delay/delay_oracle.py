#!/usr/bin/python3
"""Reference delay-family and echo-family block routines in single precision, written from the
models' descriptions (the per-sample order, the smoothing and flush rules, the parameter mappings).

Reads from stdin:
  the model name (stereo, cross, 2tap, rhythm, echoplus, analog, moddelay, sweep)
  frames blockSize
  the number of parameter changes, then one line "sample index value" each (applied at the start
  of the block that begins at that sample; the first ones at sample 0 follow construction)
  frames lines "in1 in2 in3"
and prints one line "out1 out2" per frame.
"""
import math
import sys

import numpy as np

f32 = np.float32
C = f32(0.01)
FS = 44100.0
RATE = f32(44100.0)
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
    s = min(max(v, 0), steps - 1)
    return f32(s) / f32(steps - 1)


def smoothing_for(ms):
    return f32(0.001 ** (1.0 / (FS * ms * 0.001)))


def pole(fc):
    return math.exp(-2.0 * math.pi * fc / FS)


K40 = smoothing_for(40.0)


def speed_table():
    segs = [(0, 0.1, 0.005), (10, 0.15, 0.01), (25, 0.3, 0.02), (40, 0.6, 0.04), (50, 1.0, 0.05),
            (60, 1.5, 0.1), (75, 3.0, 0.2), (90, 6.0, 0.4)]
    out = []
    for i in range(101):
        s = [g for g in segs if i >= g[0]][-1]
        out.append(f32(round((s[1] + (i - s[0]) * s[2]) * 1000.0) / 1000.0))
    return out


SPEEDS = speed_table()


class DelayFamily:
    # (records: name, steps, min, max, default)
    BASE = [("TIME", 4000, 1, 4000, 756), ("FEEDBACK", 101, 0, 100, 44), ("TONE", 91, 0, 90, 69),
            ("DUCKING", 101, 0, 100, 0), ("MIX", 101, 0, 100, 68), ("FACTOR", 12, 0, 11, 6),
            ("INPUT", 101, 0, 100, 100), ("Hpf", 991, 10, 1000, 200), ("EnvInt", 3991, 10, 4000, 500)]
    VOICING = {"stereo": (0.0, 0, 0, 0, 0, None), "cross": (0.5, 1, 0, 1, 0, None),
               "2tap": (0.0, -1, 0, 0, 1, ("TAP TIME", 101, 0, 100, 50)),
               "rhythm": (0.0, -1, 1, 0, 0, ("RHYTHM", 11, 0, 10, 5))}

    def __init__(self, model):
        ratio, self.tapMode, self.tapMixOn, self.crossFeed, self.doubleRatio, extra = self.VOICING[model]
        self.tapRatio = f32(ratio)
        self.records = list(self.BASE)
        if extra:
            self.records.insert(4, extra)
        if model == "rhythm":
            self.records[0] = ("TIME", 4000, 1, 4000, 504)
        self.tap1Level = self.tap2Level = f32(0)
        self.envelopeDecay = f32(0.99951183795928955)
        for name in ("inputTarget", "keyB0", "keyB1", "keyA1", "envelopeCoefficient", "mixTarget",
                     "feedbackTarget", "toneTarget", "duckingTarget", "toneStateL", "toneStateR",
                     "duckEnvelope", "keyX1", "keyY1", "peakEnvelope", "inputGain", "tap1Sample",
                     "tap2Sample", "writeL", "writeR", "tapMixOut", "inputS", "feedbackS", "toneS",
                     "duckingS", "mixS"):
            setattr(self, name, f32(0))
        self.delaySamples = 0
        self.writeIndex = 0
        self.mem = np.zeros((262144, 2), dtype=np.float32)
        for i, r in enumerate(self.records):
            self.set(i, r[4])

    def set(self, index, value):
        name, steps, lo, hi, _ = self.records[index]
        v = min(max(int(value), lo), hi)
        n = norm(v, steps)
        if name == "TIME":
            self.delaySamples = trunc32(f32(v) * f32(0.001) * RATE)
        elif name == "FEEDBACK":
            self.feedbackTarget = n * n
        elif name == "TONE":
            self.toneTarget = (ONE - n * n) * f32(pole(500.0))
        elif name == "DUCKING":
            self.duckingTarget = n * n
        elif name == "TAP TIME":
            self.tapRatio = f32(0.5 * float(n))
        elif name == "RHYTHM":
            p = v + 1
            ratios = [1.0, 0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 0.75]
            self.tapRatio = f32(ratios[p - 1] if p <= 6 else ratios[p - 6])
            self.tap2Level = f32(0 if p == 1 else 1)
            self.tap1Level = f32(1 if p <= 6 else 0)
        elif name == "MIX":
            self.mixTarget = n * n
        elif name == "INPUT":
            self.inputTarget = f32(0.5 * float(n * n))
        elif name == "Hpf":
            b = pole(float(v))
            self.keyB0 = f32((1.0 + b) / 2.0)
            self.keyB1 = -self.keyB0
            self.keyA1 = f32(b)
        elif name == "EnvInt":
            self.envelopeCoefficient = smoothing_for(float(v))

    def sample(self, xL, xR, k):
        c = K40
        ci = ONE - c
        self.inputS = flush(c * self.inputS + ci * self.inputTarget)
        self.feedbackS = flush(c * self.feedbackS + ci * self.feedbackTarget)
        self.toneS = flush(c * self.toneS + ci * self.toneTarget)
        self.duckingS = flush(c * self.duckingS + ci * self.duckingTarget)
        self.mixS = flush(c * self.mixS + ci * self.mixTarget)
        if self.tapMode == 0:
            lineIn, d2 = xL, self.delaySamples
        elif self.tapMode == 1:
            lineIn, d2 = xL, trunc32(f32(self.delaySamples) * self.tapRatio)
        else:
            lineIn = (xL + xR) * HALF
            if self.tapMixOn:
                d2 = trunc32(f32(self.delaySamples) * self.tapRatio)
            else:
                d2 = trunc32(f32(self.delaySamples) * f32(2) * self.tapRatio)
        self.inputGain = clip(f32(2) * self.inputS)
        m = 262143
        self.mem[self.writeIndex & m] = (self.writeL, self.writeR)
        aL = clip(lineIn * self.inputGain)
        aR = clip(xR * self.inputGain)
        fL = clip(aL + self.tap1Sample * self.feedbackS)
        fR = clip(aR + self.tap2Sample * self.feedbackS)
        t = self.toneS
        self.toneStateL = flush(fL * (ONE - t) + self.toneStateL * t)
        self.toneStateR = flush(fR * (ONE - t) + self.toneStateR * t)
        if self.crossFeed:
            self.writeL, self.writeR = self.toneStateR, self.toneStateL
        else:
            self.writeL, self.writeR = self.toneStateL, self.toneStateR
        v = clip(k * HALF)
        h = flush(self.keyB0 * v + self.keyB1 * self.keyX1 + self.keyA1 * self.keyY1)
        self.keyX1, self.keyY1 = v, h
        e = abs(clip(h * self.duckingS * f32(32)))
        self.peakEnvelope = self.peakEnvelope * self.envelopeDecay
        if not self.peakEnvelope > e:
            self.peakEnvelope = e
        w = (ONE - self.duckEnvelope) * self.mixS
        ec = self.envelopeCoefficient
        self.duckEnvelope = flush(ec * self.duckEnvelope + (ONE - ec) * self.peakEnvelope)
        if self.tapMixOn:
            tm = clip(self.tap1Sample * self.tap1Level + self.tap2Sample * self.tap2Level)
            self.tap2Sample = f32(0)
            oL = xL + self.tapMixOut * w
            self.tapMixOut = tm
        else:
            oL = xL + self.tap1Sample * w
        oR = xR + (self.tap2Sample + self.tapMixOut) * w
        self.tap1Sample = self.mem[(self.writeIndex - self.delaySamples) & m][0]
        self.tap2Sample = self.mem[(self.writeIndex - d2) & m][0 if self.tapMode == -1 else 1]
        self.writeIndex += 1
        return clip(oL), clip(oR)


class EchoFamily:
    TABLES = {
        "echoplus": [("TIME", 1975, 26, 2000, 315), ("FEEDBACK", 101, 0, 100, 38), ("TONE", 91, 0, 90, 59),
                     ("LO DAMP", 101, 0, 100, 19), ("MIX", 101, 0, 100, 65), ("FACTOR", 12, 0, 11, 6),
                     ("INPUT", 101, 0, 100, 100)],
        "analog": [("TIME", 2000, 1, 2000, 378), ("FEEDBACK", 101, 0, 100, 34), ("TONE", 91, 0, 90, 59),
                   ("MIX", 101, 0, 100, 65), ("FACTOR", 12, 0, 11, 6), ("INPUT", 101, 0, 100, 100)],
        "moddelay": [("TIME", 1998, 3, 2000, 457), ("FEEDBACK", 101, 0, 100, 39), ("TONE", 91, 0, 90, 63),
                     ("SPEED", 101, 0, 100, 16), ("MIX", 101, 0, 100, 70), ("FACTOR", 12, 0, 11, 6),
                     ("INPUT", 101, 0, 100, 100)],
        "sweep": [("TIME", 1975, 26, 2000, 457), ("FEEDBACK", 101, 0, 100, 39), ("TONE", 91, 0, 90, 63),
                  ("SENS", 101, 0, 100, 53), ("MIX", 101, 0, 100, 70), ("FACTOR", 12, 0, 11, 6),
                  ("INPUT", 101, 0, 100, 100)],
    }
    # depthComplement, toneDamping, envelopeDecay, fixed LFO, glide Hz
    VOICING = {"echoplus": (0.99985206127166748, 0.875, 0.0, True, 1.0),
               "analog": (1.0, 0.875, 0.0, True, 1.0),
               "moddelay": (0.99996817111968994, 1.0, 0.0, False, 1.7),
               "sweep": (0.99986732006072998, 1.0, 0.99951183795928955, False, 0.69)}

    def __init__(self, model):
        self.model = model
        self.records = self.TABLES[model]
        dc, damping, decay, fixed, glide = self.VOICING[model]
        self.depthComplement, self.toneDamping, self.envelopeDecay = f32(dc), f32(damping), f32(decay)
        for name in ("inputTarget", "feedbackTarget", "lowCutPoleTarget", "toneTarget", "mixTarget", "dryGain",
                     "sensitivityTarget", "newer", "older", "record", "frac", "env", "b0", "b1", "x1", "y1",
                     "band", "low", "readPosition", "inputGain", "delayS", "feedbackGain", "toneC", "lowCutPole",
                     "mixGain", "sens", "lfoInc"):
            setattr(self, name, f32(0))
        self.delaySamples = 0
        self.lfoIncrementTarget = trunc32(f32(197568496.0) / RATE) if fixed else 0
        self.phase = 0
        self.writeIndex = 0
        self.mem = np.zeros(131072, dtype=np.float32)
        for i, r in enumerate(self.records):
            self.set(i, r[4])
        self.glide = f32(pole(glide))
        if model != "echoplus":
            self.lowCutPoleTarget = f32(pole(10.0))

    def set(self, index, value):
        name, steps, lo, hi, _ = self.records[index]
        v = min(max(int(value), lo), hi)
        n = norm(v, steps)
        if name == "TIME":
            self.delaySamples = trunc32(f32(v) * f32(0.001) * RATE)
        elif name == "FEEDBACK":
            self.feedbackTarget = n * n
        elif name == "TONE":
            t0 = f32(0.070312507)
            self.toneTarget = t0 + (ONE - t0) * (n * n)
        elif name == "LO DAMP":
            pLo = f32(math.exp(-2.0 * math.pi * 1000.0 / 44100.0))
            pHi = f32(math.exp(-2.0 * math.pi / 44100.0))
            self.lowCutPoleTarget = pLo + (pHi - pLo) * (ONE - n * n)
        elif name == "SPEED":
            self.lfoIncrementTarget = trunc32(SPEEDS[v] * f32(512) * f32(8388608) / RATE)
        elif name == "SENS":
            self.sensitivityTarget = n
        elif name == "MIX":
            self.mixTarget = n * n
            self.dryGain = ONE
        elif name == "INPUT":
            self.inputTarget = HALF * (n * n)

    def sample(self, in1, in2, in3):
        c = K40
        ci = ONE - c
        p23 = f32(8388608.0)
        m23 = f32(1.0 / 8388608.0)
        self.inputGain = flush(c * self.inputGain + ci * self.inputTarget)
        self.delayS = flush(c * self.delayS + ci * (f32(self.delaySamples) * m23))
        self.feedbackGain = flush(c * self.feedbackGain + ci * self.feedbackTarget)
        self.toneC = flush(c * self.toneC + ci * self.toneTarget)
        self.lowCutPole = flush(c * self.lowCutPole + ci * self.lowCutPoleTarget)
        self.mixGain = flush(c * self.mixGain + ci * self.mixTarget)
        self.sens = flush(c * self.sens + ci * self.sensitivityTarget)
        self.lfoInc = flush(c * self.lfoInc + ci * (f32(self.lfoIncrementTarget) * m23))
        D = trunc32(self.delayS * p23)
        I = trunc32(self.lfoInc * f32(0.00390625) * f32(2147483648.0))
        x = self.newer + (self.older - self.newer) * self.frac
        y = flush(self.b0 * x + self.b1 * self.x1 + self.lowCutPole * self.y1)
        self.x1 = x
        y = clip(y)
        self.y1 = y
        self.b0 = (self.lowCutPole + ONE) * HALF
        self.b1 = -self.b0
        s = clip(f32(2) * y - y * abs(y))
        e = HALF * s
        mask = 131071
        self.mem[self.writeIndex & mask] = self.record
        P = self.readPosition * p23
        if not P >= 0:
            P = f32(0)
        d = trunc32(P)
        self.newer = self.mem[(self.writeIndex - d) & mask]
        self.older = self.mem[(self.writeIndex - d - 1) & mask]
        self.frac = P - f32(d)
        u = clip(self.feedbackGain * e + (in1 + in2) * self.inputGain)
        self.band = clip(flush(self.band + self.toneC * (u - self.toneDamping * self.band - self.low)))
        self.low = clip(flush(self.low + self.toneC * self.band))
        self.record = self.low
        if I != 0:
            self.phase = (self.phase + I + 2**31) % 2**32 - 2**31
            mm = HALF - abs(f32(self.phase) * f32(4.656612873077393e-10))
        else:
            self.env = self.env * self.envelopeDecay
            level = abs(f32(2) * in3 * self.sens) * f32(16)
            if level > ONE:
                level = ONE
            if not level < self.env:
                self.env = level
            mm = -self.env
        T = f32(D) * m23 + mm * (ONE - self.depthComplement)
        g = self.glide
        rp = g * self.readPosition + (ONE - g) * T
        if rp < 0:
            rp = (rp - C) + C
        self.readPosition = rp
        o1 = clip(in1 * self.dryGain + e * self.mixGain)
        o2 = clip(in2 * self.dryGain + e * self.mixGain)
        self.writeIndex += 1
        return o1, o2


def main():
    lines = sys.stdin.read().split("\n")
    model = lines[0].strip()
    frames, block = (int(t) for t in lines[1].split())
    nchanges = int(lines[2])
    changes = [tuple(lines[3 + i].split()) for i in range(nchanges)]
    changes = [(int(a), int(b), float(c)) for a, b, c in changes]
    data = np.array([[float(t) for t in l.split()] for l in lines[3 + nchanges:3 + nchanges + frames]],
                    dtype=np.float32)
    unit = EchoFamily(model) if model in EchoFamily.TABLES else DelayFamily(model)
    out = []
    for i in range(frames):
        if i % block == 0:
            for at, index, value in changes:
                if at == i:
                    unit.set(index, value)
        a, b, k = data[i]
        o1, o2 = unit.sample(a, b, k)
        out.append("%.9g %.9g" % (o1, o2))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
