#!/usr/bin/env python3
"""Writes Sundial program files for the import tests with struct, from the record layout: a
32-byte header, then 92-byte records (name, level, noise reduction, switches, order code, pedal,
modulation, delay, reverb, amp, cabinet, expression pedal, foot switch).

Usage: make_sdlp_fixtures.py <folder> <bad record index>
Writes bank.sdlp (120 records, 11072 bytes; the record at <bad index> names amp model 250),
single.sdlp (one record and 5 trailing bytes: 129 bytes) and empty.sdlp.
"""
import struct
import sys

RECORD = struct.Struct(">8s B B B B B 5B B B 6B B H B B 3B B 4B B B B 7B B B H H B B 35x")
assert RECORD.size == 92


def record(i, name=None, amp=None, b50=0, pedal=None, b18=0, mod=None, footswitch=None):
    name = (name if name is not None else "PROG%03d" % i).encode("latin-1")
    return RECORD.pack(
        name, 50 + i % 50, i % 30, i % 64, i % 7,             # level, noise, switches, order code
        pedal if pedal is not None else i % 16,               # pedal model code
        *[(i + k) % 100 + 50 for k in range(5)],              # pedal values 13..17
        b18,
        mod if mod is not None else i % 11,                    # modulation code
        *[(i + k) % 80 + 50 for k in range(6)],               # modulation values 20..25
        i % 11, 300 + i, i % 100, i % 90,                      # delay code, value 1 (16-bit), 2, 3
        *[(i + k) % 60 for k in range(3)],                    # delay values 31..33
        i % 3,                                                 # reverb code
        *[(i + k) % 70 for k in range(4)],                    # reverb values 35..38
        0, i % 50,                                             # unused byte 39, reverb value 40
        amp if amp is not None else i % 5,                     # amp model
        *[(i + k) % 100 for k in range(7)],                   # amp values 42..48
        i % 8,                                                 # cabinet code
        b50, 100 + i, 900 + i,                                 # expression pedal: assignment, min, max
        footswitch if footswitch is not None else i % 14, i % 12)


def main():
    folder, bad = sys.argv[1], int(sys.argv[2])
    header = b"SDLP" + bytes(28)
    bank = header + b"".join(record(i, amp=250 if i == bad else None) for i in range(120))
    assert len(bank) == 11072
    with open(folder + "/bank.sdlp", "wb") as f:
        f.write(bank)
    single = header + record(7, name="AB", b50=1, pedal=2, b18=1) + b"\x01\x02\x03\x04\x05"
    with open(folder + "/single.sdlp", "wb") as f:
        f.write(single)
    with open(folder + "/empty.sdlp", "wb") as f:
        pass
    # Records one by one for the conversion cases: <folder>/record_<case>.bin (92 bytes each).
    cases = {
        "exp17_mod5": record(1, b50=17, mod=5),
        "exp16_mod5": record(1, b50=16, mod=5),
        "volume": record(2, b50=1, pedal=0),
        "name8": record(3, name="EIGHTCHR"),
        "switch13": record(4, footswitch=13),
    }
    for name, data in cases.items():
        with open("%s/record_%s.bin" % (folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
