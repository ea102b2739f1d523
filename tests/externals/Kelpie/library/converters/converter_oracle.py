#!/usr/bin/env python3
"""Independent figures for the offline converters, from numpy alone.

  analyze <manifest>
      Each line: <name> <kind> <file> <rate> <args...>; prints "<name> <value>" per line.
      kinds:
        snr <freq>: the file holds packed one-bit samples of one channel, the earliest in the top bit
            (+1 for a set bit, -1 otherwise); Kaiser window (beta 38) over the middle three quarters;
            the ratio in dB of the tone's energy to everything else between 20 Hz and 20 kHz.
        freq: raw float32; the strongest bin of the spectrum, interpolated, in Hz.
        level: raw float32 sine; its level in dBFS from the RMS over the middle three quarters.
        ripple <freq>...: raw float32 sum of equal tones; the spread in dB of their energies over
            their main lobes (Kaiser window, beta 38).
        design <scale> <design_rate> <stop_edge_hz>: raw float32 prototype filter whose pass-band
            gain is `scale`; its stop-band attenuation in dB from the stop edge up.
"""
import math
import sys

import numpy as np


def middle(x):
    n = len(x)
    return x[n // 8: n - n // 8]


def floats(path):
    return np.fromfile(path, dtype=np.float32).astype(np.float64)


def power_spectrum(x):
    return np.abs(np.fft.rfft(x * np.kaiser(len(x), 38.0))) ** 2


def lobe(n, rate, freq, width=24):
    b = int(round(freq * n / rate))
    return slice(max(0, b - width), b + width + 1)


def snr(path, rate, freq):
    bits = np.unpackbits(np.fromfile(path, dtype=np.uint8), bitorder="big")
    x = middle(bits.astype(np.float64) * 2.0 - 1.0)
    n = len(x)
    power = power_spectrum(x)
    f = np.arange(len(power)) * rate / n
    band = (f >= 20.0) & (f <= 20000.0)
    tone = np.zeros(len(power), dtype=bool)
    tone[lobe(n, rate, freq)] = True
    return 10.0 * math.log10(power[tone].sum() / max(power[band & ~tone].sum(), 1e-300))


def peak_freq(path, rate):
    x = middle(floats(path))
    n = len(x)
    mag = np.sqrt(power_spectrum(x))
    k = int(np.argmax(mag[1:])) + 1
    a, b, c = np.log(mag[k - 1: k + 2] + 1e-300)
    return (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / n


def level(path):
    x = middle(floats(path))
    return 20.0 * math.log10(math.sqrt(float(np.mean(x * x))) * math.sqrt(2.0))


def ripple(path, rate, freqs):
    # Every tone's lobe holds the same share of an equal tone's energy, wherever it falls between bins.
    x = middle(floats(path))
    n = len(x)
    power = power_spectrum(x)
    gains = [10.0 * math.log10(power[lobe(n, rate, f)].sum()) for f in freqs]
    return max(gains) - min(gains)


def design(path, scale, design_rate, stop_edge):
    h = floats(path)
    n_fft = 1 << 20
    H = np.abs(np.fft.rfft(h, n_fft)) / scale
    f = np.arange(len(H)) * design_rate / n_fft
    return -20.0 * math.log10(max(H[f >= stop_edge].max(), 1e-300))


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "analyze":
        raise SystemExit(__doc__)
    with open(sys.argv[2]) as manifest:
        for line in manifest:
            parts = line.split()
            if not parts:
                continue
            name, kind, path, rate = parts[0], parts[1], parts[2], float(parts[3])
            args = [float(a) for a in parts[4:]]
            if kind == "snr":
                value = snr(path, rate, args[0])
            elif kind == "freq":
                value = peak_freq(path, rate)
            elif kind == "level":
                value = level(path)
            elif kind == "ripple":
                value = ripple(path, rate, args)
            elif kind == "design":
                value = design(path, args[0], args[1], args[2])
            else:
                raise SystemExit("unknown kind " + kind)
            print(name, repr(value))


if __name__ == "__main__":
    main()
