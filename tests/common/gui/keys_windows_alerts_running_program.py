#!/usr/bin/python3
"""Keys, window hints and alerts a user meets, in the running program on an X server of its own.

Usage: keys_windows_alerts_running_program.py <Plektra> <strings folder> <artefact folder>

All Music holds one song, a WAV file in a folder of the home. The desktop has no file manager and no
browser (empty desktop folders, a browser that does not exist), as in a bare session. In one run:

- a click on the transport strip's search field opens its in-place editor; with "quartz" typed
  there, Ctrl+, brings up the Preferences window;
- the Preferences, Login and Item Information windows tell X a fixed size: their WM_NORMAL_HINTS,
  read with xprop, give a least and a greatest size equal to the window's own, and their Motif
  hints (_MOTIF_WM_HINTS) list neither resizing nor maximising among their functions and
  decorations;
- the song's "Show in File Manager" brings up an alert titled "Cannot open the folder." that names
  the song's folder (read off the screen by tesseract);
- the song's deletion question, its "Don't ask me again." box clicked, is answered by Return: the
  question closes, and after the quit the library no longer holds the song and the settings say not
  to ask again.
A second run quits on Ctrl+Q pressed in the search field's editor, with "quartz 3275" typed there.
Keys go through the X server once the window they are meant for has the focus.
"""
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

from PIL import ImageStat

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import running_plektra as rp  # noqa: E402
from read_text import compact, read_words, window_text  # noqa: E402

P = rp.Problems()
SONG_FOLDER = "Practice Songs"
HELP_MENU = (260, 12)  # the menu bar's "Help", in window coordinates
LOGIN_ITEM = 9  # Help > Login..., counted in items below the menu's top


def bare_desktop(home):
    """A session without a file manager and without a browser: empty desktop folders."""
    base = os.path.join(home, "xdg")
    data, config, empty = (os.path.join(base, n) for n in ("data", "config", "empty"))
    for folder in (os.path.join(data, "applications"), config, empty):
        os.makedirs(folder, exist_ok=True)
    return {"XDG_DATA_HOME": data, "XDG_CONFIG_HOME": config, "XDG_DATA_DIRS": empty, "XDG_CONFIG_DIRS": empty,
            "BROWSER": "plektra-test-no-browser", "LANGUAGE": "en", "LC_ALL": "C.UTF-8"}


def libraries(home):
    return os.path.join(os.path.dirname(rp.preferences_file(home)), "Libraries.xml")


def first_run_with_song(app, home, display, env, song, artefacts):
    """The first run: the song added through File > Add to Library, then a quit; whether the
    library file it wrote lists the song."""
    program = rp.Program(app, home, display.name, env)
    if not P.check(program.started and program.window, "the first run did not start"):
        return False
    added = rp.add_to_library(program, song, P) and P.check(
        rp.row_listed(program, rp.transport_top(program), os.path.join(artefacts, "song_added.png")) is not None,
        "All Music did not list the song added through File > Add to Library")
    P.check(program.quit() == 0, "the first run did not end cleanly")
    return added and P.check(song_listed(home, song), "the library file does not list the song added in the first run")


def song_listed(home, path):
    return any(e.get("Path") == path for e in ET.parse(libraries(home)).getroot().iter("Item"))


def normal_hints(program, window):
    """WM_NORMAL_HINTS as xprop reads them: {"minimum": (w, h), "maximum": (w, h)}, the sizes given."""
    out = rp.run(program.env, "xprop", "-id", str(window), "WM_NORMAL_HINTS", capture=True)
    found = {}
    for kind in ("minimum", "maximum"):
        m = re.search(r"program specified %s size: (\d+) by (\d+)" % kind, out)
        if m:
            found[kind] = (int(m.group(1)), int(m.group(2)))
    return found


# The Motif hints' flags and the bits of their functions and decorations that a window of a fixed
# size must not offer: all (which reverses the list), resizing and maximising.
MWM_FUNCTIONS, MWM_DECORATIONS = 1, 2
MWM_FUNC_ALL, MWM_FUNC_RESIZE, MWM_FUNC_MAXIMIZE = 1, 2, 16
MWM_DECOR_ALL, MWM_DECOR_RESIZEH, MWM_DECOR_MAXIMIZE = 1, 4, 64


