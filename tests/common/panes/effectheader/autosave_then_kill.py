#!/usr/bin/python3
"""An edit that an auto-save tick has written is there after a crash, in the running program.

Usage: autosave_then_kill.py <Plektra> <artefact folder>

A first run with a fresh settings folder only quits; its settings name the current program and its
edited level. The second run, with the auto-save period shortened to 1.5 s (PLEKTRA_AUTOSAVE_PERIOD_MS),
raises the program's level by three steps with the mouse; once a tick has written the new level into the settings
file (read with xmllint, no fixed wait), the program is killed with SIGKILL. The third run must
draw the level field as the second run showed it after the edit (its pixels), and after Ctrl+Q
its settings must still hold the edited level.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import effect_section as header  # noqa: E402
from effect_section import LEVEL, autoload, check, edit_then_kill, in_session, start_with_alert  # noqa: E402


def checks(app, art, home, display):
    edited, edited_level = edit_then_kill(app, art, home, display)
    if edited is None:
        return
    seen = []
    again = start_with_alert(app, home, display, lambda window: seen.append(window))
    check(len(seen) == 1, "the start after the kill showed no alert about the auto-save copy")
    origin = header.header_origin(again, step=1.0, seconds=header.WAIT_SECONDS)
    if not check(origin is not None, "the run after the kill found no routing view"):
        again.quit()
        return
    hx, hy = origin
    box = header.level_box(hx, hy)
    after = again.settled_shot(art("autosave_kill_after.png"), box=box, shows=lambda shot: header.same(shot.crop(box), edited)).crop(box)
    check(header.same(after, edited), "after the kill the level field is not drawn as it was after the edit")
    check(again.quit() == 0, "the run after the kill did not end cleanly")
    check(autoload(home, LEVEL) == edited_level,
          "after the kill the settings hold the level %r, not the edited %r" % (autoload(home, LEVEL), edited_level))


if __name__ == "__main__":
    header.run(in_session("autosave_kill_", checks))
