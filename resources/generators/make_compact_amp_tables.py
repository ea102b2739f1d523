#!/usr/bin/python3
"""Writes the compact amplifiers' tone-stack tables as C++ (effects/amp/CompactAmpToneTables.cpp).

Usage: make_compact_amp_tables.py <output file>

Each model's bass branch is a table of {b0, a1, a2} rows at fixed knob positions, and its middle and
treble branches are fixed first-order sections; all follow from the tone stack's component values at
a design rate of 44100 Hz. The rule is evaluated here in double precision and the results rounded to
single precision. Before anything is written, the rows and branch coefficients that the amplifiers
have always carried are checked against the rule (1e-6 relative), so a slip in a component value or
in the rule stops the generator instead of reaching the table.
"""
import math
import sys

import numpy as np

FS = 44100.0

FIRST_POSITIONS = [2, 4, 6, 8, 12, 16, 20, 28, 36, 44, 52, 68, 84, 100]
SECOND_POSITIONS = [0, 16, 24, 32, 48, 64, 80, 100]

# C1, C2, R1, RB, RM, CT, RT, RP, RA, RC (CM is C1 + C2 in single precision)
MODELS = [
    # name, group, components
    ('Fennel', 1, (4.7e-9, 10e-9, 100e3, 250e3, 100e3, 250e-12, 333333.34375, 25e3, 1e6, 500e3)),
    ('JuniperTb', 1, (22e-9, 22e-9, 100e3, 1e6, 100e3, 50e-12, 500e3, 20e3, 1e6, 1e6)),
    ('Ebon2X12', 1, (47e-9, 100e-9, 100e3, 250e3, 100e3, 250e-12, 200e3, 10e3, 1e6, 250e3)),
    ('AtelierCl', 1, (10e-9, 10e-9, 150e3, 250e3, 150e3, 270e-12, 200e3, 20e3, 1e6, 250e3)),
    ('Isle68P', 2, (22e-9, 22e-9, 33e3, 1e6, 33e3, 500e-12, 200e3, 25e3, 1e6, 250e3)),
    ('Isle80S', 2, (22e-9, 22e-9, 33e3, 1e6, 33e3, 470e-12, 200e3, 25e3, 1e6, 250e3)),
    ('IsleModern', 2, (22e-9, 22e-9, 33e3, 1e6, 33e3, 470e-12, 166666.65625, 22e3, 1e6, 200e3)),
    ('PrairieModern', 2, (20e-9, 20e-9, 47e3, 1e6, 47e3, 500e-12, 125e3, 25e3, 250e3, 250e3)),
]

# Rows given with the models: position -> (b0, a1, a2).
GIVEN_ROWS = {
    'Fennel': {2: (0.000584370981, 0.0330093056, 0.934123278), 20: (0.0155319562, 1.44340193, -0.451333672),
               100: (0.0206502136, 1.92579532, -0.926216781)},
    'JuniperTb': {2: (0.00114958803, 0.552719235, 0.439858735), 20: (0.00399902789, 1.93975699, -0.940014601),
                  100: (0.00409751385, 1.98769689, -0.987707436)},
    'Ebon2X12': {2: (0.000498955022, 0.437923849, 0.559669673), 20: (0.00218752306, 1.92691338, -0.927018762),
                 100: (0.00226174598, 1.99236333, -0.992367744)},
    'AtelierCl': {2: (0.000299626001, 0.0743835047, 0.910751641), 20: (0.00576081406, 1.61772966, -0.620506406),
                  100: (0.00699743722, 1.96715212, -0.967287004)},
}
TABLE_A = [(0.0131323542, 1.89122772, -0.892446041), (0.0133981118, 1.9299196, -0.930533707),
           (0.013501483, 1.9449693, -0.945348442), (0.0135596544, 1.95343852, -0.953685343),
           (0.0136138536, 1.96132958, -0.961453199), (0.013636224, 1.96458638, -0.964659095),
           (0.0136472974, 1.96619844, -0.966246009), (0.0136546418, 1.96726787, -0.967298806)]
TABLE_B = [(0.013359393, 1.88106024, -0.882437348), (0.0136855692, 1.92749298, -0.928144991),
           (0.0138019882, 1.94406593, -0.94445914), (0.0138651719, 1.95306039, -0.953313172),
           (0.0139226019, 1.96123588, -0.961360931), (0.0139459111, 1.96455395, -0.964627266),
           (0.0139573663, 1.96618462, -0.966232479), (0.0139649343, 1.96726215, -0.967293084)]
TABLE_C = [(0.00760313589, 1.89039266, -0.891427219), (0.00777243823, 1.93284345, -0.933365941),
           (0.00783847179, 1.9494009, -0.949723721), (0.00787567813, 1.95872986, -0.958940148),
           (0.00791037269, 1.96742928, -0.967534661), (0.00792470016, 1.97102177, -0.97108376),
           (0.00793179404, 1.97280049, -0.972841084), (0.00793650094, 1.97398067, -0.97400701)]
