"""The words of a part of the screen as an independent reader (tesseract) takes them, for the
running-program checks: the one Python reader, as ReadText.h is the C++ tests' one, and it gives the
reader what that one gives it: the picture made grey, dark on light (turned over when it is dark on
the whole) and enlarged, three times by default (the program's small letters are the reader's worst
case), kept as the reader was given it at the path the check names.

`language` names the reader's model of the text's script ("eng", "deu", "jpn"; scripts/deps.sh
installs them); `psm` is tesseract's page layout: 6 a block of text, 7 a single line.
"""
import os
import subprocess
import sys

import numpy
from PIL import Image, ImageOps

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from x_session import geometry  # noqa: E402


def dark(image):
    """Whether the picture's mean perceived brightness (JUCE's, as ReadText.h weighs it) is below a half."""
    rgb = numpy.asarray(image.convert("RGB"), dtype=numpy.float64) / 255.0
    if rgb.size == 0:
        return False
    brightness = numpy.sqrt(0.241 * rgb[..., 0] ** 2 + 0.691 * rgb[..., 1] ** 2 + 0.068 * rgb[..., 2] ** 2)
    return float(brightness.mean()) < 0.5


def prepared(image, scale=3):
    """What the reader is given of `image`: grey, dark on light and `scale` times larger."""
    grey = image.convert("L")
    if dark(image):
        grey = ImageOps.invert(grey)
    return grey.resize((grey.width * scale, grey.height * scale), Image.LANCZOS)


def _tesseract(image, path, scale, psm, language, *outputs):
    prepared(image, scale).save(path)
    return subprocess.run(["tesseract", path, "-", "-l", language, "--psm", str(psm)] + list(outputs), stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True, check=True).stdout


def read_text(image, path, scale=3, psm=6, language="eng"):
    """The words tesseract reads in `image` (a picture, such as a screenshot's part), in lower case
    and on one line: its words joined by single blanks."""
    return " ".join(_tesseract(image, path, scale, psm, language).lower().split())


def read_words(image, path, scale=3, psm=6, language="eng"):
    """Each word tesseract reads in `image`, in reading order: (its text, its box (left, top, right,
    bottom) in the image's own pixels, its line: block, paragraph and line numbers, the same for the
    words of one line)."""
    words = []
    for row in _tesseract(image, path, scale, psm, language, "tsv").splitlines()[1:]:
        cols = row.split("\t")
        if len(cols) == 12 and cols[11].strip():
            left, top, width, height = (int(v) for v in cols[6:10])
            box = (left // scale, top // scale, (left + width) // scale, (top + height) // scale)
            words.append((cols[11].strip(), box, tuple(cols[2:5])))
    return words


def window_text(program, window, path, scale=3, psm=6, language="eng"):
    """The words of `window` of the running program as the screen shows them now (see read_text);
    "" when the display no longer knows the window."""
    place = geometry(program.env, window)
    if place is None:
        return ""
    x, y, w, h = place
    return read_text(program.shot(path).crop((x, y, x + w, y + h)), path, scale, psm, language)


def compact(text):
    """The text without its blanks: tesseract puts blanks between narrow letters ("1537 l" for
    "15371") and leaves them out between short words ("tmpisa link" for "tmp is a link")."""
    return text.replace(" ", "")


def letters(text):
    """The letters and digits of the text in lower case, blanks, dots and colons left out: tesseract
    spaces and dots narrow letters as it likes ("pedal vor : max" for "Pedal vor: MAX")."""
    return "".join(c for c in text.lower() if c.isalnum())
