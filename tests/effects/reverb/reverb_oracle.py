#!/usr/bin/python3
"""Reference reverbs in single precision, written from the models' descriptions.

Reads from stdin:
  line 1: the model: GATE, PLATE1, HALL2, ECHO or CALYX
  line 2: the parameter values in display units, in table order, as the model starts
  line 3: changes, as triples "frame index value" (setValue before that frame), may be empty
  line 4: left input samples
  line 5: right input samples
Prints one line "left right" per frame.

With --impulse NAME [k=v ...] it instead prints the model's response to a unit impulse (mono, both
inputs) as two lines of samples, for the impulse-response checks; k=v set parameters.
"""
import math
import sys

import numpy as np

f32 = np.float32
C = f32(0.01)
ONE = f32(1)
RATE = 44100.0
K = f32(0.001 ** (1.0 / (RATE * 40.0 * 0.001)))
R = ONE - K


def flush(v):
    return (v - C) + C if v < 0 else (v + C) - C


def clip(v):
    return f32(min(max(v, f32(-1)), ONE))


def norm(v, steps):
    return f32(min(max(v, 0), steps - 1)) / f32(steps - 1)


def smooth(target, value):
    return flush(R * target + K * value)


# ---------------------------------------------------------------- gate
GATE_STEPS = [100, 101, 101, 101, 2, 101, 101]
GATE_K = [0.000315465, 0.0005, 0.00063093, 0.000732487, 0.000815465, 0.000885622, 0.000946395, 0.001]
GATE_RISING = [0.0125892181, 0.0199525375, 0.0316227712, 0.0501186922, 0.0794327334, 0.125892535,
               0.199526221, 0.316227704]
GATE_G = [f32(0.4014892578125), f32(0.416656494140625), f32(0.33331298828125), f32(0.31060791015625)]
GATE_L = [497, 1230, 745, 993]


class Gate:
    def __init__(self, values):
        self.t = {}
        for i, v in enumerate(values):
            self.set(i, v)
        self.ig = self.hpc = self.lpc = self.hpg = f32(0)
        self.hpm = self.lpm = self.a = self.filt = self.sec = self.s = f32(0)
        self.z = [f32(0)] * 4
        self.e = [f32(0)] * 4
        self.taps = [f32(0)] * 8
        self.pre = [f32(0)] * 8192
        self.ap = [[f32(0)] * 8192 for _ in range(4)]
        self.long = [f32(0)] * 65536
        self.w = 0

    def set(self, i, v):
        n = norm(v, GATE_STEPS[i])
        t = self.t
        if i == 0:
            ms = f32(min(max(v, 1), 100) * 5)
            t['D'] = [int((ms * f32(k)) * f32(RATE)) for k in GATE_K]
        elif i == 1:
            lo, hi = f32(math.exp(-2 * math.pi * 1000 / RATE)), f32(math.exp(-2 * math.pi / RATE))
            t['hp'] = f32(float(lo) + (float(hi) - float(lo)) * float(ONE - n * n))
        elif i == 2:
            hi = f32(math.exp(-2 * math.pi * 500 / RATE))
            t['lp'] = f32(float(hi) * float(ONE - (ONE - n) * (ONE - n)))
        elif i == 3:
            t['pd'] = int(f32(min(max(v, 0), 100)) / f32(1000) * f32(RATE))
        elif i == 4:
            t['w'] = [f32(x) for x in GATE_RISING] if v >= 1 else [f32(0.125892535)] * 8
        elif i == 5:
            t['dry'] = ONE - n * n
            t['wet'] = ONE - (ONE - n) * (ONE - n)
        elif i == 6:
            t['in'] = n * n

    def frame(self, L, R_):
        t = self.t
        self.ig = smooth(t['in'], self.ig)
        self.hpc = smooth(t['hp'], self.hpc)
        self.lpc = smooth(t['lp'], self.lpc)
        w = self.w
        self.pre[w & 0x1FFF] = self.filt
        for k in range(4):
            self.ap[k][w & 0x1FFF] = self.e[k]
        self.long[w & 0xFFFF] = self.sec
        x = clip((L + R_) * self.ig)
        lp = clip(flush(x + (self.lpm - x) * self.lpc))
        hp = clip(flush((lp - self.lpm) * self.hpg + self.hpm * self.hpc))
        self.lpm, self.hpm, self.filt = lp, hp, hp
        self.hpg = (self.hpc + ONE) * f32(0.5)
        g = GATE_G
        self.e[0] = clip(flush(self.a - g[0] * self.z[0]))
        y1 = clip(flush(g[0] * self.e[0] + self.z[0]))
        self.e[1] = clip(flush(y1 - g[1] * self.z[1]))
        self.sec = clip(flush(g[1] * self.e[1] + self.z[1]))
        self.e[2] = clip(flush(self.s - g[2] * self.z[2]))
        yl = clip(flush(g[2] * self.e[2] + self.z[2]))
        self.e[3] = clip(flush(self.s - g[3] * self.z[3]))
        yr = clip(flush(g[3] * self.e[3] + self.z[3]))
        acc = f32(0)
        for j in range(8):
            acc = acc + self.taps[j] * t['w'][j]
        self.s = clip(acc)
        out = (clip(L * t['dry'] + yl * t['wet']), clip(R_ * t['dry'] + yr * t['wet']))
        self.a = self.pre[(w - t['pd']) & 0x1FFF]
        for k in range(4):
            self.z[k] = self.ap[k][(w - GATE_L[k]) & 0x1FFF]
        for j in range(8):
            self.taps[j] = self.long[(w - t['D'][j]) & 0xFFFF]
        self.w = w + 1
        return out