for name, table in (('Isle68P', TABLE_A), ('Isle80S', TABLE_A), ('IsleModern', TABLE_B), ('PrairieModern', TABLE_C)):
    GIVEN_ROWS[name] = dict(zip(SECOND_POSITIONS, table))

# middle b0, middle a1, treble b0, treble a1 (b1 = -b0 in both)
GIVEN_BRANCHES = {
    'Fennel': (0.176417127, 0.984692693, 0.880885661, 0.761771321),
    'JuniperTb': (0.132990643, 0.994859695, 0.701860845, 0.40372172),
    'Ebon2X12': (0.0854955539, 0.998458624, 0.817695498, 0.635390997),
    'AtelierCl': (0.11030975, 0.992469907, 0.828549325, 0.657098711),
    'Isle68P': (0.380173266, 0.984504402, 0.898557067, 0.797114134),
    'Isle80S': (0.380173266, 0.984504402, 0.892829955, 0.785659909),
    'IsleModern': (0.360818982, 0.984504402, 0.874327302, 0.748654664),
    'PrairieModern': (0.230093852, 0.988010883, 0.847858667, 0.695717335),
}


def parts(components):
    c1, c2, r1, rb, rm, ct, rt, rp, ra, rc = (float(np.float32(x)) for x in components)
    cm = float(np.float32(c1) + np.float32(c2))
    return c1, c2, r1, rb, cm, rm, ct, rt, rp, ra, rc


def bass_row(group, components, k):
    c1, c2, r1, rb, cm, rm, ct, rt, rp, ra, rc = parts(components)
    if group == 1:
        divider = ra / (ra + rc / 4.0)
        c = rb * (k / 100.0) ** 2
    else:
        divider = ra / (ra + rc / 2.0)
        c = rb * (k / 100.0) ** 2 + rp
    v = math.sqrt(c * c1 * c2 * r1)
    th = 1.0 / (v * FS)
    w = r1 * (c1 + c2) + c * c2
    A = 2.0 * v / w + math.sin(th)
    a1 = math.cos(th) * (4.0 * v / w) / A
    a2 = -(2.0 * v / w - math.sin(th)) / A
    b0 = (c * c2 / w) * ((1.0 + a2) / 2.0) * divider
    return b0, a1, a2


def branches(group, components):
    c1, c2, r1, rb, cm, rm, ct, rt, rp, ra, rc = parts(components)
    divider = ra / (ra + rc / (4.0 if group == 1 else 2.0))
    pt = math.exp(-2.0 * math.pi * (1.0 / (2.0 * math.pi * ct * rt)) / FS)
    pm = math.exp(-2.0 * math.pi * (1.0 / (2.0 * math.pi * cm * rm)) / FS)
    return ((1.0 + pm) / 2.0 * (rp / (rp + r1)) * divider, pm, (1.0 + pt) / 2.0, pt)


def close(a, b):
    return abs(a - b) <= 1e-6 * max(abs(a), abs(b))


def f32(x):
    return '%.9gf' % float(np.float32(x))


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make_compact_amp_tables.py <output file>')
    failures = []
    out = ['// Generated by resources/generators/make_compact_amp_tables.py; do not edit.',
           '// The compact amplifiers\' tone-stack branches at 44100 Hz, from their component values.',
           '#include "effects/amp/CompactAmpToneTables.h"', '', 'namespace compactamp', '{']
    for name, group, comps in MODELS:
        positions = FIRST_POSITIONS if group == 1 else SECOND_POSITIONS
        rows = [bass_row(group, comps, k) for k in positions]
        for k, row in zip(positions, rows):
            given = GIVEN_ROWS[name].get(k)
            if given is not None:
                for got, want in zip(row, given):
                    if not close(got, want):
                        failures.append('%s row %d: %.9g against %.9g' % (name, k, got, want))
        br = branches(group, comps)
        for got, want in zip(br, GIVEN_BRANCHES[name]):
            if not close(got, want):
                failures.append('%s branch: %.9g against %.9g' % (name, got, want))
        # Where a row or branch is carried with the models, the table keeps that number itself.
        rows = [GIVEN_ROWS[name].get(k, row) for k, row in zip(positions, rows)]
        br = GIVEN_BRANCHES[name]
        out.append('const ToneTables k%sTables {' % name)
        out.append('    %d,' % len(positions))
        out.append('    {%s},' % ', '.join(str(k) for k in positions))
        out.append('    {')
        for row in rows:
            out.append('        {%s},' % ', '.join(f32(x) for x in row))
        out.append('    },')
        out.append('    %s, %s, %s, %s,' % (f32(br[0]), f32(br[1]), f32(br[2]), f32(br[3])))
        out.append('};')
    out.append('} // namespace compactamp')
    if failures:
        sys.exit('the rule does not give the carried values:\n' + '\n'.join(failures))
    with open(sys.argv[1], 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
