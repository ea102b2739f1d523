#!/usr/bin/python3
"""The pedal calibration's steps in the running program, in German, on an X server of its own.

Usage: calibration_running_program.py <Plektra> <strings folder> <artefact folder>

The interface language is German (LANGUAGE=de). Ctrl+P opens the pedal settings window; its
"Calibration" button opens the calibration over the main pane, on its first step. The step's picture
above the text (186 x 129 at (90, 70) of the 366 x 360 calibration pane, which stands centred on the
main pane) is drawn: the pedal's amber grip and hinge and the interface fill its lower part, where an
empty framed box shows only its plain ground. Start and Next twice walk the steps without a pedal:
each picture's caption, read off the screen by tesseract's German model, is the German table's text,
and the result is the error text, whose picture's travel gauge lights nothing, since no end of the
travel was measured.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
from read_text import letters, read_text  # noqa: E402

P = rp.Problems()
GERMAN = {"LANGUAGE": "de", "LC_ALL": "C.UTF-8"}
CALIBRATION = (366, 360)
PICTURE = (90, 70, 186, 129)
# The calibration button of the pedal settings window: 75 x 17 at (260, 267).
CALIBRATION_BUTTON = (260 + 37, 267 + 8)
# In the calibration pane: the primary button (Start, Next, Quit), 78 x 23 at (238, 279); the band
# of the picture's caption; the inside of the later steps' travel gauge (15 x 78 at (242, 104)).
PRIMARY = (238 + 39, 279 + 11)
CAPTION = (90 + 4, 70 + 4, 90 + 182, 70 + 22)
GAUGE_INSIDE = (244, 106, 255, 180)
CAPTIONS = ["Calibration_Picture_Step1_ConnectPedal", "Calibration_Picture_Step2_PedalForward",
            "Calibration_Picture_Step3_PedalBack", "Calibration_Picture_Step4_Range"]


def warm_ink(image, box):
    """Pixels of `box` in the skin's amber and red printing colours."""
    count = 0
    for y in range(box[1], box[3]):
        for x in range(box[0], box[2]):
            r, _, b = image.getpixel((x, y))
            count += 1 if r > 120 and r - b > 70 else 0
    return count


def spread(image, box):
    values = [sum(image.getpixel((x, y))) / 765.0 for y in range(box[1], box[3]) for x in range(box[0], box[2])]
    mean = sum(values) / len(values)
    return (sum((v - mean) ** 2 for v in values) / len(values)) ** 0.5


def main(app, strings, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    german, english = rp.texts(strings, "ge"), rp.texts(strings)
    with rp.session("pedal_calibration_run_") as (home, display):
        program = rp.Program(app, home, display.name, extra_env=GERMAN)
        if not P.check(program.window != "", "the program opened no window"):
            return
        P.check(program.started, "the program did not finish its start")
        known = program.windows()
        P.check(program.press("ctrl+p"), "the main window never took the focus for Ctrl+P")
        # Larger than a tooltip's placeholder, and held above the main window as the floating windows
        # are: any new window of the program would do otherwise, such as the main window made again
        # by a busy program, and the click then went to the main pane.
        settings = program.new_floating_window(known, accept=lambda w: min(program.geometry(w)[2:]) > 40)
        if not P.check(settings, "Ctrl+P opened no pedal settings window"):
            return
        sx, sy = program.geometry(settings)[:2]
        before = program.shot(os.path.join(artefacts, "pedal_settings.png"))
        program.click_at(sx + CALIBRATION_BUTTON[0], sy + CALIBRATION_BUTTON[1])

        # The calibration pane, centred on the main pane under the menu bar.
        mx, my, mw, mh = program.geometry(program.current_window())
        left = mx + (mw - CALIBRATION[0]) // 2
        top = my + rp.MENU_BAR_HEIGHT + (mh - rp.MENU_BAR_HEIGHT - CALIBRATION[1]) // 2
        picture = (left + PICTURE[0], top + PICTURE[1], left + PICTURE[0] + PICTURE[2], top + PICTURE[1] + PICTURE[3])
        # Below the plate's top rule and caption.
        lower = (picture[0], picture[1] + 24, picture[2], picture[3] - 4)
        shot = program.settled_shot(os.path.join(artefacts, "calibration_step1.png"), picture,
                                    lambda shot: rp.changed_box(before, shot, picture) is not None, threshold=24, or_none=True)
        if not P.check(shot is not None, "the calibration did not open over the main pane"):
            return
        shot.crop(picture).save(os.path.join(artefacts, "calibration_step1_picture.png"))
        ink, ground = warm_ink(shot, lower), spread(shot, lower)
        print("step 1 picture: %d amber pixels, luminance spread %.3f" % (ink, ground))
        P.check(ink > 60, "the step 1 picture has %d amber pixels below its caption: no pedal drawn" % ink)
        P.check(ground > 0.04, "the step 1 picture is an empty box (luminance spread %.3f)" % ground)

        pane = lambda box: (left + box[0], top + box[1], left + box[2], top + box[3])  # noqa: E731
        for step, key in enumerate(CAPTIONS):
            if step > 0:
                # Start, then Next: the next step's shot once its picture has changed and settled.
                before = shot
                program.click_at(left + PRIMARY[0], top + PRIMARY[1])
                shot = program.settled_shot(os.path.join(artefacts, "calibration_step%d.png" % (step + 1)), picture,
                                            lambda now: rp.changed_box(before, now, picture) is not None, threshold=24)
            read = read_text(shot.crop(pane(CAPTION)), os.path.join(artefacts, "caption_step%d.png" % (step + 1)), scale=4, psm=7,
                             language="deu")
            print("step %d caption: %r" % (step + 1, read))
            P.check(german[key] != english[key], "%s: the German text is the English one" % key)
            P.check(letters(read) == letters(german[key]), "step %d's caption reads %r, not %r" % (step + 1, read, german[key]))
        # The result of a calibration that measured no end: the gauge lights no travel.
        lit = warm_ink(shot, pane(GAUGE_INSIDE))
        print("step 4 gauge: %d amber pixels" % lit)
        P.check(lit < 10, "the failed calibration's gauge lights %d amber pixels: a travel that was never measured" % lit)
        P.check(program.quit() == 0, "the program did not end cleanly")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
    sys.exit(P.finish())
