#!/usr/bin/python3
"""Measures a reverb's impulse response the way a room acoustician would.

Reads two lines of samples (left, right: the wet response to a unit impulse at frame 0) and prints
"onset t30 correlation":
  onset        the first frame after 0 whose left or right sample is not zero;
  t30          the reverberation time in seconds from Schroeder's backward integration of the
               summed energy, the line fitted between -5 and -35 dB and extended to -60 dB;
  correlation  the normalised correlation at zero lag of the left and right tails from 50 ms on.
"""
import sys

import numpy as np

RATE = 44100.0


def main():
    lines = sys.stdin.read().strip().split('\n')
    left = np.array([float(x) for x in lines[0].split()], dtype=np.float64)
    right = np.array([float(x) for x in lines[1].split()], dtype=np.float64)
    left[0] = right[0] = 0.0
    nz = np.nonzero((left != 0) | (right != 0))[0]
    onset = int(nz[0]) if len(nz) else -1
    energy = left ** 2 + right ** 2
    edc = np.cumsum(energy[::-1])[::-1]
    db = 10.0 * np.log10(np.maximum(edc / edc[0], 1e-300))
    i5 = int(np.argmax(db <= -5.0))
    i35 = int(np.argmax(db <= -35.0))
    t30 = float('nan')
    if i35 > i5 > 0:
        n = np.arange(i5, i35)
        slope = np.polyfit(n / RATE, db[i5:i35], 1)[0]
        t30 = -60.0 / slope
    start = int(0.05 * RATE)
    a, b = left[start:], right[start:]
    den = np.sqrt(np.sum(a * a) * np.sum(b * b))
    corr = float(np.sum(a * b) / den) if den > 0 else 0.0
    print(onset, t30, corr)


if __name__ == '__main__':
    main()
