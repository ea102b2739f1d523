#!/usr/bin/env python3
"""Independent reference for the FIR designers and the rate converters.

  firwin <taps> <fs> <fc> <gain_db> <atten_db> <series_terms>
      scipy.signal.firwin (Kaiser window, scale=False) times the gain, one coefficient per line, then
      "beta <scipy kaiser_beta>" and "tol <bound of the truncated Bessel series' relative error>".
  beta <atten_db>...
      scipy.signal.kaiser_beta of each attenuation, one per line.
  analyze <manifest>
      Each manifest line: <name> <kind> <file> <rate> <args...>; files are raw float32 (native order).
      kinds: snr <freq>; ripple <amplitude> <freq>...; reject <amplitude> <freq>...;
      reject_at <amplitude> <freq>... (only the spectrum within 5 Hz of each frequency);
      design <phases> <design_rate> <stop_edge_hz> (file holds the prototype filter).
      Prints "<name> <value>" per line.
  ntf <order> <max_gain>
      Noise transfer function of a 1-bit sigma-delta modulator: a Butterworth high-pass whose gain at
      half the rate is max_gain (Lee's rule of thumb for stability), scaled to a numerator that starts
      with 1. Prints "b ..." and "a ..." (order + 1 coefficients each).
"""
import math
import sys

import numpy as np
import scipy.signal as sig


def i0_tail_bound(beta, terms):
    half = beta / 2.0
    total, tail = 1.0, 0.0
    term = 1.0
    for k in range(1, 200):
        term *= half / k
        if k <= terms:
            total += term * term
        else:
            tail += term * term
    return tail / total


def spectrum(x, beta=38.0):
    w = np.kaiser(len(x), beta)
    X = np.fft.rfft(x.astype(np.float64) * w)
    return np.abs(X) * 2.0 / np.sum(w)


def trimmed(path):
    x = np.fromfile(path, dtype=np.float32)
    n = len(x)
    return x[n // 8: n - n // 8]


def tone_region(n_fft, rate, freq, width_bins=16):
    b = int(round(freq * n_fft / rate))
    return max(0, b - width_bins), b + width_bins + 1


def analyze_snr(path, rate, freq):
    x = trimmed(path)
    n = len(x)
    mag = spectrum(x)
    power = mag ** 2
    lo, hi = tone_region(n, rate, freq)
    signal = power[lo:hi].sum()
    noise = power.sum() - signal
    return 10.0 * math.log10(signal / max(noise, 1e-300))


def peak_near(mag, n, rate, freq, span_hz=5.0):
    b0 = int(math.floor((freq - span_hz) * n / rate))
    b1 = int(math.ceil((freq + span_hz) * n / rate)) + 1
    return mag[max(0, b0):b1].max()


def region_energy(power, n, rate, freq):
    lo, hi = tone_region(n, rate, freq)
    return power[lo:hi].sum()


def analyze_ripple(path, rate, amplitude, freqs):
    # Each tone's energy over its main lobe against that of an ideal tone of the same length, so
    # that no scalloping between bins enters the figure.
    x = trimmed(path)
    n = len(x)
    power = spectrum(x) ** 2
    t = np.arange(n) / rate
    gains = []
    for f in freqs:
        ref = spectrum(amplitude * np.sin(2.0 * np.pi * f * t)) ** 2
        gains.append(10.0 * math.log10(region_energy(power, n, rate, f) / region_energy(ref, n, rate, f)))
    return max(gains) - min(gains)


def analyze_reject(path, rate, amplitude):
    x = trimmed(path)
    mag = spectrum(x)
    return -20.0 * math.log10(max(mag.max(), 1e-300) / amplitude)


def analyze_reject_at(path, rate, amplitude, freqs):
    x = trimmed(path)
    n = len(x)
    mag = spectrum(x)
    worst = max(peak_near(mag, n, rate, f) for f in freqs)
    return -20.0 * math.log10(max(worst, 1e-300) / amplitude)


def analyze_design(path, phases, design_rate, stop_edge):
    h = np.fromfile(path, dtype=np.float32).astype(np.float64)
    n_fft = 1 << 20
    H = np.abs(np.fft.rfft(h, n_fft)) / phases
    f = np.arange(len(H)) * design_rate / n_fft
    stop = H[f >= stop_edge]
    return -20.0 * math.log10(stop.max())


def main():
    cmd = sys.argv[1]
    if cmd == "firwin":
        taps, fs, fc = int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
        gain = 10.0 ** (float(sys.argv[5]) * 0.05)
        atten, terms = float(sys.argv[6]), int(sys.argv[7])
        beta = sig.kaiser_beta(atten) if atten > 21 else 0.0
        h = sig.firwin(taps, fc, window=("kaiser", beta), scale=False, fs=fs) * gain
        for v in h:
            print(repr(float(v)))
        print("beta", repr(float(beta)))
        print("tol", repr(i0_tail_bound(beta, terms)))
    elif cmd == "beta":
        for a in sys.argv[2:]:
            print(repr(float(sig.kaiser_beta(float(a)))))
    elif cmd == "analyze":
        with open(sys.argv[2]) as manifest:
            for line in manifest:
                parts = line.split()
                if not parts:
                    continue
                name, kind, path, rate = parts[0], parts[1], parts[2], float(parts[3])
                args = [float(a) for a in parts[4:]]
                if kind == "snr":
                    value = analyze_snr(path, rate, args[0])
                elif kind == "ripple":
                    value = analyze_ripple(path, rate, args[0], args[1:])
                elif kind == "reject":
                    value = analyze_reject(path, rate, args[0])
                elif kind == "reject_at":
                    value = analyze_reject_at(path, rate, args[0], args[1:])
                elif kind == "design":
                    value = analyze_design(path, args[0], args[1], args[2])
                else:
                    raise SystemExit("unknown kind " + kind)
                print(name, repr(value))
    elif cmd == "ntf":
        order, max_gain = int(sys.argv[2]), float(sys.argv[3])
        lo, hi = 1e-6, 0.999
        for _ in range(200):
            mid = 0.5 * (lo + hi)
            b, a = sig.butter(order, mid, "high")
            if 1.0 / b[0] < max_gain:
                lo = mid
            else:
                hi = mid
        b, a = sig.butter(order, 0.5 * (lo + hi), "high")
        print("b", " ".join(repr(float(v / b[0])) for v in b))
        print("a", " ".join(repr(float(v)) for v in a))
    else:
        raise SystemExit("unknown command " + cmd)


if __name__ == "__main__":
    main()
