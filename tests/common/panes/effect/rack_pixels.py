#!/usr/bin/python3
"""Checks a rack screenshot against the skin pictures drawn into it.

Usage: rack_pixels.py <shot.png> <background.png> (<button.png> <rows> <row> <x> <y>)... -- (<x> <y> <w> <h>)...
Each button: its strip cell (column 0, the row) composited over the background must match the shot
at (x, y), within 2 per channel. Each box after "--" must hold red text. Prints the first mismatch.
"""
import sys

from PIL import Image


def main(argv):
    shot = Image.open(argv[1]).convert("RGBA")
    back = Image.open(argv[2]).convert("RGBA")
    args = argv[3:]
    split = args.index("--")
    buttons, boxes = args[:split], args[split + 1:]
    for i in range(0, len(buttons), 5):
        path, rows, row, x, y = buttons[i], int(buttons[i + 1]), int(buttons[i + 2]), int(buttons[i + 3]), int(buttons[i + 4])
        strip = Image.open(path).convert("RGBA")
        w, h = strip.width // 3, strip.height // rows
        cell = strip.crop((0, row * h, w, (row + 1) * h))
        under = back.crop((x, y, x + w, y + h))
        expected = Image.alpha_composite(under, cell)
        got = shot.crop((x, y, x + w, y + h))
        for py in range(h):
            for px in range(w):
                e, g = expected.getpixel((px, py)), got.getpixel((px, py))
                if any(abs(a - b) > 2 for a, b in zip(e[:3], g[:3])):
                    print("%s at %d,%d: expected %s, shot %s" % (path, x + px, y + py, e, g))
                    return 1
    for i in range(0, len(boxes), 4):
        x, y, w, h = (int(v) for v in boxes[i:i + 4])
        red = 0
        for py in range(y, y + h):
            for px in range(x, x + w):
                r, g, b, _ = shot.getpixel((px, py))
                if r > 180 and g < 90 and b < 90:
                    red += 1
        if red < 15:
            print("no red text in %d,%d %dx%d (%d red pixels)" % (x, y, w, h, red))
            return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