def motif_hints(program, window):
    """_MOTIF_WM_HINTS as xprop reads them: (flags, functions, decorations, input mode, status), or
    None when the window has none."""
    out = rp.run(program.env, "xprop", "-id", str(window), "_MOTIF_WM_HINTS", capture=True)
    m = re.search(r"_MOTIF_WM_HINTS\([^)]*\) = (.*)", out)
    if not m:
        return None
    values = [int(v.strip(), 0) for v in m.group(1).split(",")]
    return tuple(values) if len(values) == 5 else None


def offers_neither_resize_nor_maximise(hints):
    """Whether the Motif hints give a list of functions and of decorations, neither with resizing
    nor maximising in it."""
    if hints is None:
        return False
    flags, functions, decorations = hints[:3]
    return flags & MWM_FUNCTIONS and flags & MWM_DECORATIONS \
        and not functions & (MWM_FUNC_ALL | MWM_FUNC_RESIZE | MWM_FUNC_MAXIMIZE) \
        and not decorations & (MWM_DECOR_ALL | MWM_DECOR_RESIZEH | MWM_DECOR_MAXIMIZE)


def check_fixed_size(program, window, what):
    """The window tells X its own size as its least and its greatest (once the program has settled
    the hints, which it writes again after the toolkit's own), and Motif hints that offer neither
    resizing nor maximising: a window manager that reads them offers neither. The display has no
    window manager, as when one starts after the program."""
    # Judged on the reading the wait ended on: the toolkit wipes the hints each time it places the
    # window or paints it afresh, and a slow program writes them again a moment later, so a second
    # reading may fall between the two.
    read = {}

    def fixed():
        read["size"], read["hints"] = program.geometry(window)[2:], normal_hints(program, window)
        return read["hints"].get("minimum") == read["size"] and read["hints"].get("maximum") == read["size"]
    rp.wait_until(fixed, 10)
    hints, size = read["hints"], read["size"]
    print("%s: size %s, hints %s" % (what, size, hints))
    P.check(hints.get("minimum") == size and hints.get("maximum") == size,
            "%s tells X no fixed size: its size is %s, its hints %s" % (what, size, hints))
    motif = motif_hints(program, window)
    print("%s: Motif hints %s" % (what, motif))
    P.check(offers_neither_resize_nor_maximise(motif),
            "%s's Motif hints offer resizing or maximising, or are missing: %s" % (what, motif))


def fixed_window_closed(program, window, what, artefacts):
    """Checks the window's hints (see check_fixed_size), keeps a picture of it, and closes it with
    Escape."""
    program.shot(os.path.join(artefacts, what.replace(" ", "_") + ".png"))
    check_fixed_size(program, window, what)
    program.press("Escape", window=window)
    P.check(rp.wait_until(lambda: window not in program.windows()), "Escape did not close %s" % what)


def menu_item(program, menu, position):
    """Opens a menu of the menu bar with a click and takes its `position`-th item with the keys."""
    ox, oy = program.window_origin()
    below = (ox + menu[0] - 20, oy + 2 * menu[1] + 4, ox + menu[0] + 160, oy + 2 * menu[1] + 80)
    art = os.path.join(program.home, "menu.png")
    before = program.shot(art)
    program.click_at(ox + menu[0], oy + menu[1], focus=True)
    if program.wait_for_change(before, below, art) is None:
        return False
    program.press(*(["Down"] * position + ["Return"]), window=program.focused_window())
    return True


def menu_lines(program, shown, box, path):
    """The lines of text of a menu's pixels in `box` of the screenshot `shown`, as tesseract reads
    them (enlarged three times): [(words without blanks, top, bottom on the screen)], top to bottom."""
    lines = {}
    for word, (_, top, _, bottom), line in read_words(shown.crop(box), path):
        words, low, high = lines.get(line, ("", top, bottom))
        lines[line] = (words + word, min(low, top), max(high, bottom))
    return sorted(((compact(w.lower()), box[1] + low, box[1] + high) for w, low, high in lines.values()),
                  key=lambda line: line[1])


