"""Checks a saved voicing file against the engine's values.

usage: calyx_oracle.py FILE VALUE0 VALUE1 ... (the engine's values, as %.17g)
Every "ValueN" must be Python's '%.9g' of the engine's value N; the bytes must be the voicing
document form: the declaration, CR LF, an empty line, the element, every line ended by CR LF."""
import sys
import xml.etree.ElementTree as ET

path, values = sys.argv[1], [float(v) for v in sys.argv[2:]]
data = open(path, "rb").read()
head = b'<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<Calyx'
if not data.startswith(head):
    sys.exit("bad start: %r" % data[:60])
if data.count(b"\n") != data.count(b"\r\n") or not data.endswith(b"\r\n"):
    sys.exit("a line does not end with CR LF")
root = ET.fromstring(data.decode("utf-8"))
if root.tag != "Calyx" or len(root) != 0:
    sys.exit("not one Calyx element without children")
if len(root.attrib) != 1 + 3 * len(values):
    sys.exit("%d attributes for %d values" % (len(root.attrib), len(values)))
for i, v in enumerate(values):
    want = "%.9g" % v
    got = root.attrib.get("Value%d" % i)
    if got != want:
        sys.exit("Value%d is %r, Python gives %r" % (i, got, want))
print("ok %d values" % len(values))
