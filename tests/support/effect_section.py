"""The effect section of the running program's main window, for the checks that drive it: the
routing view found in a screenshot by its signal bar, the effect header above it (the program's
name, its buttons, the level field right of the routing view's top), the stored Autoload section,
and the runs of the program those checks share (a first run, a start with the header found, an edit
an auto-save tick writes before a kill, a start that waits on an alert).

The checks note their problems with `check`; `run` calls a check's main on its two arguments and
ends the process with the problems printed.
"""
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

from PIL import ImageChops

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import x_session  # noqa: E402
from x_session import WAIT_SECONDS, Display, FilePortDaemon, Program, changed_box, geometry, press, remove_home, settled_shot, wait_until  # noqa: E402,F401  (the checks take these from here)

PROBLEMS = []
BAR_ROW = 130  # the first wholly black row of the signal bar in the routing view
# Places in the header, from its top-left corner: the program's name (clear of its hint) and the
# Pedal button.
NAME_BOX = (12 + 4, 15 + 2, 12 + 300, 15 + 30)
PEDAL = (445, 14, 66, 19)
LEVEL = "//Autoload/EditedState/Item[@Type='Effect' or @Type='EffectEx']/ProgramLevel/@Param"


def check(ok, what):
    if not ok:
        PROBLEMS.append(what)
    return ok


def run(main):
    """Runs a check's main on its two arguments and ends with its problems printed."""
    main(sys.argv[1], sys.argv[2])
    for p in PROBLEMS:
        print(p)
    sys.exit(1 if PROBLEMS else 0)


def in_session(prefix, checks_of):
    """A check's main: `checks_of` (app, artefact namer, home, display) in a fresh settings folder
    on an X server of its own, both gone afterwards."""
    def main(app, artefacts):
        os.makedirs(artefacts, exist_ok=True)
        art = lambda name: os.path.join(artefacts, name)  # noqa: E731
        home = tempfile.mkdtemp(prefix=prefix)
        display = Display()
        try:
            checks_of(app, art, home, display)
        finally:
            display.close()
            shutil.rmtree(home, ignore_errors=True)

    return main


def autoload(home, xpath):
    """A value of the stored settings (read with xmllint), "" when there is none."""
    prefs = os.path.join(home, "config", "ALDOR", "Plektra", "Preferences.xml")
    result = subprocess.run(["xmllint", "--xpath", "string(" + xpath + ")", prefs], stdout=subprocess.PIPE, text=True)
    return result.stdout.strip()


def find_routing(img, window_box):
    """The routing view's top-left corner, from the right end of the signal bar (pixel 810 of its
    first wholly black row, 130): pictures and the selection frame may cover its left end. The
    outline rows above and below it tell it from the black around the window."""
    x0, y0, x1, y1 = window_box
    px = img.load()

    def black(x, y):
        return max(px[x, y]) <= 3

    for y in range(y0 + 1, y1 - 4):
        for end in range(x1 - 2, x0 + 812, -1):
            if black(end + 1, y) or not black(end, y):
                continue
            if not (black(end, y + 1) and black(end, y + 2)) or not all(black(end - d, y) for d in range(1, 30)):
                continue
            outline = [max(px[end, y - 1]), max(px[end, y + 3]), max(px[end + 1, y])]
            if all(0 < v < 120 for v in outline):
                # The bar's outline also lightens its last fill column, 810.
                return end - 809, y - BAR_ROW
    return None


def plain(uuid):
    return (uuid or "").strip("{}").replace("-", "").lower()


def effect_id(home):
    return plain(autoload(home, "//Autoload/@EffectID"))


def library_file(home):
    files = [f for f in glob.glob(os.path.join(home, "**", "*.xml"), recursive=True) if "<Libraries" in open(f, errors="ignore").read(4000)]
    return files[0] if files else None


def same(a, b):
    return ImageChops.difference(a.convert("RGB"), b.convert("RGB")).getbbox() is None


def windows(program):
    """The program's visible windows but its hints, which come and go wherever the pointer rests."""
    return program.windows(".") - program.windows("^Tooltip$")


def name_box(hx, hy):
    return (hx + NAME_BOX[0], hy + NAME_BOX[1], hx + NAME_BOX[2], hy + NAME_BOX[3])


def name_shown(program, hx, hy, path, unlike=None):
    """The program's name as the header shows it once it has settled (the choice's flash is over),
    and, when `unlike` is given, once it differs from that picture; the last one at the deadline."""
    box = name_box(hx, hy)
    shot = program.settled_shot(path, box=box, shows=lambda shot: unlike is None or not same(shot.crop(box), unlike))
    return shot.crop(box)


def header_origin(program, step=0.2, seconds=2 * WAIT_SECONDS):
    """The effect header's top-left corner, found by the routing view's signal bar once a screenshot
    shows it (the splash screen may stand over the window for a while on a loaded machine): the
    header lies 2 rows into the effect section, the routing view 64. None when it never showed."""
    probe = os.path.join(program.home, "header_probe.png")

    def found():
        shot = program.shot(probe)
        return find_routing(shot, (0, 0) + shot.size)

    origin = wait_until(found, seconds, step=step)
    return (origin[0], origin[1] - 62) if origin else None