def highlighted_line(shown, box, lines):
    """Which of the menu's `lines` is drawn highlighted: the one whose band's usual colour is not the
    menu's own (None when none is)."""
    usual = lambda area: ImageStat.Stat(shown.crop(area)).median  # noqa: E731
    ground = usual(box)
    for i, (_, top, bottom) in enumerate(lines):
        band = usual((box[0] + 4, top, box[2] - 4, bottom + 1))
        if max(abs(a - b) for a, b in zip(band, ground)) > 24:
            return i
    return None


def choose_from_menu(program, menu, label, before, artefacts):
    """Takes the item `label` of the open menu `menu` with the keys: once the menu has drawn itself
    over what lay beneath (`before`, a screenshot), Down or Up until the item shows highlighted, each
    key once the last one's highlight has settled, then Return. The keys go to the window that has
    the focus: a menu takes none and reads the keys of the window below. Whether it was highlighted.

    A busy program highlights an item under the pointer a while after the menu comes up, or takes a
    key before it has drawn, so the keys are counted from what the menu shows, not from its top."""
    x, y, w, h = program.geometry(menu)
    box = (x, y, x + w, y + h)
    path = os.path.join(artefacts, "song_menu.png")
    shown = program.settled_shot(path, box, shows=lambda s: rp.changed_box(before, s, box) is not None)
    lines = menu_lines(program, shown, box, os.path.join(artefacts, "song_menu_read.png"))
    print("the menu reads: %s" % [line[0] for line in lines])
    target = next((i for i, line in enumerate(lines) if compact(label.lower()) in line[0]), None)
    if target is None:
        return False
    lit = highlighted_line(shown, box, lines)
    seen = [lit]
    for _ in range(2 * len(lines) + 2):
        if lit == target:
            break
        keys = program.window_with_focus() or program.current_window()
        if not program.press("Down" if lit is None or lit < target else "Up", window=keys):
            return False
        was = lit
        # A key the busy program has not taken by the deadline is counted again from the pixels.
        shown = program.settled_shot(path, box, shows=lambda s: highlighted_line(s, box, lines) != was)
        if menu not in program.windows():
            return False
        lit = highlighted_line(shown, box, lines)
        seen.append(lit)
    print("the menu's highlighted line, key by key: %s" % seen)
    if lit != target:
        return False
    return program.press("Return", window=program.window_with_focus() or program.current_window())


def the_alert(program, before, title, artefacts, name, folder):
    """The alert titled `title` that came up, read off the screen until two readings agree and
    name `folder` (its last part: the test's own folder above it has a random name, whose letters
    tesseract may misread); what it says."""
    window = rp.new_window_titled(program, before, title)
    if not P.check(window, "no alert titled %r came up" % title):
        return ""
    readings = [None]

    def settled():
        text = window_text(program, window, os.path.join(artefacts, name))
        agreed = text == readings[0] and compact(folder.lower()) in compact(text)
        readings[0] = text
        return agreed

    rp.wait_until(settled, step=0.5)
    said = readings[0] or ""
    print("the alert says: %s" % said)
    P.check(program.press("Return", window=window), "the alert never took the focus")
    P.check(rp.wait_until(lambda: not program.windows("^%s$" % re.escape(title))), "Return did not close the alert")
    return said


