"""The virtual interface's controls in the running program, moved with plekdrvd --control on the
program's socket, and the effect header's name that a foot switch changes: for the checks of the
foot switches, the pedal and the knobs that follow them (tests/device/virtual/).
"""
import subprocess

import effect_section as header
from effect_section import WAIT_SECONDS, check, wait_until


def control(plekdrvd, socket, move):
    """Moves the virtual interface; the daemon may still be coming up, so a refusal is tried again."""
    result = [None]

    def sent():
        result[0] = subprocess.run([plekdrvd, socket, "--control", move], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        return result[0].returncode == 0

    if wait_until(sent, WAIT_SECONDS, step=0.5):
        return True
    check(False, "plekdrvd --control %s: %s" % (move, result[0].stderr.strip()))
    return False


def name_in(program, hx, hy, path):
    """The program's name in the header whose corner is (hx, hy), as the screen shows it now."""
    return program.shot(path).crop(header.name_box(hx, hy))


def settled_name(program, hx, hy, path):
    """The program's name once two screenshots in a row show it alike: the header's flash over the
    name is gone (None when it never settles by the deadline)."""
    last = [None, None]

    def settled():
        now = name_in(program, hx, hy, path)
        steady = last[0] is not None and header.same(last[0], now)
        last[0] = now
        last[1] = now if steady else None
        return steady

    wait_until(settled, WAIT_SECONDS, step=0.4)
    return last[1]


def changed_name(program, hx, hy, before, path):
    """The name, settled, once it differs from `before`; None when it never changes by the deadline.
    The device API polls the switches every 10 ms; the header follows on the message thread."""
    if not wait_until(lambda: not header.same(before, name_in(program, hx, hy, path)), WAIT_SECONDS, step=0.3):
        return None
    return settled_name(program, hx, hy, path)
