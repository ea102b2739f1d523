#!/usr/bin/python3
"""Measures a stretched signal independently of the stretcher.

  stretch_oracle.py onsets FILE RATE   -> the times (s) where tone bursts begin, one per line
  stretch_oracle.py pitch FILE RATE    -> the frequency (Hz) of the strongest partial

FILE holds little-endian 32-bit floats of one channel.
"""
import sys
import numpy as np


def onsets(x, rate):
    # Envelope over 2 ms; a burst begins where it first rises above a third of the peak after
    # at least 100 ms below a tenth of it.
    env = np.sqrt(np.convolve(x * x, np.ones(int(rate * 0.002)) / int(rate * 0.002), mode="same"))
    peak = env.max()
    hi, lo = peak / 3.0, peak / 10.0
    quiet_needed = int(rate * 0.1)
    quiet = quiet_needed
    out = []
    for i, v in enumerate(env):
        if v < lo:
            quiet += 1
        elif v > hi:
            if quiet >= quiet_needed:
                # Walk back to the half-peak crossing for a sharper estimate.
                j = i
                while j > 0 and env[j - 1] > peak / 6.0:
                    j -= 1
                out.append(j / rate)
            quiet = 0
    return out


def pitch(x, rate):
    x = x[len(x) // 4 : 3 * len(x) // 4]
    x = x * np.hanning(len(x))
    n = 1 << 20
    spec = np.abs(np.fft.rfft(x, n))
    k = int(np.argmax(spec[1:])) + 1
    a, b, c = np.log(spec[k - 1]), np.log(spec[k]), np.log(spec[k + 1])
    shift = 0.5 * (a - c) / (a - 2 * b + c)
    return (k + shift) * rate / n


def main():
    mode, path, rate = sys.argv[1], sys.argv[2], float(sys.argv[3])
    x = np.fromfile(path, dtype="<f4").astype(np.float64)
    if mode == "onsets":
        for t in onsets(x, rate):
            print("%.6f" % t)
    elif mode == "pitch":
        print("%.6f" % pitch(x, rate))
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
