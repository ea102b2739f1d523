#!/usr/bin/env python3
"""Reference spectra for the real transform test, computed with numpy's rfft.

Input file: records of [int64 n][n float64 samples]. Output file: the same records with the
spectrum in the packed layout a[0] = X[0], a[1] = X[n/2], a[2k] = Re X[k], a[2k+1] = -Im X[k].
"""
import sys

import numpy as np


def main():
    data = open(sys.argv[1], "rb").read()
    out = bytearray()
    pos = 0
    while pos < len(data):
        n = int(np.frombuffer(data, dtype="<i8", count=1, offset=pos)[0])
        pos += 8
        x = np.frombuffer(data, dtype="<f8", count=n, offset=pos)
        pos += 8 * n
        spectrum = np.fft.rfft(x)
        packed = np.empty(n)
        packed[0] = spectrum[0].real
        packed[1] = spectrum[n // 2].real
        packed[2::2] = spectrum[1 : n // 2].real
        packed[3::2] = -spectrum[1 : n // 2].imag
        out += np.int64(n).tobytes() + packed.astype("<f8").tobytes()
    open(sys.argv[2], "wb").write(out)


if __name__ == "__main__":
    main()
