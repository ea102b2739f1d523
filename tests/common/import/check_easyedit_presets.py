#!/usr/bin/env python3
"""Checks the Sieve easy-edit preset sets against the rules of the sets, independently of the
generator: 90 presets per set ordered by instrument part and pan, the mode in Param1, Param2 on,
Param3 by pan, the Param6 and Param9 exceptions, the two sets agreeing in Param3, 4, 6 and 8, and
in Param7 for every key but one (not a Vocal one), the given Vocal rows verbatim, Param7 below Param8, texts that are 32-bit floats printed with
"%.9g", and all 180 parameter vectors different. Prints "ok" or the first failures.

Usage: check_easyedit_presets.py <reduce.xml> <extract.xml> <given_rows.csv>
"""
import csv
import struct
import sys
import xml.etree.ElementTree as ET


def f32_text(t):
    v = float(t)
    return "%.9g" % struct.unpack("<f", struct.pack("<f", v))[0] == t


def main():
    reduce_set = ET.parse(sys.argv[1]).getroot()
    extract_set = ET.parse(sys.argv[2]).getroot()
    given = [r for r in csv.reader(open(sys.argv[3])) if r and not r[0].startswith("#")]
    errors = []

    def expect(cond, what):
        if not cond:
            errors.append(what)

    expect(reduce_set.tag == "SieveEasyEditPresetReduce", "reduce root tag")
    expect(extract_set.tag == "SieveEasyEditPresetExtract", "extract root tag")
    vectors = set()
    sets = {}
    for name, root, mode in (("Reduce", reduce_set, 0), ("Extract", extract_set, 1)):
        items = list(root)
        expect(len(items) == 90, name + " has 90 presets")
        keyed = {}
        for n, item in enumerate(items):
            inst, pan = int(item.get("InstPart")), int(item.get("Pan"))
            expect((inst, pan) == (n // 10, n % 10), "%s order at %d" % (name, n))
            p = [item.get("Param%d" % k) for k in range(1, 10)]
            expect(all(t is not None and f32_text(t) for t in p), "%s %d,%d float texts %r" % (name, inst, pan, p))
            v = [float(t) for t in p]
            expect(v[0] == mode and v[1] == 1, "%s %d,%d Param1/2" % (name, inst, pan))
            expect(v[2] == (2 if pan <= 3 else 5 if pan == 4 else 3 if pan <= 8 else 4), "%s %d,%d Param3" % (name, inst, pan))
            p6 = {(0, 9): "1.04999995", (2, 9): "1.04999995", (1, 9): "1.10000002", (4, 9): "1.10000002",
                  (5, 9): "1.14999998", (6, 4): "1.07999992"}.get((inst, pan), "1")
            expect(p[5] == p6, "%s %d,%d Param6 %s" % (name, inst, pan, p[5]))
            if mode == 0:
                p9 = 1 if pan == 9 or (inst, pan) == (6, 4) else 0
            else:
                p9 = 0 if (inst, pan) == (2, 4) else 1
            expect(v[8] == p9, "%s %d,%d Param9" % (name, inst, pan))
            expect(0 <= v[6] < v[7] <= 4096, "%s %d,%d band %g..%g" % (name, inst, pan, v[6], v[7]))
            expect(tuple(v) not in vectors, "%s %d,%d duplicates another preset" % (name, inst, pan))
            vectors.add(tuple(v))
            keyed[(inst, pan)] = p
        sets[mode] = keyed
    for key, r in sets[0].items():
        e = sets[1].get(key)
        for k in (2, 3, 5, 7):
            expect(e is not None and r[k] == e[k], "sets differ in Param%d at %r" % (k + 1, key))
    param7_apart = [key for key, r in sets[0].items() if key not in sets[1] or sets[1][key][6] != r[6]]
    expect(len(param7_apart) == 1, "the sets differ in Param7 at %r, not at exactly one key" % param7_apart)
    expect(all(inst != 8 for inst, _ in param7_apart), "a Vocal row differs in Param7: %r" % param7_apart)
    for row in given:
        mode = 1 if row[0] == "Extract" else 0
        expect(sets[mode].get((8, int(row[1]))) == row[2:], "given row %s differs" % ",".join(row))
    expect(len(vectors) == 180, "180 different vectors")
    print("ok" if not errors else "\n".join(errors[:20]))


if __name__ == "__main__":
    main()
