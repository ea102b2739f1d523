#!/usr/bin/env python3
"""An independent model of the Sieve unit's spectral processing, on numpy's FFT.

Usage: sieve_model.py input.f32 cases.txt output.f32
input.f32: interleaved stereo float32 samples. cases.txt: one line per case with the ten stored
parameter values (extraction on beamType beamWidth beamDirection beamGain bandMin bandMax smooth
version). output.f32: for each case in turn, the interleaved stereo float32 output.
"""
import sys

import numpy as np

FRAME = 8192
HOP = 4096
BINS = FRAME // 2
WINDOW = 0.5 - 0.5 * np.cos(2.0 * np.pi * np.arange(FRAME) / 8191.0)
# Every byte 0x01: the gains a resume leaves behind.
CLEARED_GAIN = np.frombuffer(b"\x01" * 8, dtype="<f8")[0]


def beam_curve(x, beam_type, width, direction, gain):
    def gauss(u):
        return np.exp(-(u * u) / (width * width))

    def beam2():
        if gain < 1.0:
            return gain * gauss(x - direction)
        h = gain - 1.0
        return np.where(x < direction - h, gauss(x - (direction - h)),
                        np.where(x > direction + h, gauss(x - (direction + h)), 1.0))

    if beam_type == 0:
        g = gain * gauss(x - direction)
    elif beam_type == 1:
        g = 1.0 - gain * gauss(x - direction)
    elif beam_type == 2:
        g = np.where(x - direction < 0.0, gain * gauss(x - direction), gain)
    elif beam_type == 3:
        g = np.where(x - direction > 0.0, gain * gauss(x - direction), gain)
    elif beam_type == 4:
        g = beam2()
    elif beam_type == 5:
        g = 1.0 - beam2()
    else:
        g = np.zeros_like(x)
    # NaN fails "below 1" and becomes 1.
    return np.where(g < 1.0, np.where(g < 0.0, 0.0, g), 1.0)


def first_bin(value):
    return 1 if value <= 1 else min(value, BINS)


def run_case(left, right, p):
    extraction, on, beam_type = float(p[0]) != 0.0, float(p[1]) != 0.0, int(float(p[2]))
    # The unit keeps these as 32-bit floats.
    width, direction, gain = (float(np.float32(v)) for v in p[3:6])
    band_min, band_max = int(float(p[6])), int(float(p[7]))
    smooth, version = float(p[8]) != 0.0, int(float(p[9]))
    s, e = first_bin(band_min), first_bin(band_max)
    n = len(left)
    padded = [np.concatenate([np.zeros(FRAME), ch.astype(np.float64)]) for ch in (left, right)]
    out = [np.zeros(n + FRAME) for _ in range(2)]
    previous = np.full(BINS, CLEARED_GAIN)
    for start in range(0, n, HOP):
        # The frame taken before sample `start` holds samples start - 8192 .. start - 1.
        spectra = [np.fft.rfft(ch[start:start + FRAME]) for ch in padded]
        sl, sr = spectra
        if on and e > s:
            lb, rb = sl[s:e], sr[s:e]
            pl = lb.real ** 2 + lb.imag ** 2
            pr = rb.real ** 2 + rb.imag ** 2
            with np.errstate(invalid="ignore", divide="ignore"):
                if version == 1:
                    x = np.log10(np.maximum(pr, 1e-12)) - np.log10(np.maximum(pl, 1e-12))
                else:
                    d = np.abs(lb - rb) ** 2 / (pl + pr)
                    x = np.where(pr - pl > 0.0, d, -d)
                g = beam_curve(x, beam_type, width, direction, gain)
            if smooth:
                g = 0.5 * (previous[s:e] + g)
            factor = 1.0 - g if extraction else g
            sl[s:e] *= factor
            sr[s:e] *= factor
            previous[s:e] = g
        if extraction or not on:
            for spectrum in spectra:
                spectrum[0:s] = 0.0
                spectrum[BINS] = 0.0  # the Nyquist term belongs to bin 0
                spectrum[e:BINS] = 0.0
        for c in range(2):
            out[c][start:start + FRAME] += np.fft.irfft(spectra[c], FRAME) * WINDOW
    return np.stack([out[0][:n], out[1][:n]], axis=1).astype("<f4")


def main():
    data = np.fromfile(sys.argv[1], dtype="<f4").reshape(-1, 2)
    cases = [line.split() for line in open(sys.argv[2]) if line.strip()]
    with open(sys.argv[3], "wb") as result:
        for case in cases:
            result.write(run_case(data[:, 0], data[:, 1], case).tobytes())


if __name__ == "__main__":
    main()
