"""Checks that with "Bypass Mixer" on the outputs carry the player's signal and nothing of the guitar.

usage: bypass_oracle.py DIR  (DIR holds song_l.f32, song_r.f32, guitar.f32, out_l.f32, out_r.f32)"""
import sys
import numpy as np

d = sys.argv[1]
load = lambda name: np.fromfile(d + "/" + name, dtype="<f4")
song_l, song_r, guitar = load("song_l.f32"), load("song_r.f32"), load("guitar.f32")
out_l, out_r = load("out_l.f32"), load("out_r.f32")
n = len(out_l)
if n == 0 or len(out_r) != n or n > len(song_l):
    sys.exit("bad lengths %d %d %d" % (n, len(out_r), len(song_l)))
if not (np.array_equal(out_l, song_l[:n]) and np.array_equal(out_r, song_r[:n])):
    k = int(np.argmax(out_l != song_l[:n]))
    sys.exit("the outputs are not the player's signal (first difference at %d: %r vs %r)" % (k, out_l[k], song_l[k]))
# What remains after the song is taken away must hold nothing of the guitar ramp.
residue = np.concatenate([out_l - song_l[:n], out_r - song_r[:n]])
g = np.concatenate([guitar[:n], guitar[:n]])
if np.abs(residue).max() != 0.0 or abs(float(np.dot(residue, g))) != 0.0:
    sys.exit("the guitar reaches the outputs")
print("ok %d frames" % n)