def main(app, strings, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    t = rp.texts(strings)
    with rp.session("keys_windows_") as (home, display):
        env = bare_desktop(home)
        folder = os.path.join(home, SONG_FOLDER)
        os.makedirs(folder)
        song = os.path.join(folder, "etude.wav")
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", song, "synth", "3", "sine", "440", "vol", "-12dB"],
                       check=True)
        if not first_run_with_song(app, home, display, env, song, artefacts):
            return

        program = rp.Program(app, home, display.name, env)
        if not P.check(program.started and program.window, "the run did not start"):
            return

        # Ctrl+, in the search field's editor: the menu key reaches the program.
        editor = program.open_search_editor()
        if P.check(editor, "a click on the search field opened no editor"):
            program.press("q", "u", "a", "r", "t", "z", window=editor)
            before = program.windows()
            P.check(program.press("ctrl+comma", window=editor), "the search field's editor never took the focus")
            prefs = rp.new_window_titled(program, before, t["Preferences_Window_Title"])
            if P.check(prefs, "Ctrl+, in the search field brought up no Preferences window"):
                fixed_window_closed(program, prefs, "the Preferences window", artefacts)

        # Help > Login...
        before = program.windows()
        if P.check(menu_item(program, HELP_MENU, LOGIN_ITEM), "the Help menu did not open"):
            login = rp.new_window_titled(program, before, t["Login_Window_Title"])
            if P.check(login, "Help > Login... brought up no Login window"):
                fixed_window_closed(program, login, "the Login window", artefacts)

        # Ctrl+I on the song: its information.
        program.select_song()
        before = program.windows()
        program.press("ctrl+i")
        info = program.new_window(before, ".", accept=lambda w: w != program.current_window())
        if P.check(info, "Ctrl+I on the song brought up no Item Information window"):
            fixed_window_closed(program, info, "the Item Information window", artefacts)

        # The song's menu: Show in File Manager, with no file manager on the desktop.
        program.select_song()
        before = program.windows()
        under = program.shot(os.path.join(artefacts, "song_menu.png"))
        program.click_below_player(rp.FIRST_ROW_AFTER_NAME, button=3)
        # The menu: a window taller than a row (a click on a row's name opens its one-row editor).
        menu = program.new_window(before, accept=lambda w: (program.geometry(w) or (0, 0, 0, 0))[3] > 60)
        if P.check(menu, "a right click on the song opened no menu"):
            before = program.windows()
            P.check(choose_from_menu(program, menu, t["Menu_ListItem_ShowInFileManager"], under, artefacts),
                    "the song's menu never showed \"%s\" highlighted" % t["Menu_ListItem_ShowInFileManager"])
            said = the_alert(program, before, t["AlertDialogWindowTitle_CannotOpenFolder"], artefacts, "no_file_manager.png",
                             SONG_FOLDER)
            P.check(compact(SONG_FOLDER.lower()) in compact(said), "the alert does not name the folder %s: %s" % (folder, said))
            P.check(compact("There is no file manager to open this folder".lower()) in compact(said),
                    "the alert does not say why: %s" % said)

        # The deletion question: the box clicked, then Return.
        program.select_song()
        before = program.windows()
        program.press("Delete")
        question = rp.new_window_titled(program, before, t["AlertDialogWindow_DeletingItemOnList_Title"])
        if P.check(question, "Delete on the song asked nothing"):
            box = box_place(program, question, artefacts)
            if P.check(box, "the question shows no readable \"Don't ask me again.\""):
                program.click_at(box[0], box[1])
                program.settled_shot(os.path.join(artefacts, "question_box_clicked.png"))
                P.check(program.press("Return", window=question), "the question never took the focus")
                P.check(rp.wait_until(lambda: question not in program.windows(), 10),
                        "Return did not answer the question once its box had been clicked")
        P.check(program.quit() == 0, "the run did not end cleanly")
        P.check(not song_listed(home, song), "the library still holds the song after the confirmed deletion")
        P.check(rp.preference(home, "//Confirmation/Settings/@ListItemDeleteWarning") == "0",
                "the settings do not say to stop asking: %r" % rp.preference(home, "//Confirmation/Settings/@ListItemDeleteWarning"))

        # Ctrl+Q in the search field's editor quits.
        program = rp.Program(app, home, display.name, env)
        if not P.check(program.started and program.window, "the second run did not start"):
            return
        editor = program.open_search_editor()
        if P.check(editor, "a click on the search field opened no editor in the second run"):
            program.press(*list("quartz") + ["space"] + list("3275"), window=editor)
            P.check(program.press("ctrl+q", window=editor), "the search field's editor never took the focus for Ctrl+Q")
            try:
                code = program.process.wait(timeout=rp.WAIT_SECONDS * rp.wait_scale())
            except subprocess.TimeoutExpired:
                code = None
            P.check(code == 0, "Ctrl+Q in the search field did not quit the program (exit %r)" % code)
        if program.process.poll() is None:
            program.quit()
        rp.remove_home(home)


def box_place(program, window, artefacts):
    """Where the question's "Don't ask me again." is on the screen: the middle of the word "ask" as
    tesseract places it (the box's text is part of its button), or None."""
    x, y, w, h = program.geometry(window)
    path = os.path.join(artefacts, "question.png")
    for word, (left, top, right, bottom), _ in read_words(program.settled_shot(path).crop((x, y, x + w, y + h)), path):
        if word.lower() == "ask":
            return x + (left + right) // 2, y + (top + bottom) // 2
    return None


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3])
    sys.exit(P.finish())