# ---------------------------------------------------------------- reverb family
# decay low, high, LO DAMP corner, input filter, diffuser gains, tank gains, 8 lengths
VOICINGS = {
    'PLATE1': (0.125, 0.75, 160.0, 0.7224999, 0.5, 0.5, 0.5, 0.5, [621, 496, 541, 622, 680, 806, 1738, 1862]),
    'HALL2': (0.25, 0.75, 1.0, 0.59289986, 0.34848025, 0.2348328, 0.56057745, 0.58331305,
              [1923, 1241, 807, 1923, 869, 2141, 3785, 4033]),
}
ROLES = {'reverb': ['time', 'lo', 'hi', 'pd', 'mix', 'in'], 'echo': ['mix', 'time', 'lo', 'hi', 'pd', 'in']}


class Reverb:
    def __init__(self, voicing, roles, values):
        v = VOICINGS[voicing]
        self.dlo, self.dhi, self.corner = v[0], v[1], v[2]
        self.f = f32(v[3])
        self.dg1, self.dg2, self.tg1, self.tg2 = f32(v[4]), f32(v[5]), f32(v[6]), f32(v[7])
        self.lens = v[8]
        self.roles = ROLES[roles]
        self.t = {}
        for i, x in enumerate(values):
            self.set(i, x)
        z = f32(0)
        self.ig = self.decay = self.lowd = self.highd = self.mix = z
        self.band = self.low = z
        self.hpA = self.hpB = self.lpA = self.lpB = z
        self.tapPre = self.tapD1 = self.tapD2 = z
        self.tapA1 = self.tapA2 = self.tapDA = self.tapB1 = self.tapB2 = self.tapDB = z
        self.wPre = self.wD1 = self.wD2 = self.wA1 = self.wA2 = self.outA = self.wB1 = self.wB2 = self.outB = z
        self.apOutA1 = self.apOutB1 = self.dOut1 = self.dOut2 = z
        self.pre = [z] * 8192
        self.d1 = [z] * 8192
        self.d2 = [z] * 8192
        self.a1 = [z] * 8192
        self.a2 = [z] * 8192
        self.b1 = [z] * 8192
        self.b2 = [z] * 8192
        self.da = [z] * 32768
        self.db = [z] * 32768
        self.w = 0

    def set(self, i, v):
        role = self.roles[i]
        steps = 91 if role == 'time' else 101
        n = norm(v, steps)
        t = self.t
        if role == 'time':
            t['decay'] = f32(self.dlo + (self.dhi - self.dlo) * float(ONE - (ONE - n) * (ONE - n)))
        elif role == 'lo':
            plo = float(f32(math.exp(-2 * math.pi * self.corner / RATE)))
            phi = float(f32(math.exp(-2 * math.pi * 1000.0 / RATE)))
            t['lo'] = f32(phi + (plo - phi) * float(ONE - n * n))
        elif role == 'hi':
            e = f32(math.exp(-2 * math.pi * 500 / RATE))
            lo = float(ONE - e)
            t['hi'] = f32(lo + (1.0 - lo) * float((ONE - n) * (ONE - n)))
        elif role == 'pd':
            t['pd'] = int(f32(min(max(v, 0), 100)) / f32(1000) * f32(RATE))
        elif role == 'mix':
            t['mix'] = n * n
        else:
            t['in'] = n * n

    def branch(self, x, lp, hp, tap1, tap2, apout):
        y = clip(flush(self.highd * x + (ONE - self.highd) * lp))
        h = clip(flush(y - lp + self.lowd * hp))
        u1 = clip(flush(hp - self.tg1 * tap1))
        o1 = clip(flush(tap1 + self.tg1 * u1))
        u2 = clip(flush(apout - self.tg2 * tap2))
        out = clip(flush(tap2 + self.tg2 * u2))
        return y, h, u1, o1, u2, out

    def frame(self, L, R_):
        t = self.t
        self.ig = smooth(t['in'], self.ig)
        self.decay = smooth(t['decay'], self.decay)
        self.lowd = smooth(t['lo'], self.lowd)
        self.highd = smooth(t['hi'], self.highd)
        self.mix = smooth(t['mix'], self.mix)
        w = self.w
        m, M = w & 0x1FFF, w & 0x7FFF
        self.pre[m] = self.wPre
        self.d1[m], self.d2[m] = self.wD1, self.wD2
        self.a1[m], self.a2[m], self.b1[m], self.b2[m] = self.wA1, self.wA2, self.wB1, self.wB2
        self.da[M], self.db[M] = self.outA, self.outB
        self.wPre = clip(flush((L + R_) * f32(0.5) * self.ig))
        f = self.f
        self.band = clip(flush(self.band + f * (self.tapPre * f32(0.70794576) - ONE * self.band - self.low)))
        self.low = clip(flush(self.low + f * self.band))
        u1 = clip(flush(self.low - self.dg1 * self.tapD1))
        o1 = clip(flush(self.tapD1 + self.dg1 * u1))
        self.wD1 = u1
        u2 = clip(flush(self.dOut1 - self.dg2 * self.tapD2))
        self.dOut1 = o1
        o2 = clip(flush(self.tapD2 + self.dg2 * u2))
        self.wD2 = u2
        inA = clip(self.decay * self.tapDB + self.dOut2)
        inB = clip(self.decay * self.tapDA + self.dOut2)
        self.dOut2 = o2
        self.lpA, self.hpA, self.wA1, o, self.wA2, self.outA = self.branch(
            inA, self.lpA, self.hpA, self.tapA1, self.tapA2, self.apOutA1)
        self.apOutA1 = o
        self.lpB, self.hpB, self.wB1, o, self.wB2, self.outB = self.branch(
            inB, self.lpB, self.hpB, self.tapB1, self.tapB2, self.apOutB1)
        self.apOutB1 = o
        out = (flush(clip(L + self.mix * (self.apOutA1 + self.outA))),
               flush(clip(R_ + self.mix * (self.apOutB1 + self.outB))))
        Ls = self.lens
        self.tapPre = self.pre[(w - t['pd']) & 0x1FFF]
        self.tapD1 = self.d1[(w - Ls[0]) & 0x1FFF]
        self.tapD2 = self.d2[(w - Ls[1]) & 0x1FFF]
        self.tapA1 = self.a1[(w - Ls[2]) & 0x1FFF]
        self.tapA2 = self.a2[(w - Ls[3]) & 0x1FFF]
        self.tapB1 = self.b1[(w - Ls[4]) & 0x1FFF]
        self.tapB2 = self.b2[(w - Ls[5]) & 0x1FFF]
        self.tapDA = self.da[(w - Ls[6]) & 0x7FFF]
        self.tapDB = self.db[(w - Ls[7]) & 0x7FFF]
        self.w = w + 1
        return out