def start(app, home, display, args=("--sound=null",)):
    """A run of the program with its header found and drawn: (the program, the header's corner);
    (None, None) when the window showed no routing view."""
    program = Program(app, home, display.name, args=args)
    origin = header_origin(program)
    if not check(origin is not None, "no signal bar in the window"):
        program.quit()
        return None, None
    hx, hy = origin
    name_shown(program, hx, hy, os.path.join(home, "header_probe.png"))
    return program, (hx, hy)


def first_run(app, home, display):
    """A run that only quits, with a fresh settings folder: its current program's ID and library file,
    (None, None) when either is missing."""
    first = Program(app, home, display.name)
    check(first.window != "", "the program opened no window")
    check(first.quit() == 0, "the first run did not end cleanly")
    start_id = effect_id(home)
    libraries = library_file(home)
    if not check(libraries is not None and start_id, "no library file or no EffectID after the first run"):
        return None, None
    return start_id, libraries


def click(program, hx, hy, box):
    """A click in the middle of `box` (header coordinates: x, y, width, height)."""
    x, y, w, h = box
    program.click_at(hx + x + w // 2, hy + y + h // 2)


def level_box(hx, hy):
    """The level field, right of the routing view's top (its buttons, which light under the mouse,
    to its right)."""
    return (hx + 700, hy + 62, hx + 700 + 85, hy + 62 + 30)


def level_up(program, hx, hy):
    """A click on the level field's up button."""
    program.click_at(hx + 700 + 85 + 5, hy + 62 + 3 + 6 + 5)


def raise_level(program, hx, hy, path, clicks=3):
    """Clicks the level field's up button `clicks` times, each once the field shows the click before;
    whether every click changed the field."""
    box, changed = level_box(hx, hy), True
    for _ in range(clicks):
        shown = program.settled_shot(path, box=box)
        level_up(program, hx, hy)
        changed = program.wait_for_change(shown, box, path) is not None and changed
    return changed


def settled(program, path, box=None, shows=lambda shot: True):
    """A screenshot once no hint is up and the screen (within `box`) has settled and shows what
    `shows` looks for: the mouse has left a widget whose hover look or hint would differ."""
    wait_until(lambda: not program.windows("^Tooltip$"))
    return program.settled_shot(path, box=box, shows=shows)


def edit_then_kill(app, art, home, display):
    """A first run that only quits; a second run, with ticks every 1.5 s, that raises the level three
    steps and is killed once a tick wrote it. The level field as drawn after the edit and the level
    the tick wrote; (None, None) when a step failed."""
    program_id, _ = first_run(app, home, display)
    if program_id is None:
        return None, None
    stored = autoload(home, LEVEL)
    if not check(stored != "", "the first run stored no edited level"):
        return None, None

    program = Program(app, home, display.name, extra_env={"PLEKTRA_AUTOSAVE_PERIOD_MS": "1500"})
    origin = header_origin(program, step=1.0, seconds=WAIT_SECONDS)
    if not check(origin is not None, "the second run found no routing view"):
        program.quit()
        return None, None
    hx, hy = origin
    box = level_box(hx, hy)
    before = program.settled_shot(art("autosave_kill_before.png"), box=box).crop(box)
    raise_level(program, hx, hy, art("autosave_kill_clicked.png"))
    program.move_to(5, 5)
    # Without the mouse over them the field's buttons are lit no more.
    edited = settled(program, art("autosave_kill_edited.png"), box=box).crop(box)
    check(not same(before, edited), "the level field did not change on its up button")
    # A tick writes the edit (each click of the up button raises the level by one step of 1);
    # only a tick can have written it, since nothing quit.
    def level():
        try:
            return float(autoload(home, LEVEL))
        except ValueError:
            return None

    written = wait_until(lambda: level() == float(stored) + 3)
    check(written, "no auto-save tick wrote the edited level (the settings hold %r)" % autoload(home, LEVEL))
    edited_level = autoload(home, LEVEL)
    print("level %s at the first quit, %s written by a tick" % (stored, edited_level))
    os.kill(program.process.pid, signal.SIGKILL)
    program.process.wait(timeout=20)
    return edited, edited_level


def start_with_alert(app, home, display, on_alert):
    """Starts the program, whose start waits on a modal alert after its main window is up: the alert
    (a window named as the program, narrower than the main window) is handed to `on_alert` and then
    answered with Return, so that the start ends. The program, once its start is over; `on_alert`
    is not called when no alert came."""
    started = {}
    thread = threading.Thread(target=lambda: started.setdefault("program", Program(app, home, display.name)))
    thread.start()
    env = dict(os.environ, DISPLAY=display.name)

    def alert():
        for window in sorted(x_session.windows(env, name="^Plektra$"), key=int):
            width = (geometry(env, window) or (0, 0, 0, 0))[2]
            if 0 < width < 900:
                return window
        return None

    window = wait_until(lambda: alert() or not thread.is_alive())
    if isinstance(window, str):
        x, y, w, h = geometry(env, window) or (0, 0, 1, 1)
        settled_shot(env, os.path.join(home, "alert_probe.png"), box=(x, y, x + w, y + h))  # drawn
        on_alert(window)
        check(press(env, window, "Return"), "the alert at the start never took the focus")
    thread.join()
    return started["program"]
