"""The words of a part of the screen as an independent reader (tesseract) takes them, for the
running-program checks: the one Python reader, as ReadText.h is the C++ tests' one. The picture is
enlarged first (three times by default: the program's small letters are the reader's worst case)
and kept, as the reader was given it, at the path the check names.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from x_session import geometry  # noqa: E402


def _tesseract(image, path, scale, psm, *outputs):
    image.resize((image.width * scale, image.height * scale)).save(path)
    return subprocess.run(["tesseract", path, "-", "--psm", str(psm)] + list(outputs), stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True, check=True).stdout


def read_text(image, path, scale=3, psm=6):
    """The words tesseract reads in `image` (a picture, such as a screenshot's part) enlarged
    `scale` times, in lower case and on one line: its words joined by single blanks. `psm` is
    tesseract's page layout: 6 a block of text, 7 a single line."""
    return " ".join(_tesseract(image, path, scale, psm).lower().split())


def read_words(image, path, scale=3, psm=6):
    """Each word tesseract reads in `image` enlarged `scale` times, in reading order: (its text, its
    box (left, top, right, bottom) in the image's own pixels, its line: block, paragraph and line
    numbers, the same for the words of one line)."""
    words = []
    for row in _tesseract(image, path, scale, psm, "tsv").splitlines()[1:]:
        cols = row.split("\t")
        if len(cols) == 12 and cols[11].strip():
            left, top, width, height = (int(v) for v in cols[6:10])
            box = (left // scale, top // scale, (left + width) // scale, (top + height) // scale)
            words.append((cols[11].strip(), box, tuple(cols[2:5])))
    return words


def window_text(program, window, path, scale=3, psm=6):
    """The words of `window` of the running program as the screen shows them now (see read_text);
    "" when the display no longer knows the window."""
    place = geometry(program.env, window)
    if place is None:
        return ""
    x, y, w, h = place
    return read_text(program.shot(path).crop((x, y, x + w, y + h)), path, scale, psm)


def compact(text):
    """The text without its blanks: tesseract puts blanks between narrow letters ("1537 l" for
    "15371") and leaves them out between short words ("tmpisa link" for "tmp is a link")."""
    return text.replace(" ", "")
