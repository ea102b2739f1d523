#!/usr/bin/env python3
"""Draws the program's menu icon in the skin's colours at the hicolor sizes: an amber pick on a
charcoal plate. Pure Python (zlib), so the build needs nothing beyond the interpreter.

usage: make_icons.py OUTPUT_FOLDER  ->  OUTPUT_FOLDER/<n>x<n>/apps/plektra.png
"""
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "generators"))
from make_skin import AMBER, CHARCOAL, CHARCOAL_DARK  # noqa: E402

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def inside_pick(x, y):
    # A guitar pick: a circle's upper part drawn down into a rounded point.
    cx, cy, r = 0.5, 0.42, 0.30
    if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
        return True
    if y < cy or y > 0.86:
        return False
    half = r * (0.86 - y) / (0.86 - cy)
    return abs(x - cx) <= half


def pixel(x, y, n):
    # 4x4 supersampling keeps the small sizes smooth.
    acc = [0.0, 0.0, 0.0, 0.0]
    radius = 0.18
    for sy in range(4):
        for sx in range(4):
            u = (x + (sx + 0.5) / 4) / n
            v = (y + (sy + 0.5) / 4) / n
            # Rounded plate.
            dx = max(radius - u, 0, u - (1 - radius))
            dy = max(radius - v, 0, v - (1 - radius))
            if dx * dx + dy * dy > radius * radius:
                continue
            if inside_pick(u, v):
                colour = AMBER
            else:
                t = v
                colour = tuple(int(a + (b - a) * t) for a, b in zip(CHARCOAL, CHARCOAL_DARK))
            acc[0] += colour[0]
            acc[1] += colour[1]
            acc[2] += colour[2]
            acc[3] += 255
    alpha = acc[3] / 16
    if alpha == 0:
        return (0, 0, 0, 0)
    scale = 255 / acc[3]
    return (int(acc[0] * scale), int(acc[1] * scale), int(acc[2] * scale), int(round(alpha)))


def png(n):
    rows = bytearray()
    for y in range(n):
        rows.append(0)
        for x in range(n):
            rows.extend(pixel(x, y, n))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1]
    for n in SIZES:
        folder = os.path.join(out, "%dx%d" % (n, n), "apps")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "plektra.png")
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(png(n))
        os.replace(tmp, path)


if __name__ == "__main__":
    main()
