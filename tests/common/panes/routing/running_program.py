#!/usr/bin/python3
"""The routing view in the running program, driven with real input on an X server of its own.

Usage: running_program.py <Plektra> <artefact folder>

A first run with a fresh settings folder only quits, which stores the program it started with in the
Autoload section; that tells the chain order and connections the second run starts from. The second
run finds the routing view in a screenshot (its signal bar), clicks the Tuner's button (the tuner rack
must show), holds the level field's up button, drags Delay over Modulation in the lower half, lifts
Reverb into the upper half, clicks Pedal FX 2's model name (its catalog must cover the window) and
quits with Ctrl+Q. The Autoload section must then hold the new order and connections (read with
xmllint), Pedal FX 2 as the selected module and the raised level.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops

MODULE_TAGS = ["Tuner", "Pedal1", "Pedal2", "Amp", "Cabinet", "NoiseReduction", "Modulation", "Delay", "Reverb"]
BAR_ROW = 130  # the first wholly black row of the signal bar in the routing view
PROBLEMS = []


def check(ok, what):
    if not ok:
        PROBLEMS.append(what)
    return ok


class Display:
    def __init__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                       pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 1)
            if not chunk:
                break
            number += chunk
        os.close(read)
        self.name = ":" + number.decode().strip()

    def close(self):
        self.server.terminate()
        self.server.wait()


def run(env, *argv, capture=False):
    result = subprocess.run(list(argv), env=env, stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, text=True)
    return result.stdout if capture else result.returncode


class Program:
    def __init__(self, app, home, display):
        self.env = dict(os.environ, DISPLAY=display, PLEKTRA_HOME=home, PLEKTRA_DEVICE_SOCKET=os.path.join(home, "plekdrv.sock"))
        self.process = subprocess.Popen([app, "--sound=null"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = self.settled_window()

    def settled_window(self):
        last = ""
        for _ in range(120):
            out = run(self.env, "xdotool", "search", "--all", "--pid", str(self.process.pid), "--onlyvisible", "--name", "^Plektra$",
                      capture=True).split()
            window = out[0] if out else ""
            if window and window == last:
                return window
            last = window
            time.sleep(0.5)
        return last

    def xdo(self, *args):
        run(self.env, "xdotool", *args)

    def shot(self, path):
        run(self.env, "import", "-window", "root", path)
        return Image.open(path).convert("RGB")

    def quit(self):
        self.xdo("windowfocus", "--sync", self.window)
        self.xdo("key", "--clearmodifiers", "--window", self.window, "ctrl+q")
        try:
            return self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return -1


def autoload(home, xpath):
    prefs = os.path.join(home, "config", "ALDOR", "Plektra", "Preferences.xml")
    result = subprocess.run(["xmllint", "--xpath", "string(" + xpath + ")", prefs], stdout=subprocess.PIPE, text=True)
    return result.stdout.strip()


def chain_of(home):
    base = "//Autoload/EditedState[1]/*[1]"
    order = [int(autoload(home, base + "/Routing/@Order%d" % p)) for p in range(1, 10)]
    connected = [autoload(home, base + "/%s/@IsConnected" % tag) in ("1", "true") for tag in MODULE_TAGS]
    selected = int(autoload(home, base + "/Routing/@Module"))
    level = float(autoload(home, base + "/ProgramLevel/@Param"))
    return order, connected, selected, level


def find_routing(img):
    """The routing view's top-left corner: the bar's first black row, which starts one pixel in."""
    w, h = img.size
    px = img.load()
    for y in range(h - 3):
        xs = [x for x in range(w) if max(px[x, y]) <= 3]
        if len(xs) < 250:
            continue
        if all(sum(1 for x in xs if max(px[x, y + d]) <= 3) > 0.8 * len(xs) for d in (1, 2)):
            return min(xs) - 1, y - BAR_ROW
    return None


def slot_starts(img, origin):
    """Slot left edges from the arrows on the bar (the first slot has none: it starts at the edge)."""
    ox, oy = origin
    px = img.load()
    y = oy + BAR_ROW - 3
    starts, x = [0], 8
    while x < 812:
        if max(px[ox + x, y]) <= 6:
            run_start = x
            while x < 812 and max(px[ox + x, y]) <= 6:
                x += 1
            if 6 <= x - run_start <= 14:
                starts.append(run_start + 6)
        x += 1
    return starts


def changed_share(a, b, box):
    diff = ImageChops.difference(a.crop(box), b.crop(box)).convert("L").point(lambda v: 255 if v > 24 else 0)
    return sum(1 for v in diff.getdata() if v) / float((box[2] - box[0]) * (box[3] - box[1]))


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp(prefix="routing_run_")
    display = Display()
    try:
        first = Program(app, home, display.name)
        check(first.window != "", "the program opened no window")
        time.sleep(1.0)
        check(first.quit() == 0, "the first run did not end cleanly")
        order, connected, selected, level = chain_of(home)
        if not check(sorted(order) == list(range(9)), "no stored chain after the first run: %s" % order):
            return

        program = Program(app, home, display.name)
        time.sleep(1.5)
        before = program.shot(os.path.join(artefacts, "run_start.png"))
        origin = find_routing(before)
        if not check(origin is not None, "no signal bar in the window"):
            program.quit()
            return
        ox, oy = origin
        state = {"order": list(order), "connected": list(connected), "bounds": {}}

        def measure(img):
            # Slots from the arrows of the drawn view, in the chain order the view now shows.
            starts = slot_starts(img, origin)
            slotted = [m for m in state["order"] if m != 4]
            if not check(len(starts) == 8, "found %d slots from the arrows: %s" % (len(starts), starts)):
                return False
            state["bounds"] = {m: (starts[j], (starts[j + 1] if j + 1 < 8 else 812)) for j, m in enumerate(slotted)}
            return True

        if not measure(before):
            program.quit()
            return

        def centre_x(m):
            return ox + (state["bounds"][m][0] + state["bounds"][m][1]) // 2

        def picture_y(m):
            # Picture centres: on the bar when connected, 55 higher (and tilted larger) when not.
            return oy + (120 if state["connected"][m] else 61)

        def click(x, y, wait=0.6):
            program.xdo("mousemove", "--sync", str(x), str(y), "click", "1")
            time.sleep(wait)

        def drag(m, path):
            program.xdo("mousemove", "--sync", str(centre_x(m)), str(picture_y(m)), "mousedown", "1")
            time.sleep(0.2)
            for x, y in path:
                program.xdo("mousemove", "--sync", str(x), str(y))
                time.sleep(0.12)
            program.xdo("mouseup", "1")
            time.sleep(1.0)

        # The Tuner's button shows its rack at the bottom of the effect section.
        click(centre_x(0), picture_y(0), 1.0)
        tuner = program.shot(os.path.join(artefacts, "run_tuner_selected.png"))
        rack = (ox, oy + 262, ox + 812, oy + 360)
        check(changed_share(before, tuner, rack) > 0.10, "the effect rack did not change to the tuner's")

        # The level field's up button held for 1.2 s: one step at once, more after half a second.
        program.xdo("mousemove", "--sync", str(ox + 700 + 85 + 5), str(oy + 3 + 6 + 5), "mousedown", "1")
        time.sleep(1.2)
        program.xdo("mouseup", "1")
        time.sleep(0.3)

        # Delay over Modulation, kept in the lower half: it lands at Modulation's place, connected.
        low = oy + 150
        dx, mx = centre_x(7), centre_x(6)
        way = -1 if mx < dx else 1
        drag(7, [(dx, low), (dx - 4 * way, low), (mx - 20 * way, low), (mx, low), (mx + 10 * way, low)])
        expected = [m for m in order if m != 7]
        expected.insert(expected.index(6) + (0 if way < 0 else 1), 7)
        state["order"], state["connected"][7] = expected, True
        if not measure(program.shot(os.path.join(artefacts, "run_after_delay.png"))):
            program.quit()
            return
        # Reverb lowered, then lifted into the upper half: it ends out of the chain.
        rx = centre_x(8)
        drag(8, [(rx, low), (rx + 3, low), (rx + 3, oy + 40), (rx, oy + 30)])
        state["connected"][8] = False
        after_drags = program.shot(os.path.join(artefacts, "run_after_drags.png"))
        if not measure(after_drags):
            program.quit()
            return
        # Pedal FX 2's model name opens its catalog over the window.
        label_y = oy + (100 if not state["connected"][2] else 155) + 8
        click(centre_x(2), label_y, 1.0)
        catalog = program.shot(os.path.join(artefacts, "run_catalog.png"))
        check(changed_share(after_drags, catalog, (ox, oy - 100, ox + 812, oy + 300)) > 0.30,
              "no catalog covered the window after the click on Pedal FX 2's model name")
        check(program.quit() == 0, "the second run did not end cleanly")

        new_order, new_connected, new_selected, new_level = chain_of(home)
        check(new_order == expected, "stored order %s, expected %s" % (new_order, expected))
        check(new_connected[7], "Delay should be in the chain")
        check(not new_connected[8], "Reverb should be out of the chain")
        check(new_selected == 2, "selected module %d, expected Pedal FX 2" % new_selected)
        steps = new_level - level
        check(5 <= steps <= 40, "the held up button moved the level by %s steps" % steps)
    finally:
        display.close()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    for p in PROBLEMS:
        print(p)
    sys.exit(1 if PROBLEMS else 0)
