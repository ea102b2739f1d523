#!/usr/bin/python3
"""Checks a compact amplifier's tone stack against scipy.signal.freqz of its three sections.

Reads groups of five lines, one group per stack: line 1 bass b0 b1 b2 a1 a2; line 2 middle b0 b1 a1; line 3 treble b0 b1 a1; line 4 the middle
and treble weights; line 5 the stack's response to an impulse of height 0.1. The sections use the
family's sign convention (feedback terms added). Prints the largest difference between the
response's spectrum and the sum of the sections' responses, at 512 frequencies up to Nyquist, and
the largest of that sum, one line per group.
"""
import sys

import numpy as np
from scipy import signal


def check(lines):
    bass = [float(x) for x in lines[0].split()]
    middle = [float(x) for x in lines[1].split()]
    treble = [float(x) for x in lines[2].split()]
    mg, tg = (float(x) for x in lines[3].split())
    ir = np.array([float(x) for x in lines[4].split()]) / 0.1
    w = np.linspace(0, np.pi, 512, endpoint=False)
    _, hb = signal.freqz(bass[:3], [1.0, -bass[3], -bass[4]], worN=w)
    _, hm = signal.freqz(middle[:2], [1.0, -middle[2]], worN=w)
    _, ht = signal.freqz(treble[:2], [1.0, -treble[2]], worN=w)
    expected = hb + mg * hm + tg * ht
    # The frequencies are every (len / 1024)-th bin of the response's transform.
    measured = np.fft.fft(ir)[::len(ir) // 1024][:512]
    print(float(np.max(np.abs(measured - expected))), float(np.max(np.abs(expected))))


def main():
    lines = sys.stdin.read().strip().split('\n')
    for at in range(0, len(lines) - 4, 5):
        check(lines[at:at + 5])


if __name__ == '__main__':
    main()
