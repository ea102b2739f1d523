#!/usr/bin/python3
"""Reference chains of the compressor, acoustic simulator, octave, phaser and ring modulator pedals, in single
precision, written from the pedals' descriptions.

Reads from stdin one line each: "rate type" (the factory type), the parameter values in display
units, the input samples. Prints one output sample per line.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from pedal_stages import clip, f32, flush, peaking  # noqa: E402

ONE = f32(1)


def glide(s, target, k):
    return flush(f32(f32(ONE - k) * target) + f32(k * s))


def comp_mk(p, xs, k):
    sens = f32(0.00878906343 + (0.25 - 0.00878906343) * (min(max(p[0], 0), 90) / 90.0) ** 2)
    t = min(max(p[1], 0), 100) / 100.0
    level = f32(0.5 * (1 - (1 - t) ** 2))
    ce, thr, att, rel, pole, loud = f32(0.00828719232), f32(0.00146484387), f32(0.111111179), f32(0.999985099), f32(0.988281369), f32(0.0156250019)
    ss = ls = P = up = e = r = prev_peak = g = lp = prev_stage = prev_out = f32(0)
    cnt = 0
    out = []
    for u in xs:
        ss, ls = glide(ss, sens, k), glide(ls, level, k)
        l = f32(0) if P < thr else f32(f32(P - thr) / P)
        m = clip(f32(f32(f32(4) * u) * ss))
        upv, up = up, u
        e = flush(clip(f32(e + f32(f32(abs(m) - e) * ce))))
        r = clip(max(e, r))
        cnt -= 1
        if cnt > -16:
            P = max(r, prev_peak)
        elif cnt < -451 or f32(u * upv) < 0:
            cnt, prev_peak, r, P = 0, r, f32(0), f32(0)
        else:
            P = max(r, prev_peak)
        if g > l:
            g, a = f32(g * rel), f32(0)
        else:
            E = clip(f32(f32(l - lp) * att))
            g, a = min(f32(g + E), l), max(E, f32(0))
        lp = l
        g = flush(clip(g))
        H = clip(f32(f32(ONE - g) * m))
        if not (abs(H) < loud):
            g = clip(f32(g + a))
        hc = clip(f32(f32(H * f32(128)) * f32(0.75)))
        y = flush(f32(f32(hc - prev_stage) * ls) + f32(prev_out * pole))
        prev_stage = hc
        y = clip(y)
        prev_out = y
        out.append(y)
    return out


def octave(p, xs, k, fs):
    tg = [f32(0.706268728 * (1 - (1 - min(max(v, 0), 100) / 100.0) ** 2)) for v in p[:3]]
    pole = f32(math.exp(-2 * math.pi * (p[3] * 0.1) / fs))
    f1, f2, dec = f32(0.174224868), f32(0.0714721754), f32(0.994140744)
    sm = [f32(0)] * 3
    b1 = l1 = b2 = l2 = P = N = s1 = s2 = f32(0)
    ff, q1, q2 = 1, 1.0, 1.0
    out = []
    for x in xs:
        sm = [glide(sm[n], tg[n], k) for n in range(3)]
        b1 = flush(f32(b1 + f32(f1 * f32(f32(x - b1) - l1))))
        l1 = flush(f32(l1 + f32(f1 * b1)))
        h = l1
        P = f32(P * dec)
        pos = max(f32(0), h)
        st = pos >= P
        if st:
            P = pos
        N = f32(N * dec)
        neg = max(f32(0), clip(-h))
        rs = neg >= N
        if rs:
            N = neg
        before = ff
        if st:
            ff = 1
        if rs:
            ff = 0
        if before == 0 and ff == 1:
            old = q1
            q1 = -q1
            if old < 0 < q1:
                q2 = -q2
        s1 = flush(f32(f32(ONE - pole) * f32(q1)) + f32(pole * s1))
        s2 = flush(f32(f32(ONE - pole) * f32(q2)) + f32(pole * s2))
        y = f32(f32(f32(s1 * sm[1]) + f32(s2 * sm[2])) * x)
        b2 = flush(f32(b2 + f32(f2 * f32(f32(y - b2) - l2))))
        l2 = flush(f32(l2 + f32(f2 * b2)))
        out.append(f32(f32(2) * f32(f32(sm[0] * x) + l2)))
    return out


def speed(i):
    i = min(max(i, 0), 100)
    for start, base, step in ((90, 6.0, 0.4), (75, 3.0, 0.2), (60, 1.5, 0.1), (50, 1.0, 0.05), (40, 0.6, 0.04),
                              (25, 0.3, 0.02), (10, 0.15, 0.01), (0, 0.1, 0.005)):
        if i >= start:
            return base + step * (i - start)


def phaser(p, xs, k, fs, sable):
    if sable:
        rate = f32(speed(p[0]))
        types = [(0.977783322, 0.364654571, 1), (0.965728879, 0.274230987, 1), (0.914001584, 0.15228273, -1)]
        off, rng, mode = types[p[4]]
        off, rng = f32(off), f32(rng)
        depth_t = f32(1 - min(max(p[1], 0), 100) / 100.0)
        t = min(max(p[2], 0), 100) / 100.0
        fb_t = f32(-0.8 + 0.8 * (1 - t) ** 2)
        man_t = f32(min(max(p[3], 0), 90) / 90.0)
        g0 = g1 = f32(0.707916319)
        lfo_hz = p[5] * 0.01
    else:
        rate = f32(speed(p[0] + 50))
        off, rng, mode = f32(0.999969602), f32(0.862243772), 0
        depth_t = f32(1 - min(max(p[1], 0), 100) / 100.0)
        fb_t, man_t = f32(0), f32(0.279999882)
        t = min(max(p[2], 0), 100) / 100.0
        g1, g0 = f32(1 - (1 - t) ** 2), f32(1 - t * t)
        lfo_hz = p[3] * 0.01
    R = f32(math.exp(-2 * math.pi * f32(lfo_hz) / fs))
    step_t = f32(f32(rate * f32(512)) / f32(44100))
    st = od = fb = mn = lfo = f32(0)
    phase = 0
    first = f32(0)
    stages = [f32(0)] * 10
    out = []
    for x in xs:
        st, od, fb, mn = glide(st, step_t, k), glide(od, depth_t, k), glide(fb, fb_t, k), glide(mn, man_t, k)
        phase = (phase + int(f32(f32(8388608) * st))) % 2 ** 32
        sp = phase - 2 ** 32 if phase >= 2 ** 31 else phase
        S = f32(abs(f32(f32(sp) * f32(4.656612873e-10))))
        W = f32(S * min(f32(f32(f32(2) * S) * S), ONE))
        tgt = f32(W + f32(f32(f32(mn * mn) - W) * od))
        lfo = flush(f32(f32(ONE - R) * tgt) + f32(R * lfo))
        c = f32(off - f32(lfo * rng))
        s4 = stages[3]
        cin = clip(f32(x + f32(fb * stages[1])))
        u, uprev, first = cin, first, cin
        for i in range(10):
            y = clip(flush(f32(f32(f32(-c) * u) + uprev) + f32(c * stages[i])))
            uprev = stages[i]
            stages[i] = y
            u = y
        if mode == 0:
            mix = f32(f32(g0 * cin) + f32(g1 * stages[1]))
        elif mode == 1:
            mix = f32(f32(g0 * cin) + f32(g1 * s4))
        else:
            mix = f32(f32(g0 * x) + f32(g1 * stages[9]))
        out.append(clip(mix))
    return out


def ring(p, xs, k):
    def law(v):
        n = min(max(v, 0), 100) / 100.0
        return f32(0.7062687 * (1 - (1 - n) ** 2))
    d_t, e_t = law(p[0]), law(p[1])
    f_t = f32((min(max(p[2], 0), 90) / 90.0) ** 2)
    m_t = f32((min(max(p[3], 0), 100) / 100.0) ** 2)
    ds = es = fs_ = ms = F = band = low = f32(0)
    egain = ONE
    phase = 0
    out = []
    for x in xs:
        ds, es, fs_, ms = glide(ds, d_t, k), glide(es, e_t, k), glide(fs_, f_t, k), glide(ms, m_t, k)
        inc = int(f32(f32(f32(2147483648) * F) * f32(0.181396499)))
        phase = (phase + inc) % 2 ** 32
        sp = phase - 2 ** 32 if phase >= 2 ** 31 else phase
        pp = f32(f32(sp) * f32(4.656612873e-10))
        osc = clip(f32(f32(4) * f32(pp - f32(pp * abs(pp)))))
        m = clip(f32(f32(256) * F))
        carrier = clip(f32(f32(ONE + f32(m * osc)) - m))
        F = f32(ms * ms)
        q = clip(f32(f32(0.0119934101) + f32(f32(0.687347472) * fs_)))
        band = flush(f32(band + f32(q * f32(f32(f32(f32(x * carrier) * egain) - band) - low))))
        low = flush(f32(low + f32(q * band)))
        egain = es
        out.append(f32(f32(2) * f32(low + f32(ds * x))))
    return out


BODY_TYPES = [
    (138, 128, 0.629486144, -0.280029327, 0.379974365, -0.420013428, [(90, -4.0, 1.0), (767, -8.3, 3.9), (337, 8.1, 2.5), (10690, 0.3, 1.3)]),
    (146, 101, 0.910980344, -0.305023223, 0.319976807, -0.360015869, [(190, -2.2, 2.3), (937, -9.9, 2.0), (250, 5.0, 3.0), (13299, 5.0, 1.3)]),
    (193, 203, 0.629486144, -0.20501712, 0.41998291, -0.410003662, [(140, 5.0, 1.3), (674, -5.3, 3.9), (502, 0.0, 1.4), (484, -6.4, 5.2)]),
    (591, 246, 0.638092101, -0.195007354, -0.410003662, 0.409973145, [(80, -15.9, 3.3), (597, 13.0, 5.5), (400, 4.0, 1.0), None]),
]
FIXED = [0.982822061, -0.0489955023, 0.573473513, 0.0489950255, -0.556296408]


def acoustic_mk(p, xs, k, fs):
    body_n = min(max(p[0], 0), 100) / 100.0
    body_t = f32(f32(body_n) * f32(body_n))
    bass_t = f32(0.03125 + 0.96875 * float(f32(min(max(p[1], 0), 90) / 90.0)))
    treble_t = f32(min(max(p[2], 0), 90) / 90.0)
    d1, d2, c1, c2, g1, g2, bands = BODY_TYPES[p[3]]
    c1, c2, g1, g2 = f32(c1), f32(c2), f32(g1), f32(g2)
    eq = [[f32(v) for v in (FIXED if b is None else peaking(fs, float(b[0]), float(f32(b[1])), float(f32(b[2]))))] for b in bands]
    A = [f32(v) for v in (0.00702321623, 0, 0, 0.242976576, 0)]
    B = [f32(v) for v in (0.126307145, -0.252614409, 0.126307145, 0.205916673, -0.0493120030)]
    Cs = [f32(v) for v in (0.165133372, -0.330266863, 0.165133372, 0.269214541, -0.141319171)]

    def sec(c, x, x1, x2, y1, y2):
        return flush(f32(f32(f32(f32(f32(c[0] * x) + f32(c[1] * x1)) + f32(c[2] * x2)) + f32(c[3] * y1)) + f32(c[4] * y2)) * f32(4))

    bs = bas = ts = f32(0)
    ax1 = ax2 = ay1 = ay2 = bx1 = bx2 = by1 = by2 = cy1 = cy2 = f32(0)
    peak = lev = G = f32(0)
    ex1 = ex2 = f32(0)
    ey = [[f32(0), f32(0)] for _ in range(4)]
    ring = [f32(0)] * 65536
    t1 = t2 = prev_mix = f1 = f2 = f32(0)
    out = []
    for n, u in enumerate(xs):
        bs, bas, ts = glide(bs, body_t, k), glide(bas, bass_t, k), glide(ts, treble_t, k)
        a = clip(f32(f32(f32(4) * u) * f32(0.25)))
        d = sec(A, a, ax1, ax2, ay1, ay2)
        ax2, ax1, ay2, ay1 = ax1, a, ay1, d
        bass = f32(f32(f32(4) * d) * bas)
        h = clip(f32(f32(f32(4) * u) * f32(0.176776543)))
        bo = sec(B, h, bx1, bx2, by1, by2)
        c = sec(Cs, bo, by1, by2, cy1, cy2)
        prev_c = cy1
        bx2, bx1, by2, by1, cy2, cy1 = bx1, h, by1, bo, cy1, c
        peak = f32(peak * f32(0.996185422))
        e = min(max(f32(abs(prev_c)), f32(0)), f32(1))
        if not (peak > e):
            peak = e
        lev = flush(f32(peak * f32(0.00212788605)) + f32(f32(ONE - f32(0.00212788605)) * lev))
        treble = clip(f32(f32(f32(f32(c * f32(32)) * f32(0.5)) * G) * ts))
        G = flush(min(max(f32(f32(f32(ONE - lev) * G) + f32(0.00781250093)), f32(0)), f32(1)))
        dry = clip(f32(bass + treble))
        ring[n & 65535] = prev_mix
        f1 = flush(f32(f32(ONE - c1) * t1) + f32(c1 * f1))
        f2 = flush(f32(f32(ONE - c2) * t2) + f32(c2 * f2))
        mix = clip(f32(f32(dry + f32(g1 * f1)) + f32(g2 * f2)))
        prev_mix = mix
        xin, x1, x2 = f32(mix * f32(0.25)), ex1, ex2
        ex2, ex1 = ex1, xin
        for i in range(4):
            q = eq[i]
            y1, y2 = ey[i]
            o = flush(f32(f32(f32(f32(q[0] * xin) + f32(q[1] * x1)) + f32(q[2] * x2)) + f32(q[3] * y1)) + f32(q[4] * y2))
            x1, x2 = y1, y2
            ey[i] = [o, y1]
            xin = o
        out.append(clip(f32(dry + f32(bs * f32(f32(f32(4) * xin) - dry)))))
        t1 = ring[(n - d1) & 65535]
        t2 = ring[(n - d2) & 65535]
    return out


def comp_variant(p, xs, k):
    """COMP: display values SENS, LEVEL, ATTACK (1..10, 0..10, 1..10)."""
    def pos(v, lo, hi):
        return min(max((v - lo) / (hi - lo), 0.0), 1.0)
    t = [pos(p[0], 1, 10), pos(p[1], 0, 10), pos(p[2], 1, 10)]
    sens = f32(f32(0.0598144606) + f32(f32(f32(0.956634641) - f32(0.0598144606)) * f32(f32(t[0]) * f32(t[0]))))
    level = f32(f32(0.0195617694) + f32(f32(f32(0.42187506) - f32(0.0195617694)) * f32(f32(t[1]) * f32(t[1]))))
    attack = f32(f32(-0.139999881) + f32(f32(f32(-0.0149999876) + f32(0.139999881)) * f32(f32(t[2]) * f32(t[2]))))
    ce, thr, rel, trim, pole = f32(0.00828719232), f32(0.00146484387), f32(0.999985099), f32(0.375), f32(0.992192626)
    ss = ls = at = e = cp = prev_peak = r = g = lp = prev_stage = y = f32(0)
    n = 0
    out = []
    for u in xs:
        ss, ls, at = glide(ss, sens, k), glide(ls, level, k), glide(at, attack, k)
        c = f32(f32(f32(4) * u) * ss)
        cp_, cp = cp, c
        e = flush(f32(e - f32(f32(e - abs(c)) * ce)))
        r = max(e, r)
        pp = prev_peak
        if n < -452 or (n <= -17 and f32(cp_ * c) <= 0):
            prev_peak, r, n, pp = r, f32(0), 0, f32(0)
        n -= 1
        P = f32((pp if pp > r else r) + f32(1.19208998e-07))
        l = min(max(f32(max(f32(0), f32(P - thr)) / P), f32(0)), f32(1))
        lp_, lp = lp, l
        if g > l:
            g = f32(g * rel)
        else:
            g = min(f32(g + f32(min(f32(lp_ - l), f32(0)) * at)), l)
        stage = f32(f32(f32(c * f32(128)) * f32(ONE - g)) * trim)
        y = flush(f32(f32(y * pole) - f32(prev_stage - stage)))
        prev_stage = stage
        out.append(clip(f32(f32(f32(4) * ls) * y)))
    return out


def acoustic_low_path_error(p, impulse):
    """Largest |h - reference| / max|reference| of ACOUSTIC's low path (TREBLE 0), the reference being
    scipy.signal.lfilter's impulse response of its two sections. In time rather than by spectrum:
    the single-precision flush of the unit's one-pole state leaves a constant -127 dB tail, which
    a spectrum shows as an error near 0 Hz although nothing audible differs."""
    import numpy as np
    from scipy import signal
    t_body = min(max((p[0] - 1) / 9.0, 0.0), 1.0)
    t_bass = min(max(p[1] / 10.0, 0.0), 1.0)
    beta = 0.867208481 + (0.988666654 - 0.867208481) * (1 - (1 - t_body) ** 2)
    bass = 0.0312500037 + (1 - 0.0312500037) * t_bass
    gain = 16 * bass * (4 * 0.0625000075) * (4 * 0.25000003)
    # j - LP(j) is beta (1 - z^-1) / (1 - beta z^-1); section A with its sum times four.
    b_hp, a_hp = [beta, -beta], [1.0, -beta]
    b_a, a_a = [4 * 0.00702321623], [1.0, -4 * 0.242976576]
    b = np.polymul(b_hp, b_a) * gain
    a = np.polymul(a_hp, a_a)
    h = np.asarray(impulse, dtype=float)
    x = np.zeros(len(h))
    x[0] = 1.0
    ref = signal.lfilter(b, a, x)
    return float(np.max(np.abs(h - ref)) / np.max(np.abs(ref)))


def acoustic_variant(p, xs):
    """ACOUSTIC: display values BODY (1..10), BASS, TREBLE (0..10); nothing smoothed."""
    t_body = min(max((p[0] - 1) / 9.0, 0.0), 1.0)
    t_bass = min(max(p[1] / 10.0, 0.0), 1.0)
    t_treble = f32(min(max(p[2] / 10.0, 0.0), 1.0))
    u_ = f32(ONE - f32(t_body))
    beta = f32(f32(0.867208481) + f32(f32(f32(0.988666654) - f32(0.867208481)) * f32(ONE - f32(u_ * u_))))
    bass = f32(f32(0.0312500037) + f32(f32(ONE - f32(0.0312500037)) * f32(t_bass)))
    A = [f32(v) for v in (0.00702321623, 0, 0, 0.242976576, 0)]
    B = [f32(v) for v in (0.200599581, -0.401199281, 0.200599581, 0.152736679, -0.0315183438)]
    C = [f32(v) for v in (0.111676589, -0.223353297, 0.111676589, 0.205282122, -0.128368154)]

    def sec(c, x, x1, x2, y1, y2):
        return flush(f32(f32(f32(f32(f32(c[0] * x) + f32(c[1] * x1)) + f32(c[2] * x2)) + f32(c[3] * y1)) + f32(c[4] * y2)) * f32(4))

    w = ax1 = ax2 = ay1 = ay2 = bx1 = bx2 = by1 = by2 = cy1 = cy2 = peak = lev = G = f32(0)
    out = []
    for u in xs:
        j = f32(f32(f32(4) * u) * f32(0.0625000075))
        w = flush(f32(f32(f32(ONE - beta) * j) + f32(beta * w)))
        a = f32(f32(f32(j - w) * f32(4)) * f32(0.25000003))
        d = sec(A, a, ax1, ax2, ay1, ay2)
        ax2, ax1, ay2, ay1 = ax1, a, ay1, d
        h = f32(f32(f32(4) * u) * f32(0.176776543))
        bo = sec(B, h, bx1, bx2, by1, by2)
        c = sec(C, bo, by1, by2, cy1, cy2)
        bx2, bx1, by2, by1, cy2, cy1 = bx1, h, by1, bo, cy1, c
        peak = f32(peak * f32(0.996185422))
        e = min(f32(abs(c)), f32(1))
        if not (peak > e):
            peak = e
        lev = flush(f32(peak * f32(0.00212788605)) + f32(f32(ONE - f32(0.00212788605)) * lev))
        G = flush(min(max(f32(f32(f32(ONE - lev) * G) + f32(0.00781250093)), f32(0)), f32(1)))
        out.append(f32(f32(16) * f32(f32(d * bass) + f32(f32(f32(f32(f32(2) * c) * G) * f32(0.50000006)) * t_treble))))
    return out


def main():
    lines = sys.stdin.read().strip().splitlines()
    fs, typ = float(lines[0].split()[0]), int(lines[0].split()[1])
    raw = [float(x) for x in lines[1].split()]
    p = [int(x) for x in raw]
    xs = [f32(float(x)) for x in lines[2].split()]
    xs = [f32(0) if abs(x) < 2.0 ** -31 else x for x in xs]
    k = f32(0.001 ** (1.0 / (fs * 0.040)))
    if typ == 100:
        out = comp_variant(raw, xs, k)
    elif typ == 101:
        out = acoustic_variant(raw, xs)
    elif typ == 102:
        print(repr(acoustic_low_path_error(raw, xs)))
        return
    elif typ == 0:
        out = comp_mk(p, xs, k)
    elif typ == 1:
        out = acoustic_mk(p, xs, k, fs)
    elif typ == 5:
        out = phaser(p, xs, k, fs, False)
    elif typ == 6:
        out = phaser(p, xs, k, fs, True)
    elif typ == 7:
        out = octave(p, xs, k, fs)
    else:
        out = ring(p, xs, k)
    print("\n".join(repr(float(v)) for v in out))


if __name__ == "__main__":
    main()
