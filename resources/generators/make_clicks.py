#!/usr/bin/python3
"""Synthesises the metronome's eight click sounds as raw mono 16-bit little-endian PCM.

Usage: make_clicks.py <output folder>   (the repository keeps them in resources/pcm)

The sounds are made from decaying sines and a fixed-seed noise source, so every run writes the same
bytes. The frame counts are the sizes the program has always carried for these voices.
"""
import os
import sys

import numpy as np

RATE = 44100.0

# name: frames
SOUNDS = {
    "CLICK_ACC": 8820,
    "CLICK_NORMAL": 10709,
    "SIDESTICK_ACC": 16760,
    "SIDESTICK_NORMAL": 11962,
    "COWBELL_ACC": 12740,
    "COWBELL_NORMAL": 10830,
    "HIHAT_ACC": 19747,
    "HIHAT_NORMAL": 13879,
}


def noise(frames, seed):
    """White noise in -1..1 from a 32-bit xorshift, independent of numpy's generators."""
    out = np.empty(frames, dtype=np.float64)
    x = seed & 0xFFFFFFFF
    for i in range(frames):
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        out[i] = (x / 2147483647.5) - 1.0
    return out


def envelope(frames, attack_s, decay_s):
    t = np.arange(frames) / RATE
    attack = np.clip(t / attack_s, 0.0, 1.0) if attack_s > 0 else np.ones(frames)
    return attack * np.exp(-t / decay_s)


def tone(frames, partials):
    t = np.arange(frames) / RATE
    return sum(a * np.sin(2.0 * np.pi * f * t) for f, a in partials)


def one_pole_highpass(x, coefficient):
    y = np.empty_like(x)
    prev_x = prev_y = 0.0
    for i, v in enumerate(x):
        prev_y = coefficient * (prev_y + v - prev_x)
        prev_x = v
        y[i] = prev_y
    return y


def click(frames, freq, level):
    return level * envelope(frames, 0.0005, 0.012) * tone(frames, [(freq, 1.0), (freq * 2.01, 0.3)])


def side_stick(frames, level, seed):
    body = tone(frames, [(420.0, 1.0), (1130.0, 0.5)]) * envelope(frames, 0.0003, 0.03)
    crack = one_pole_highpass(noise(frames, seed), 0.9) * envelope(frames, 0.0002, 0.006)
    return level * (0.6 * body + 0.8 * crack)


def cowbell(frames, level):
    square_ish = tone(frames, [(540.0, 1.0), (1620.0, 0.25), (800.0, 0.8), (2400.0, 0.2)])
    return level * 0.55 * square_ish * envelope(frames, 0.001, 0.06)


def hihat(frames, level, seed, decay):
    hiss = one_pole_highpass(noise(frames, seed), 0.75)
    return level * hiss * envelope(frames, 0.0005, decay)


def render(name, frames):
    if name == "CLICK_ACC":
        x = click(frames, 2000.0, 0.9)
    elif name == "CLICK_NORMAL":
        x = click(frames, 1500.0, 0.6)
    elif name == "SIDESTICK_ACC":
        x = side_stick(frames, 0.9, 0x5EED0001)
    elif name == "SIDESTICK_NORMAL":
        x = side_stick(frames, 0.6, 0x5EED0002)
    elif name == "COWBELL_ACC":
        x = cowbell(frames, 0.9)
    elif name == "COWBELL_NORMAL":
        x = cowbell(frames, 0.6)
    elif name == "HIHAT_ACC":
        x = hihat(frames, 0.8, 0x5EED0003, 0.09)
    else:
        x = hihat(frames, 0.5, 0x5EED0004, 0.05)
    # Fade the last 2 ms so every sound ends on silence.
    fade = min(frames, int(RATE * 0.002))
    x[-fade:] *= np.linspace(1.0, 0.0, fade)
    samples = np.clip(np.rint(np.clip(x, -1.0, 1.0) * 32767.0), -32768, 32767).astype("<i2")
    assert samples.size == frames
    return samples.tobytes()


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_clicks.py <output folder>\n")
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, frames in SOUNDS.items():
        path = os.path.join(folder, name + ".pcm")
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(render(name, frames))
        os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
