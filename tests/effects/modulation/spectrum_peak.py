#!/usr/bin/python3
"""Prints the frequency of the strongest component of a signal (rate 44100), one sample per line
on stdin: Hann window, FFT, parabolic interpolation on the log magnitude around the peak bin."""
import sys

import numpy as np

FS = 44100.0


def main():
    x = np.array([float(v) for v in sys.stdin.read().split()], dtype=np.float64)
    x = x - np.mean(x)
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x))))
    k = int(np.argmax(spectrum[1:-1])) + 1
    a, b, c = np.log(spectrum[k - 1: k + 2] + 1e-300)
    offset = 0.5 * (a - c) / (a - 2.0 * b + c)
    print("%.6f" % ((k + offset) * FS / len(x)))


if __name__ == "__main__":
    main()
