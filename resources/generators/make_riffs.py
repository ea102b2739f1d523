#!/usr/bin/python3
"""Synthesises the audition riffs and writes their list, "Audition_Template".

Usage: make_riffs.py <resources folder>   (writes pcm/Riff_N.pcm and xml/Audition_Template.xml)

Each riff is a short figure of plucked strings (a Karplus-Strong string fed by fixed-seed noise),
raw mono 16-bit little-endian PCM at 44100 Hz, a whole number of beats long so that it loops in
time. Every run writes the same bytes.
"""
import os
import sys

import numpy as np

RATE = 44100

# name, tempo (beats per minute), notes as (beat, beats held, MIDI note)
RIFFS = [
    ("Blues Shuffle in A", 96, [(0, 0.66, 45), (0.66, 0.34, 52), (1, 0.66, 45), (1.66, 0.34, 54),
                                (2, 0.66, 45), (2.66, 0.34, 55), (3, 0.66, 45), (3.66, 0.34, 54)]),
    ("Rock Eighths in E", 120, [(i * 0.5, 0.5, 40 if i % 4 != 3 else 43) for i in range(8)]),
    ("Funk Sixteenths in D", 100, [(i * 0.25, 0.2, [38, 50, 38, 48][i % 4]) for i in range(16)]),
    ("Arpeggio in C", 80, [(i * 0.5, 1.0, [48, 52, 55, 60, 55, 52, 48, 43][i]) for i in range(8)]),
]


class XorShift:
    """32-bit xorshift, so the noise does not depend on numpy's generators."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF or 1

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s / 2147483648.0 - 1.0


def pluck(note, frames, rng):
    hz = 440.0 * 2 ** ((note - 69) / 12.0)
    period = max(2, int(round(RATE / hz)))
    line = np.array([rng.next() for _ in range(period)])
    out = np.zeros(frames)
    for i in range(frames):
        k = i % period
        v = line[k]
        out[i] = v
        line[k] = 0.996 * 0.5 * (v + line[(k + 1) % period])
    # A short fade at the end of the held note keeps the loop free of clicks.
    tail = min(256, frames)
    out[-tail:] *= np.linspace(1.0, 0.0, tail)
    return out


def riff(tempo, notes, seed):
    beat = 60.0 / tempo
    length = int(round(4 * beat * RATE))
    mix = np.zeros(length)
    rng = XorShift(seed)
    for start, held, note in notes:
        a = int(round(start * beat * RATE))
        n = min(int(round(held * beat * RATE)), length - a)
        mix[a:a + n] += pluck(note, n, rng)
    mix *= 0.7 / max(1e-9, np.abs(mix).max())
    return np.round(mix * 32767).astype("<i2")


def main():
    root = sys.argv[1]
    entries = []
    for i, (name, tempo, notes) in enumerate(RIFFS, start=1):
        pcm = riff(tempo, notes, 0x5EED0000 + i)
        pcm.tofile(os.path.join(root, "pcm", "Riff_%d.pcm" % i))
        entries.append('  <Riff ID="%08X" Name="%s" File="Riff_%d" Level="0.8" Tempo="%d"/>' % (i, name, i, tempo))
    with open(os.path.join(root, "xml", "Audition_Template.xml"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write('<Audition SelectedRiffID="00000001">\n')
        f.write("\n".join(entries) + "\n")
        f.write("</Audition>\n")


if __name__ == "__main__":
    main()
