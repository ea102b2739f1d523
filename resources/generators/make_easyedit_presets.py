#!/usr/bin/env python3
"""Writes the Sieve easy-edit preset sets (resources/xml/SieveEasyEditPresets_Reduce.xml and
_Extract.xml): 90 presets each, one per instrument part (0..8) and pan position (0..9).

The given Vocal rows (easyedit_given_rows.csv) stand verbatim. The other rows follow the rules of
the sets: Param1 the mode, Param2 on, Param3 by pan, Param6 and Param9 by their exceptions, Param4
and Param5 taken from the given row of the same pan and set, Param7 and Param8 the FFT bins of the
instrument's band (easyedit_instrument_ranges.csv) widened off centre by the given rows' ratios;
one preset of the Extract set starts its band elsewhere (EXTRACT_LOW_HZ), so that the two sets
agree in Param7 for every key but that one.
Values are written as 32-bit floats with "%.9g", as the given texts are. IDs come from a
name-based hash, so every run writes the same files. Refuses to write sets whose 180 parameter
vectors are not all different.

Usage: make_easyedit_presets.py [output-folder]   (default: resources/xml beside this folder)
"""
import csv
import os
import struct
import sys
import uuid
from xml.sax.saxutils import quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
FFT_POINTS = 8192
SAMPLE_RATE = 44100.0
CENTRE = 4
PAN_NAMES = ["Left 4", "Left 3", "Left 2", "Left 1", "Center", "Right 1", "Right 2", "Right 3", "Right 4", "Left & Right"]
ID_NAMESPACE = uuid.UUID("5d8f6d0e-1c2b-4f57-9a59-3e5e0c1f7a21")
# The centred metal solo, taken out of the mix (the one Extract preset that leaves the rest of the
# band alone, Param9 0), starts above the palm-muted rhythm guitars that share its low end: in
# Reduce the same low end goes with the solo, in Extract it would come along with it.
EXTRACT_LOW_HZ = {(2, CENTRE): 400}


def rows(name):
    with open(os.path.join(HERE, name), newline="") as f:
        return [r for r in csv.reader(f) if r and not r[0].startswith("#")]


def f32(value):
    return struct.unpack("<f", struct.pack("<f", float(value)))[0]


def text(value):
    return "%.9g" % f32(value)


def param3(pan):
    return 2 if pan <= 3 else 5 if pan == 4 else 3 if pan <= 8 else 4


def param6(inst, pan):
    if pan == 9 and inst in (0, 2):
        return "1.04999995"
    if pan == 9 and inst in (1, 4):
        return "1.10000002"
    if pan == 9 and inst == 5:
        return "1.14999998"
    if inst == 6 and pan == 4:
        return "1.07999992"
    return "1"


def param9(extract, inst, pan):
    if extract:
        return "0" if (inst == 2 and pan == 4) else "1"
    return "1" if (pan == 9 or (inst == 6 and pan == 4)) else "0"


def hz_to_bin(hz):
    return int(round(hz * FFT_POINTS / SAMPLE_RATE))


def build():
    given = {}
    for r in rows("easyedit_given_rows.csv"):
        given[(r[0] == "Extract", int(r[1]))] = r[2:]
    ranges = {int(r[0]): (r[1], float(r[2]), float(r[3])) for r in rows("easyedit_instrument_ranges.csv")}

    centre_lo = int(given[(False, CENTRE)][6])
    centre_hi = int(given[(False, CENTRE)][7])
    sets = {}
    for extract in (False, True):
        presets = []
        for inst in range(9):
            name, lo_hz, hi_hz = ranges[inst]
            lo, hi = hz_to_bin(lo_hz), hz_to_bin(hi_hz)
            for pan in range(10):
                if inst == 8:
                    values = list(given[(extract, pan)])
                else:
                    g = given[(extract, pan)]
                    low = hz_to_bin(EXTRACT_LOW_HZ[(inst, pan)]) if extract and (inst, pan) in EXTRACT_LOW_HZ else lo
                    p7 = int(round(low * int(g[6]) / centre_lo))
                    p8 = int(round(hi * int(g[7]) / centre_hi))
                    values = ["1" if extract else "0", "1", str(param3(pan)), g[3], g[4], param6(inst, pan),
                              text(p7), text(p8), param9(extract, inst, pan)]
                presets.append((inst, pan, "%s %s" % (name, PAN_NAMES[pan]), values))
        sets[extract] = presets

    vectors = [tuple(float(v) for v in p[3]) for s in sets.values() for p in s]
    if len(set(vectors)) != len(vectors):
        raise SystemExit("make_easyedit_presets: two presets have the same parameter values")
    return sets


def write(folder, sets):
    for extract, presets in sets.items():
        mode = "Extract" if extract else "Reduce"
        lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", "<SieveEasyEditPreset%s>" % mode]
        for inst, pan, name, values in presets:
            pid = uuid.uuid5(ID_NAMESPACE, "%s/%d/%d" % (mode, inst, pan)).hex
            attrs = [("ID", pid), ("OriginalID", pid), ("PlektraVersion", "1.50.15"), ("SieveVersion", "459009"),
                     ("Type", "Sieve_200"), ("Author", "MARLOW"), ("Name", name),
                     ("DateAdded", "2009/07/06 17:46:01"), ("DateModified", "2009/07/06 17:46:01"),
                     ("InstPart", str(inst)), ("Pan", str(pan))]
            attrs += [("Param%d" % (k + 1), v) for k, v in enumerate(values)]
            lines.append("  <Item " + " ".join("%s=%s" % (k, quoteattr(v)) for k, v in attrs) + "/>")
        lines.append("</SieveEasyEditPreset%s>" % mode)
        path = os.path.join(folder, "SieveEasyEditPresets_%s.xml" % mode)
        with open(path + ".tmp", "w", encoding="utf-8", newline="\n") as f:
            f.write("\n".join(lines) + "\n")
        os.replace(path + ".tmp", path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "xml")
    write(folder, build())


if __name__ == "__main__":
    main()
