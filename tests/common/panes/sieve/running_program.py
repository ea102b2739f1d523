#!/usr/bin/python3
"""The Sieve edit window in the running program, driven with real input on an X server of its own.

Usage: running_program.py <Plektra> <artefact folder>

From an empty settings folder: the transport strip's Sieve "Edit" button opens the window; the next
Sieve program is chosen with the selector's arrow, the "Bass" part picked on the easy page, the
expert page switched to, the graph dragged sideways, the program saved over its library item (the
overwrite question answered with Return) and the window dragged by its background. After Ctrl+Q the
library file's item must hold the engine's new values (xmllint: its Param attributes changed, the
item found by its ID) and Preferences.xml the expert page and the window's place (from the main
window's top left); a second run opens
the expert page at that place.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()

# Page coordinates (the easy and expert pages share the frame).
PROGRAM_DOWN = (468 + 8, 25 + 6)
BASS_PART = (94 + 37, 137 + 24)
EASY_OR_EXPERT = (20 + 35, 195 + 8)
SAVE = (341 + 35, 195 + 8)
GRAPH_CENTRE = (31 + 101, 67 + 55)
BACKGROUND = (150, 203)


def is_page(program, window):
    """Whether `window` is wide and tall as a Sieve page, wider than a menu and smaller than the main window."""
    g = program.geometry(window)
    return 400 <= g[2] <= 700 and 150 <= g[3] <= 400


def sieve_window(program, before=()):
    """The visible page that came and stays, a window of the program not in `before` (the main
    one never) the size of a page, and its geometry; (None, None) when none came by the deadline."""
    window = program.new_window(set(before) | {program.window}, accept=lambda w: is_page(program, w))
    return (window, program.geometry(window)) if window else (None, None)


def page_changed(program, page, before, path):
    """A screenshot once the page `page` differs from the screenshot `before`; None when it never did."""
    x, y, w, h = program.geometry(page.window)
    return program.wait_for_change(before, (x, y, x + w, y + h), path)


def transport_edit_button(program):
    """The Sieve "Edit" button in main-pane coordinates: (563, 45) in the transport strip, 43 x 17."""
    return 145 + 563 + 21, rp.transport_top(program) + 45 + 8


PARAMS = ["Param%d" % n for n in range(1, 10)]


def item_params(path, expression):
    return [rp.xpath(path, "(%s)[1]/@%s" % (expression, p)) for p in PARAMS]


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("sieve_run_") as (home, display):
        # A first run makes the settings and the library; the library as it was is kept aside.
        rp.first_run(app, home, display, P)
        library = os.path.join(os.path.dirname(rp.preferences_file(home)), "Libraries.xml")
        if not P.check(os.path.exists(library), "the first run wrote no library"):
            return
        shutil.copy(library, os.path.join(artefacts, "sieve_run_library_before.xml"))

        program = rp.Program(app, home, display.name)
        if not P.check(program.window != "", "the program opened no window"):
            return
        # The main window drawn: the screen reads the same twice in a row.
        program.settled_shot(os.path.join(artefacts, "sieve_run_start.png"), program.box())
        edit = transport_edit_button(program)
        program.click(*edit)
        window, g = sieve_window(program)
        if not P.check(window is not None, "the Edit button opened no Sieve window"):
            program.quit()
            return
        page = rp.Program.__new__(rp.Program)
        page.env, page.process, page.window, page.origin = program.env, program.process, window, g[:2]
        shown = program.settled_shot(os.path.join(artefacts, "sieve_run_easy.png"), page.box())
        page.click(*PROGRAM_DOWN)
        chosen = page_changed(program, page, shown, os.path.join(artefacts, "sieve_run_easy_next.png"))
        P.check(chosen is not None, "the selector's arrow did not change the easy page")
        chosen = program.settled_shot(os.path.join(artefacts, "sieve_run_easy_next.png"), page.box())
        page.click(*BASS_PART)
        P.check(page_changed(program, page, chosen, os.path.join(artefacts, "sieve_run_easy_bass.png")) is not None,
                "the Bass part did not change the easy page")
        page.click(*EASY_OR_EXPERT)
        expert_window, g2 = sieve_window(program, {window})
        P.check(expert_window is not None and g2[:2] == g[:2],
                "the expert page is not at the easy page's place: %s against %s" % (g2, g))
        if expert_window is None:
            program.quit()
            return
        page.window = expert_window
        before_drag = program.settled_shot(os.path.join(artefacts, "sieve_run_expert.png"), page.box())
        cx, cy = GRAPH_CENTRE
        page.drag([(cx, cy), (cx + 5, cy), (cx + 15, cy), (cx + 30, cy), (cx + 40, cy)])
        gx, gy = g2[0] + 31, g2[1] + 67
        P.check(program.wait_for_change(before_drag, (gx, gy, gx + 202, gy + 111),
                                        os.path.join(artefacts, "sieve_run_graph_dragged.png")) is not None,
                "the graph did not change under the drag")
        # The overwrite question, answered with its Return key.
        asked = program.windows()
        page.click(*SAVE)
        question = program.new_window(asked)
        if P.check(question != "", "Save asked nothing before it saved over the library item"):
            program.keys("Return", window=question)
            P.check(rp.wait_until(lambda: question not in program.windows()), "Return left the overwrite question open")
        program.shot(os.path.join(artefacts, "sieve_run_saved.png"))
        # The window dragged by its background, 120 left and 90 up.
        bx, by = BACKGROUND
        page.drag([(bx, by), (bx - 10, by - 5), (bx - 60, by - 45), (bx - 120, by - 90)])
        wanted = (g2[0] - 120, g2[1] - 90)
        rp.wait_until(lambda: program.geometry(expert_window)[:2] == wanted)
        g3 = program.geometry(expert_window) if expert_window in program.windows() else None
        P.check(g3 is not None and (g3[0], g3[1]) == wanted, "the dragged window stands at %s, expected %s" % (g3, wanted))
        P.check(program.alive(), "the program ended while the Sieve window was used")
        # The place is kept from the main window's top left.
        main_origin = program.window_origin()
        P.check(program.quit() == 0, "the program did not end cleanly")

        mode = rp.preference(home, "//Sieve/Settings/@EditMode")
        P.check(mode == "1", "EditMode stored as %r, expected 1" % mode)
        stored = (rp.preference(home, "//View/@SieveEditWindow_X"), rp.preference(home, "//View/@SieveEditWindow_Y"))
        if g3 is not None:
            relative = (g3[0] - main_origin[0], g3[1] - main_origin[1])
            P.check(stored == (str(relative[0]), str(relative[1])), "window place stored as %s, expected %s (%s from the main window at %s)"
                    % (stored, relative, g3[:2], main_origin))

        # The program saved over its library item: the item now holds what the engine held at the
        # end (the autoload's edited state), which differs from what the item held before.
        edited = "//Autoload/EditedState/Item[starts-with(@Type, 'Sieve')]"
        target = rp.preference(home, edited + "/@OriginalID")
        shutil.copy(library, os.path.join(artefacts, "sieve_run_library_after.xml"))
        shutil.copy(rp.preferences_file(home), os.path.join(artefacts, "sieve_run_Preferences.xml"))
        item = "//Item[@ID='%s']" % target
        before = item_params(os.path.join(artefacts, "sieve_run_library_before.xml"), item)
        after = item_params(library, item)
        engine = item_params(rp.preferences_file(home), edited)
        P.check(target != "" and all(v != "" for v in after), "no library item %r with its values" % target)
        P.check(after == engine, "the library item holds %s, the engine held %s" % (after, engine))
        P.check(after != before, "the library item kept its old values %s" % before)

        again = rp.Program(app, home, display.name)
        again.settled_shot(os.path.join(artefacts, "sieve_run_restarted.png"), again.box())
        again.click(*transport_edit_button(again))
        reopened, g4 = sieve_window(again)
        again.shot(os.path.join(artefacts, "sieve_run_reopened.png"))
        P.check(reopened is not None and g3 is not None and g4[:2] == g3[:2],
                "after a restart the window opens at %s, expected %s" % (g4, g3))
        P.check(again.quit() == 0, "the restarted program did not end cleanly")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
