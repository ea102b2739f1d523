#!/usr/bin/python3
"""The effect header's Snapshot button reads whole in Japanese, in the running program.

Usage: snapshot_japanese_running_program.py <Plektra> <strings folder> <artefact folder>

The interface language is Japanese (LANGUAGE=ja). A first run from an empty settings folder only
quits; the second finds the header by the routing view's signal bar and, once the screen has
settled with no hint up, reads the part of the Snapshot button that shows (left of its history
button) with tesseract's Japanese model: the Japanese table's caption, all of it from its first
character on. The button's caption was drawn in a box moved past its left edge, and the first
character fell outside the button.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import effect_section as header  # noqa: E402
import running_plektra as rp  # noqa: E402
from effect_section import check, wait_until  # noqa: E402
from read_text import compact, read_text  # noqa: E402

JAPANESE = {"LANGUAGE": "ja", "LC_ALL": "C.UTF-8"}
# The Snapshot button in the header's coordinates, up to where its history button covers it.
SNAPSHOT = (575, 14, 70, 19)


def main(app, strings, artefacts):
    caption = rp.texts(strings, "ja")["Common_Action_Snapshot"]
    os.makedirs(artefacts, exist_ok=True)
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731

    def checks(home, display):
        first = rp.Program(app, home, display.name, extra_env=JAPANESE)
        check(first.started, "the first run did not finish its start")
        check(first.quit() == 0, "the first run did not end cleanly")
        program = rp.Program(app, home, display.name, extra_env=JAPANESE)
        origin = header.header_origin(program)
        if not check(origin is not None, "no signal bar in the window"):
            program.quit()
            return
        hx, hy = origin
        x, y, w, h = SNAPSHOT
        box = (hx + x, hy + y, hx + x + w, hy + y + h)
        # Away from the header, so that no button shows its hover look.
        program.move_to(hx + 900, hy + 400)
        readings = [None]

        def reads_twice_alike():
            shot = header.settled(program, art("snapshot_screen.png"), box=box)
            text = compact(read_text(shot.crop(box), art("snapshot_button.png"), psm=7, language="jpn"))
            agreed = text == readings[0] and text != ""
            readings[0] = text
            return agreed

        wait_until(reads_twice_alike, step=0.5)
        print("the Snapshot button reads %r (the table's caption is %r)" % (readings[0], caption))
        check(readings[0] == caption, "the Snapshot button reads %r, not %r" % (readings[0], caption))
        check(program.quit() == 0, "the Japanese run did not end cleanly")

    # The session's folder goes once the device daemon serving in it has ended.
    with rp.session("snapshot_ja_") as (home, display):
        checks(home, display)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
    for p in header.PROBLEMS:
        print(p)
    sys.exit(1 if header.PROBLEMS else 0)