# ---------------------------------------------------------------- high-definition network
CALYX_STEPS = [101, 1361, 101, 101, 181, 101, 101, 2, 330, 96, 361, 2, 330, 96, 361, 101, 101, 96, 101, 330, 230, 101]
CALYX_MIN = [0, 0, 0, 0, -120, 0, 0, 0, 1, 5, -180, 0, 1, 5, -180, 0, 0, 5, 0, 1, 1, 0]
CALYX_MAX = [100, 1360, 100, 100, 60, 100, 100, 1, 330, 100, 180, 1, 330, 100, 180, 100, 100, 100, 100, 330, 230, 100]
CALYX_BASE = [7199, 6817, 5999, 5087, 1084, 1464, 2904, 3999, 429, 4797, 3219, 3210, 1719, 3085, 302, 569, 5850,
              4311, 3405, 195, 1981, 540]


def calyx_hz(v):
    if v < 50:
        return v * 20.0
    if v < 230:
        return ((v - 50) * 0.05 + 1) * 1000
    if v < 330:
        return ((v - 230) * 0.1 + 10) * 1000
    return ((v - 330) * 0.5 + 20) * 1000


def calyx_rate(v):
    if v < 100:
        return v * 0.02
    if v < 160:
        return (v - 100) * 0.05 + 2
    if v < 210:
        return (v - 160) * 0.1 + 5
    return (v - 210) * 0.5 + 10


