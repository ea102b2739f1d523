#!/usr/bin/python3
"""Help > Shortcut... and Help > FAQ... in the running program, on an X server of its own.

Usage: help_guides_running_program.py <Plektra> <strings folder> <artefact folder>

With a PDF viewer (a desktop entry of the test's own named for PDF files, and xdg-open on PATH
replaced by a script that records what it is given), choosing Help > Shortcut... hands the keyboard
shortcuts' PDF, which the build put beside the program, to the viewer. Without any viewer or browser
(empty desktop folders, the system's own xdg-open, a browser that does not exist), the same choice
brings up the alert titled "Cannot open the Keyboard Shortcuts.", and Help > FAQ... one titled
"Cannot open the web page.".
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
HELP_MENU = (260, 12)  # the menu bar's "Help", in window coordinates


def desktop(home, with_viewer, standin):
    """The environment of a run: its own desktop folders, with or without an application for PDF
    files; with one, xdg-open on PATH is the test's recording script."""
    base = os.path.join(home, "xdg-viewer" if with_viewer else "xdg-bare")
    data, config, empty = (os.path.join(base, n) for n in ("data", "config", "empty"))
    for folder in (os.path.join(data, "applications"), config, empty):
        os.makedirs(folder, exist_ok=True)
    env = {"XDG_DATA_HOME": data, "XDG_CONFIG_HOME": config, "XDG_DATA_DIRS": empty, "XDG_CONFIG_DIRS": empty,
           "LANGUAGE": "en", "LC_ALL": "C.UTF-8"}
    if with_viewer:
        with open(os.path.join(data, "applications", "plektra-test-viewer.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Test viewer\nExec=%s %%f\nMimeType=application/pdf;\n"
                    % os.path.join(standin, "xdg-open"))
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\napplication/pdf=plektra-test-viewer.desktop\n")
        env["PATH"] = standin + os.pathsep + os.environ.get("PATH", "")
    else:
        env["BROWSER"] = "plektra-test-no-browser"
    return env


def stand_in_viewer(folder, record):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "xdg-open")
    with open(path, "w") as f:
        f.write("#!/bin/sh\nprintf '%%s\\n' \"$@\" >> '%s'\n" % record)
    os.chmod(path, 0o755)


def choose_help_item(program, position, artefacts):
    """Opens the Help menu with a click, once the menu is drawn below it takes its `position`-th
    item (1 = the first) with the keys, as a user of the keyboard does. False when no menu opened."""
    ox, oy = program.window_origin()
    below = (ox + HELP_MENU[0] - 20, oy + 2 * HELP_MENU[1] + 4, ox + HELP_MENU[0] + 160, oy + 2 * HELP_MENU[1] + 80)
    before = program.shot(os.path.join(artefacts, "before_menu.png"))
    program.click_at(ox + HELP_MENU[0], oy + HELP_MENU[1])
    if program.wait_for_change(before, below, os.path.join(artefacts, "menu.png")) is None:
        program.press("Escape")
        return False
    # The menu leaves the focus with the main window, which hands it the keys.
    program.press(*(["Down"] * position + ["Return"]))
    shot = os.path.join(artefacts, "after_return.png")
    rp.wait_until(lambda: rp.changed_box(before, program.shot(shot), below) is None, step=0.5)
    return True


def choose_until(program, position, artefacts, outcome):
    """The menu choice, again when the menu did not open (a click lost on a busy machine); what
    `outcome` gives once it holds."""
    for _ in range(3):
        if choose_help_item(program, position, artefacts):
            return rp.wait_until(outcome)
    return outcome()


def window_named(program, title):
    return min(program.windows("^%s$" % title.replace(".", "\\.")), key=int, default="")


def recorded(record):
    if not os.path.exists(record):
        return []
    with open(record) as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def main(app, strings, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    t = rp.texts(strings)
    guide = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(app)), "..", "share", "plektra", "Manuals",
                                          t["PDFManual_FileName_Shortcut"] + ".pdf"))
    with rp.session("help_guides_") as (home, display):
        standin = os.path.join(home, "standin")
        record = os.path.join(home, "opened.txt")
        stand_in_viewer(standin, record)

        viewer = rp.Program(app, home, display.name, extra_env=desktop(home, True, standin))
        if not P.check(viewer.started and viewer.window, "the run with a viewer did not start"):
            return
        opened = choose_until(viewer, 4, artefacts, lambda: recorded(record))
        P.check(opened == [guide], "Help > Shortcut... opened %r, not %r" % (opened, guide))
        if opened:
            text = subprocess.run(["pdftotext", opened[0], "-"], capture_output=True, text=True).stdout
            P.check(t["Common_Guide_Shortcut_Title"] in text, "the opened file is not the shortcut list")
        P.check(not window_named(viewer, t["AlertDialogWindowTitle_CannotOpenShortcut"]),
                "an alert came up although a viewer took the guide")
        viewer.shot(os.path.join(artefacts, "with_viewer.png"))
        P.check(viewer.quit() == 0, "the run with a viewer did not end cleanly")

        bare = rp.Program(app, home, display.name, extra_env=desktop(home, False, standin))
        if not P.check(bare.started and bare.window, "the run without a viewer did not start"):
            return
        alert = choose_until(bare, 4, artefacts, lambda: window_named(bare, t["AlertDialogWindowTitle_CannotOpenShortcut"]))
        bare.shot(os.path.join(artefacts, "no_viewer.png"))
        if P.check(bool(alert), "no alert titled %r came up without a viewer" % t["AlertDialogWindowTitle_CannotOpenShortcut"]):
            P.check(bare.press("Return", window=alert), "the alert never took the focus")
            P.check(rp.wait_until(lambda: not window_named(bare, t["AlertDialogWindowTitle_CannotOpenShortcut"])),
                    "Return did not close the alert")
        web = choose_until(bare, 5, artefacts, lambda: window_named(bare, t["AlertDialogWindowTitle_CannotOpenWebPage"]))
        bare.shot(os.path.join(artefacts, "no_browser.png"))
        if P.check(bool(web), "no alert titled %r came up without a browser" % t["AlertDialogWindowTitle_CannotOpenWebPage"]):
            P.check(bare.press("Return", window=web), "the alert never took the focus")
            rp.wait_until(lambda: not window_named(bare, t["AlertDialogWindowTitle_CannotOpenWebPage"]))
        P.check(recorded(record) == [guide], "the run without a viewer reached the stand-in viewer")
        P.check(bare.quit() == 0, "the run without a viewer did not end cleanly")
        rp.remove_home(home)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3])
    sys.exit(P.finish())
