#!/usr/bin/python3
"""The desktop-animations alert in the running program, on an X server of its own.

Usage: animations_alert_running_program.py <Plektra> <artefact folder>

Four starts on one settings folder, each with the desktop settings in a key file of the test's own
(GSettings' keyfile backend): with no such setting readable, and with the animations off, no alert
comes up; with them on, the alert comes up once the main window is there, drawn with its title; a
click on its "Don't ask me again." box and one on OK close it, and after the quit Preferences.xml holds
Confirmation/Settings/VisualFxSettingWarning 0; the next start with the animations on shows none.
Then a start of its own on a GNOME desktop whose key file holds no value: GNOME's default brings the
alert; ticked with the mouse, Return closes it, and the tick is stored.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
ALERT = "PKVisualFxSettingAlertPane"
QUIET = 8.0  # how long a start is watched for an alert that must not come


def desktop_settings(home, animations):
    """The environment of a start whose desktop settings say animations on or off (None: unreadable)."""
    if animations is None:
        return {}
    folder = os.path.join(home, "xdg")
    os.makedirs(os.path.join(folder, "glib-2.0", "settings"), exist_ok=True)
    with open(os.path.join(folder, "glib-2.0", "settings", "keyfile"), "w") as f:
        f.write("[org/gnome/desktop/interface]\nenable-animations=%s\n" % ("true" if animations else "false"))
    return {"GSETTINGS_BACKEND": "keyfile", "XDG_CONFIG_HOME": folder}


def alert_windows(program):
    return rp.alert_windows(program, "^%s$" % ALERT)


def end(program):
    """A run left with its alert up after a failed check: it goes before its X server does (one whose
    server goes first is ended by Xlib in the middle of its work)."""
    program.process.kill()
    program.process.wait()


def start(app, home, display, animations):
    return rp.Program(app, home, display.name, extra_env=desktop_settings(home, animations))


def no_alert(program, what):
    seen = rp.wait_until(lambda: alert_windows(program), QUIET)
    P.check(not seen, what + ": the animations alert came up")
    P.check(program.quit() == 0, what + ": the program did not end cleanly")


def read_alert(program, window, path, complete=True):
    """A look at the alert: its place, its picture, the white pixels of its title, the rows of its
    "Don't ask me again." words, the middle row of those and the rows of the OK caption below them.
    With `complete`, None until all of them are drawn."""
    x, y, w, h = program.geometry(window)
    shot = program.shot(path)
    alert = shot.crop((x, y, x + w, y + h))
    # The title's white words on the pane's dark picture.
    title = alert.crop((48, 14, w - 16, 46))
    white = sum(1 for p in title.getdata() if min(p) > 230)
    # "Don't ask me again.": the first white words in the lower half at the left (the link above it
    # is yellow, the OK button's caption lies at the right).
    rows = [row for row in range(h // 2, h - 4)
            if sum(1 for col in range(40, 200) if min(alert.getpixel((col, row))) > 230) >= 2]
    box_y = (rows[0] + next((r for a, r in zip(rows, rows[1:]) if r != a + 1), rows[-1])) // 2 if rows else 0
    # OK: the white caption at the right, under the box's row.
    ok_rows = [row for row in range(box_y + 6, h - 4)
               if sum(1 for col in range(w - 128, w - 16) if min(alert.getpixel((col, row))) > 230) >= 2] if rows else []
    look = ((x, y, w, h), alert, white, rows, box_y, ok_rows)
    if complete and not (white > 150 and rows and ok_rows):
        return None
    return look


def tick_box(program, x, y, box_y, artefacts, name):
    """A click on the alert's box (at its row `box_y`); True when the box's picture changed."""
    before = program.shot(os.path.join(artefacts, name + "_before_tick.png"))
    program.click_at(x + 22, y + box_y)
    return program.wait_for_change(before, (x + 8, y + box_y - 12, x + 40, y + box_y + 12),
                                   os.path.join(artefacts, name + "_ticked.png")) is not None


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("animations_alert_") as (home, display):
        first = start(app, home, display, None)
        P.check(first.started, "the first run did not finish its start")
        no_alert(first, "no desktop settings")

        second = start(app, home, display, False)
        no_alert(second, "animations off")

        third = start(app, home, display, True)
        windows = rp.wait_until(lambda: alert_windows(third), 30)
        if P.check(bool(windows), "animations on: no alert came up"):
            # Mapped is not yet drawn: on a slow machine the words come some time after the window.
            look = rp.wait_until(lambda: read_alert(third, windows[0], os.path.join(artefacts, "alert.png")), 30)
            if look is None:
                look = read_alert(third, windows[0], os.path.join(artefacts, "alert.png"), complete=False)
            (x, y, w, h), alert, white, rows, box_y, ok_rows = look
            P.check(white > 150, "the alert's title is not drawn (%d white pixels)" % white)
            if not P.check(bool(rows), "the alert shows no check box text"):
                end(third)
                return
            P.check(tick_box(third, x, y, box_y, artefacts, "alert"), "the click drew no tick in the box")
            if not P.check(bool(ok_rows), "the alert shows no OK button"):
                end(third)
                return
            third.click_at(x + w - 72, y + ok_rows[len(ok_rows) // 2])
            P.check(rp.wait_until(lambda: not alert_windows(third), 30), "OK did not close the alert")
        P.check(third.quit() == 0, "animations on: the program did not end cleanly")
        P.check(rp.preference(home, "//Confirmation/Settings/@VisualFxSettingWarning") == "0",
                "the ticked box was not stored: %r" % rp.preference(home, "//Confirmation/Settings/@VisualFxSettingWarning"))

        fourth = start(app, home, display, True)
        no_alert(fourth, "animations on, warning switched off")
    gnome_default(app, artefacts)


def gnome_default(app, artefacts):
    """A GNOME desktop whose user never set the animations (the key file holds no value): GNOME's own
    default has them on, so the alert comes up. Its box is ticked with the mouse, which leaves the
    focus on the box, and Return closes the alert as OK does; the tick is stored."""
    with rp.session("animations_alert_gnome_") as (home, display):
        folder = os.path.join(home, "xdg")
        os.makedirs(os.path.join(folder, "glib-2.0", "settings"), exist_ok=True)
        open(os.path.join(folder, "glib-2.0", "settings", "keyfile"), "w").close()
        program = rp.Program(app, home, display.name, extra_env={"GSETTINGS_BACKEND": "keyfile", "XDG_CONFIG_HOME": folder,
                                                                 "XDG_CURRENT_DESKTOP": "GNOME"})
        windows = rp.wait_until(lambda: alert_windows(program), 30)
        if not P.check(bool(windows), "GNOME without a user value: no alert came up"):
            P.check(program.quit() == 0, "GNOME without a user value: the program did not end cleanly")
            return
        path = os.path.join(artefacts, "alert_gnome.png")
        look = rp.wait_until(lambda: read_alert(program, windows[0], path), 30) or read_alert(program, windows[0], path, False)
        (x, y, w, h), alert, white, rows, box_y, ok_rows = look
        if not P.check(bool(rows), "GNOME: the alert shows no check box text"):
            end(program)
            return
        P.check(tick_box(program, x, y, box_y, artefacts, "alert_gnome"), "GNOME: the click drew no tick in the box")
        # The click gave the alert the focus, so it is not moved: the box keeps the keyboard's.
        P.check(program.press("Return", window=windows[0]), "GNOME: the alert never took the focus")
        closed = rp.wait_until(lambda: not alert_windows(program), 15)
        if not P.check(closed, "Return did not close the alert while its box had the focus"):
            program.shot(os.path.join(artefacts, "alert_gnome_after_return.png"))
            end(program)
            return
        P.check(program.quit() == 0, "GNOME: the program did not end cleanly")
        P.check(rp.preference(home, "//Confirmation/Settings/@VisualFxSettingWarning") == "0",
                "GNOME: the ticked box was not stored: %r" % rp.preference(home, "//Confirmation/Settings/@VisualFxSettingWarning"))
        rp.remove_home(home)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
