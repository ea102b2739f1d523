"""Where the routing view's slots stand, worked out from the module buttons' widths as its layout
does (single-precision scale, truncations, caps 180 for the Amp and 140 otherwise, the excess
shared equally): for the checks of the routing view's picture and of the running program. The
facts are the pane's width, the chain order and per module its button's width and whether it has
a slot.
"""
import struct


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def slots(facts):
    mods = facts["modules"]
    slotted = [m for m in range(9) if mods[m]["slotted"]]
    total = sum(mods[m]["width"] for m in slotted)
    scale = f32(f32(facts["width"]) / f32(total))
    widths, excess = {}, 0
    for m in slotted:
        w = int(f32(mods[m]["width"] * scale))
        cap = 180 if m == 3 else 140
        if w > cap:
            excess += w - cap
            w = cap
        widths[m] = w
    for m in slotted:
        widths[m] += excess // len(slotted)
    x, out = 0, {}
    for m in facts["order"]:
        if m in widths:
            out[m] = (x, widths[m])
            x += widths[m]
    return out
