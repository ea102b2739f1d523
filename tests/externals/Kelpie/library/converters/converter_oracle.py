#!/usr/bin/env python3
"""Independent figures for the offline converters (numpy), next to dsp_oracle.py whose analyses it reuses.

  inband_snr <bytes> <rate> <freq>
      The file holds packed one-bit samples of one channel, the earliest in the top bit (+1 for a set
      bit, -1 otherwise). Kaiser window (beta 38) over the middle three quarters; prints the ratio in dB
      of the tone's energy to everything else between 20 Hz and 20 kHz.
  tone <f32 file> <rate>
      Prints "freq <Hz>" (the strongest bin, interpolated) and "level <dBFS>" of a sine (from its RMS,
      over the middle three quarters).
  ripple <f32 file> <rate> <amplitude> <freq>...
      Spread in dB of the tones' gains (dsp_oracle's ripple).
  reject_at <f32 file> <rate> <amplitude> <freq>...
      How far below the amplitude the strongest of those frequencies lies, in dB.
  design <f32 file> <scale> <design_rate> <stop_edge_hz>
      Stop-band attenuation in dB of a prototype filter whose pass-band gain is `scale`.
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dsp"))
import dsp_oracle  # noqa: E402


def middle(x):
    n = len(x)
    return x[n // 8: n - n // 8]


def inband_snr(path, rate, freq):
    bits = np.unpackbits(np.fromfile(path, dtype=np.uint8), bitorder="big")
    x = middle(bits.astype(np.float64) * 2.0 - 1.0)
    n = len(x)
    w = np.kaiser(n, 38.0)
    power = np.abs(np.fft.rfft(x * w)) ** 2
    f = np.arange(len(power)) * rate / n
    band = (f >= 20.0) & (f <= 20000.0)
    b = int(round(freq * n / rate))
    tone = np.zeros(len(power), dtype=bool)
    tone[max(0, b - 24): b + 25] = True
    signal = power[tone].sum()
    noise = power[band & ~tone].sum()
    return 10.0 * math.log10(signal / max(noise, 1e-300))


def tone(path, rate):
    x = middle(np.fromfile(path, dtype=np.float32).astype(np.float64))
    n = len(x)
    mag = np.abs(np.fft.rfft(x * np.kaiser(n, 38.0)))
    k = int(np.argmax(mag[1:])) + 1
    a, b, c = np.log(mag[k - 1: k + 2] + 1e-300)
    shift = 0.5 * (a - c) / (a - 2 * b + c)
    rms = math.sqrt(float(np.mean(x * x)))
    return (k + shift) * rate / n, 20.0 * math.log10(rms * math.sqrt(2.0))


def main():
    cmd = sys.argv[1]
    args = sys.argv[2:]
    if cmd == "inband_snr":
        print("snr", repr(inband_snr(args[0], float(args[1]), float(args[2]))))
    elif cmd == "tone":
        f, level = tone(args[0], float(args[1]))
        print("freq", repr(f))
        print("level", repr(level))
    elif cmd == "ripple":
        print("ripple", repr(dsp_oracle.analyze_ripple(args[0], float(args[1]), float(args[2]),
                                                     [float(a) for a in args[3:]])))
    elif cmd == "reject_at":
        print("reject", repr(dsp_oracle.analyze_reject_at(args[0], float(args[1]), float(args[2]),
                                                        [float(a) for a in args[3:]])))
    elif cmd == "design":
        print("stop", repr(dsp_oracle.analyze_design(args[0], float(args[1]), float(args[2]), float(args[3]))))
    else:
        raise SystemExit("unknown command " + cmd)


if __name__ == "__main__":
    main()