class Calyx:
    def __init__(self, values):
        self.v = [0] * 22
        self.c = {}
        self.c['I'] = [int(f32(c) * f32(RATE)) for c in (0.0093125, 0.012729167, 0.0036041667, 0.0047708335)]
        for i, x in enumerate(values):
            self.set(i, x)
        z = f32(0)
        self.x1 = self.x2 = self.y1 = self.y2 = self.z1 = self.z2 = self.pf = z
        self.r = [z, z, z]
        self.regL = self.l2r = self.regR = self.r2l = z
        self.dampL = self.shL = self.dampR = self.shR = self.intL = self.intR = z
        self.phase = 0
        self.w = 0
        self.spf = self.sdamp = self.sdry = self.swet = self.sin = z
        self.P = [z] * 65536
        self.S = [[z] * 1024 for _ in range(4)]
        self.T = {k: [z] * 8192 for k in ('DL1', 'DR1', 'DL2', 'DR2', 'ML', 'MR', 'AL', 'AR')}

    def band(self, b):
        on, fc, q, db = self.v[7 + 4 * b], calyx_hz(self.v[8 + 4 * b]), self.v[9 + 4 * b] * 0.1, self.v[10 + 4 * b] * 0.1
        if not on:
            return [f32(1), f32(0), f32(0), f32(0), f32(0)]
        G = 10 ** (db / 20)
        w0 = 2 * math.pi * fc / RATE
        k = math.tan(min(w0 / (2 * max(q, 0.5)), 1.49225652217865))
        if G >= 1:
            N = 1 / (1 + k)
            b0, b2, c2 = (1 + G * k) * N, (1 - G * k) * N, -(1 - k) * N
        else:
            N = 1 / (1 + k / G)
            b0, b2, c2 = (1 + k) * N, (1 - k) * N, -(1 - k / G) * N
        b1 = -2 * math.cos(w0) * N
        return [f32(b0), f32(b1), f32(b2), f32(-b1), f32(c2)]

    def shelf(self):
        g = float(self.c['g'])
        G = 10 ** (self.v[4] * 0.1 / 20)
        if G * g > 0.99:
            G = 0.99 / g
        a = math.tan(calyx_hz(self.v[19]) * 2 * math.pi / RATE * 0.5)
        if G >= 1:
            N = 1 / (1 + a)
            B0, B1, sc = (1 + G * a) * N, (1 - G * a) * N, (1 - a) * N
        else:
            N = 1 / (1 + a / G)
            B0, B1, sc = (1 + a) * N, (1 - a) * N, (1 - a / G) * N
        self.c['sh'] = (f32(g * B0), f32(-g * B1), f32(sc))

    def set(self, i, x):
        v = int(min(max(x, CALYX_MIN[i]), CALYX_MAX[i]))
        self.v[i] = v
        n = norm(v, CALYX_STEPS[i])
        c = self.c
        if i == 0:
            c50 = 1 - math.exp(-2 * math.pi * 50 / RATE)
            c['pf'] = f32(float(f32(c50)) + (float(f32(0.99)) - float(f32(c50))) * float(n * n))
        elif i == 1:
            c['PD'] = int(f32(v) / f32(1000) * f32(RATE))
        elif i == 2:
            c['g'] = f32(0.98) * n + f32(0.01)
            c['gD2'] = f32(min(max(c['g'] + f32(0.15), f32(0.25)), f32(0.5)))
        elif i == 3:
            c['damp'] = f32(0.99) * n
        elif i == 5:
            m = n * n
            if m < f32(0.5):
                c['wet'], c['dry'] = f32(1.5) * m, f32(0.5) * (f32(2) - m)
            else:
                c['wet'], c['dry'] = f32(0.5) * (m + ONE), f32(1.5) * (ONE - m)
        elif i == 6:
            c['in'] = n
        elif i == 15:
            c['g1'] = f32(0.8) * n
        elif i == 16:
            c['g2'] = f32(0.8) * n
        elif i == 17:
            size = float(f32(v) / f32(100))
            sc = size * (RATE / 48000)
            c['len'] = [int(b * sc) for b in CALYX_BASE]
            c['ML'] = f32(CALYX_BASE[4] * sc - 0.015625)
            c['MR'] = f32(CALYX_BASE[5] * sc - 0.015625)
        elif i == 18:
            c['gD'] = f32(-0.8) * n
        elif i == 20:
            c['inc'] = int(calyx_rate(v) * 2 / RATE * 2 ** 31) & 0xFFFFFFFF
        elif i == 21:
            c['depth'] = n * f32(20) * f32(RATE) / f32(48000)
        if i in (2, 4, 19) and 'g' in c:
            self.shelf()
        if 7 <= i <= 14:
            c['b%d' % ((i - 7) // 4)] = self.band((i - 7) // 4)

    def half(self, m, M, length, fb_first, fb_second, interp, damp, shelf, reg, D1, A, D2, n1, na, n2):
        c = self.c
        w = self.w
        Dd = m + length - f32(0.015625)
        n = int(Dd)
        e = Dd - f32(n) + f32(0.015625)
        a = (ONE - e) / (ONE + e)
        mr = (M[(w - n) & 0x1FFF] - interp) * a + M[(w - n - 1) & 0x1FFF]
        u = flush(fb_first + fb_second + c['gD'] * mr)
        M[w & 0x1FFF] = u
        D1[w & 0x1FFF] = mr - c['gD'] * u
        h0 = D1[(w - n1) & 0x1FFF]
        h = flush((damp - h0) * self.sdamp + h0)
        b0, b1, sc = c['sh']
        s = flush(b1 * damp + b0 * h + sc * shelf)
        t = A[(w - na) & 0x1FFF]
        ua = flush(reg + c['gD2'] * t)
        A[w & 0x1FFF] = ua
        D2[w & 0x1FFF] = t - c['gD2'] * ua
        out = flush(D2[(w - n2) & 0x1FFF] * c['g'])
        return mr, h, s, out

    def frame(self, L, R_):
        c = self.c
        self.spf = smooth(c['pf'], self.spf)
        self.sdamp = smooth(c['damp'], self.sdamp)
        self.sdry = smooth(c['dry'], self.sdry)
        self.swet = smooth(c['wet'], self.swet)
        self.sin = smooth(c['in'], self.sin)
        w = self.w
        x = (L + R_) * self.sin * f32(0.5)
        b = c['b0']
        y = flush(b[0] * x + b[1] * self.x1 + b[2] * self.x2 + b[3] * self.y1 + b[4] * self.y2)
        self.x2, self.x1 = self.x1, x
        b = c['b1']
        z = flush(b[0] * y + b[1] * self.y1 + b[2] * self.y2 + b[3] * self.z1 + b[4] * self.z2)
        self.y2, self.y1 = self.y1, y
        self.z2, self.z1 = self.z1, z
        self.pf = flush(self.pf - self.spf * self.pf + self.spf * z)
        self.P[w & 0xFFFF] = self.pf
        I = c['I']
        ins = [self.P[(w - c['PD']) & 0xFFFF], self.r[0], self.r[1], self.r[2]]
        gs = [c['g1'], c['g1'], c['g2'], c['g2']]
        outs = []
        for k in range(4):
            t = self.S[k][(w - I[k]) & 0x3FF]
            u = flush(ins[k] + gs[k] * t)
            self.S[k][w & 0x3FF] = u
            outs.append(t - gs[k] * u)
        self.r = outs[:3]
        d = outs[3]
        self.phase = (self.phase + c['inc']) & 0xFFFFFFFF
        ph = self.phase - (1 << 32) if self.phase >= (1 << 31) else self.phase
        q = (self.phase - (1 << 30)) & 0xFFFFFFFF
        q = q - (1 << 32) if q >= (1 << 31) else q
        p = f32(ph) * f32(2.0 ** -31)
        qq = f32(q) * f32(2.0 ** -31)
        mL = (p * abs(p) - p) * f32(2) * c['depth']
        mR = (qq * abs(qq) - qq) * f32(2) * c['depth']
        T, ln = self.T, c['len']
        self.intL, self.dampL, self.shL, lo = self.half(
            mL, T['ML'], c['ML'], self.r2l, d, self.intL, self.dampL, self.shL, self.regL, T['DL1'], T['AL'], T['DL2'],
            ln[0], ln[6], ln[2])
        self.regL = self.shL
        self.intR, self.dampR, self.shR, ro = self.half(
            mR, T['MR'], c['MR'], d, self.l2r, self.intR, self.dampR, self.shR, self.regR, T['DR1'], T['AR'], T['DR2'],
            ln[1], ln[7], ln[3])
        self.regR = self.shR
        self.l2r, self.r2l = lo, ro

        def at(name, j):
            return T[name][(w - ln[j]) & 0x1FFF]
        left = at('DR1', 8) + at('DR1', 9) + at('DR2', 10) - at('DL1', 11) - at('DL2', 12) - at('AR', 13) - at('AL', 14)
        right = at('DL1', 15) + at('DL1', 16) + at('DL2', 17) - at('DR1', 18) - at('DR2', 19) - at('AL', 20) - at('AR', 21)
        ws = f32(0.6) * self.swet
        self.w = w + 1
        return clip(L * self.sdry + ws * left), clip(R_ * self.sdry + ws * right)


DEFAULTS = {
    'GATE': [13, 31, 26, 0, 0, 28, 100],
    'PLATE1': [33, 17, 25, 30, 42, 100],
    'HALL2': [63, 18, 21, 23, 43, 100],
    'ECHO': [0, 33, 17, 25, 30, 100],
    'CALYX': [44, 96, 77, 27, -33, 48, 100, 1, 258, 12, -67, 0, 176, 5, 0, 100, 100, 100, 100, 45, 1, 0],
}


def make(name, values):
    if name == 'GATE':
        return Gate(values)
    if name == 'CALYX':
        return Calyx(values)
    if name == 'ECHO':
        return Reverb('PLATE1', 'echo', values)
    return Reverb(name, 'reverb', values)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == '--impulse':
        name = sys.argv[2]
        values = list(DEFAULTS[name])
        frames = 8000
        for kv in sys.argv[3:]:
            k, v = kv.split('=')
            if k == 'frames':
                frames = int(v)
            else:
                values[int(k)] = int(v)
        model = make(name, values)
        outs = []
        for n in range(frames):
            x = f32(1) if n == 0 else f32(0)
            outs.append(model.frame(x, x))
        print(' '.join(repr(float(o[0])) for o in outs))
        print(' '.join(repr(float(o[1])) for o in outs))
        return
    lines = sys.stdin.read().split('\n')
    name = lines[0].strip()
    values = [int(float(x)) for x in lines[1].split()]
    ch = [float(x) for x in lines[2].split()]
    changes = {}
    for j in range(0, len(ch), 3):
        changes.setdefault(int(ch[j]), []).append((int(ch[j + 1]), ch[j + 2]))
    left = [f32(float(x)) for x in lines[3].split()]
    right = [f32(float(x)) for x in lines[4].split()]
    model = make(name, values)
    out = []
    for n in range(len(left)):
        for i, v in changes.get(n, []):
            model.set(i, int(v))
        a, b = model.frame(left[n], right[n])
        out.append('%r %r' % (float(a), float(b)))
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
