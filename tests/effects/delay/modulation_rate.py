#!/usr/bin/python3
"""Rate of the delay modulation heard in an echo: stdin holds the carrier frequency (Hz) on the
first line, then the echo signal (output minus dry input), one sample per line, rate 44100. The
echo's phase against the carrier is the read delay; the rate of its swing is printed in Hz."""
import sys

import numpy as np
from scipy import signal

FS = 44100.0


def main():
    data = sys.stdin.read().split()
    carrier = float(data[0])
    e = np.array([float(v) for v in data[1:]], dtype=np.float64)
    t = np.arange(len(e)) / FS
    phase = np.unwrap(np.angle(signal.hilbert(e))) - 2.0 * np.pi * carrier * t
    # Keep the slow swing: decimate to 441 Hz through a low-pass.
    slow = signal.decimate(signal.decimate(phase, 10, ftype="fir"), 10, ftype="fir")
    slow = slow[20:-20]
    slow = slow - np.mean(slow)
    rising = np.where((slow[:-1] < 0) & (slow[1:] >= 0))[0]
    # Refine each crossing linearly between the two samples.
    times = rising + (-slow[rising]) / (slow[rising + 1] - slow[rising])
    if len(times) < 2:
        print("0")
        return
    print("%.6f" % ((len(times) - 1) * (FS / 100.0) / (times[-1] - times[0])))


if __name__ == "__main__":
    main()
