"""A CD image (BIN/CUE) of two tracks of tones and the running program's CD window that rips it, for
the CD import checks (tests/common/panes/cdimport/): sox makes the tracks, cuetools read the sheet
back, numpy compares what the rip added to All Music with them.
"""
import os
import subprocess
import wave

import numpy as np
from lxml import etree

import running_plektra as rp

ALL_MUSIC = "3f0a9d5e7c2b4e61a8d4b0c7e915f2a3"
SECTORS = (225, 150)  # 3 s and 2 s
FRAMES_PER_SECTOR = 588
PANE = (661, 481)
# The window's controls and table, in its own coordinates.
OPEN_IMAGE = (330, 419)
IMPORT = (556, 419)
# The table's body below the rows of the image's tracks.
TABLE_BODY = (60, 200, 600, 390)
TABLE_COLOUR = (25, 25, 27)
FIRST_ROW_TOP, ROW_HEIGHT = 122, 22
NAME_COLUMN = (140, 380)
COMPLETED_TITLE = "Importing the CD has been completed"


def config(home, name):
    return os.path.join(home, "config", "ALDOR", "Plektra", name)


def make_image(folder, problems):
    """Two tracks of tones in disc.bin with disc.cue; answers the sheet and each track's samples.
    cuetools (cueprint, cuebreakpoints) read the sheet back as a second opinion of its layout."""
    tracks = []
    with open(os.path.join(folder, "disc.bin"), "wb") as bin_file:
        for number, sectors in enumerate(SECTORS, start=1):
            raw = os.path.join(folder, "track%d.raw" % number)
            subprocess.run(["sox", "-r", "44100", "-c", "2", "-n", "-b", "16", "-e", "signed", "-L", "-t", "raw", raw, "synth",
                            "%ds" % (sectors * FRAMES_PER_SECTOR), "sine", str(300 * number), "sine", str(450 * number), "vol",
                            "0.6"], check=True)
            data = open(raw, "rb").read()
            tracks.append(np.frombuffer(data, dtype="<i2").reshape(-1, 2))
            bin_file.write(data)
    second = SECTORS[0]
    cue = os.path.join(folder, "disc.cue")
    with open(cue, "w") as f:
        f.write('FILE "disc.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n'
                '  TRACK 02 AUDIO\n    INDEX 01 %02d:%02d:%02d\n' % (second // 75 // 60, second // 75 % 60, second % 75))
    count = subprocess.run(["cueprint", "-d", "%N", cue], stdout=subprocess.PIPE, text=True).stdout.strip()
    breaks = subprocess.run(["cuebreakpoints", cue], stdout=subprocess.PIPE, text=True).stdout.split()
    problems.check(count == "2" and breaks == ["0:03.00"], "cuetools read the sheet as %s tracks breaking at %s" % (count, breaks))
    return cue, tracks


def wav_samples(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 2 or w.getframerate() != 44100:
            return None
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, 2)


def music_paths(home):
    library = etree.parse(config(home, "Libraries.xml"))
    music = library.getroot().find(".//Library[@ID='%s']" % ALL_MUSIC)
    return [] if music is None else [e.get("Path") for e in music.findall("Item")]


def check_ripped(home, before, tracks, what, problems):
    """The songs the run added to All Music hold the image's tracks, sample for sample."""
    added = [p for p in music_paths(home) if p not in before]
    if not problems.check(len(added) == 2, "%s: All Music gained %s instead of two songs" % (what, added)):
        return added
    for number, source in enumerate(tracks, start=1):
        found = [p for p in added if os.path.basename(p) == "Track %d.wav" % number]
        if not problems.check(len(found) == 1 and os.path.isfile(found[0]), "%s: no file Track %d.wav in %s" % (what, number, added)):
            continue
        got = wav_samples(found[0])
        if not problems.check(got is not None and got.shape == source.shape,
                       "%s: track %d has %s frames, the image %d" % (what, number, None if got is None else got.shape,
                                                                    len(source))):
            continue
        worst = int(np.max(np.abs(got.astype(np.int32) - source.astype(np.int32))))
        problems.check(worst == 0, "%s: track %d differs from the image by up to %d" % (what, number, worst))
    problems.check(len({os.path.dirname(p) for p in added}) == 1, "%s: the tracks went to different folders" % what)
    return added


class Window(rp.Program):
    """The running program with its CD window's places."""

    def pane_origin(self):
        """The screen point of the CD window's top left corner: it is centred on the main pane."""
        width, height = self.geometry(self.window)[2:]
        return (self.origin[0] + (width - PANE[0]) // 2, self.origin[1] + (height - rp.MENU_BAR_HEIGHT - PANE[1]) // 2)

    def pane_box(self, box):
        """The screen's box (left, top, right, bottom) of a box in the CD window's coordinates."""
        ox, oy = self.pane_origin()
        return (ox + box[0], oy + box[1], ox + box[2], oy + box[3])

    def pane_click(self, point):
        """A click at the CD window's coordinates."""
        ox, oy = self.pane_origin()
        self.click_at(ox + point[0], oy + point[1])

    def pane_pixels(self, artefacts, box, step):
        """The colours of the screen in a box of the CD window's coordinates, every `step` pixels."""
        img = self.shot(os.path.join(artefacts, "probe.png"))
        ox, oy = self.pane_origin()
        px = img.load()
        return [px[ox + x, oy + y] for x in range(box[0], box[2], step) for y in range(box[1], box[3], step)]

    def window_shown(self, artefacts):
        """The CD window is up, and nothing covers its table: the table's body is its one dark colour."""
        body = self.pane_pixels(artefacts, TABLE_BODY, 7)
        return sum(1 for c in body if all(abs(v - t) <= 3 for v, t in zip(c, TABLE_COLOUR))) >= 0.95 * len(body)

    def tracks_listed(self, artefacts, count):
        """Each of the first `count` rows shows its name in white, and the table's body below them is
        its dark colour: a slow program repaints the window a while after the file chooser over it has
        gone, and the chooser's white left on the screen meanwhile would read as names, while the
        window has not listed the image yet and a click on Import is lost."""
        if not self.window_shown(artefacts):
            return False
        for row in range(count):
            top = FIRST_ROW_TOP + row * ROW_HEIGHT
            cells = self.pane_pixels(artefacts, (NAME_COLUMN[0], top, NAME_COLUMN[1], top + 16), 1)
            if not any(min(c) > 200 for c in cells):
                return False
        return True

    def other_window(self):
        """A visible top-level window of the program besides the main one (a dialog), or ""."""
        others = [w for w in sorted(self.windows(), key=int) if w != self.window]
        return others[-1] if others else ""

    def open_import_cd(self):
        """File > Import CD... with the mouse: the sixth entry of the File menu, after two separators
        (the keys would skip the entries that are off, which depends on the library's state)."""
        for _ in range(3):
            before = self.windows()
            self.click(20, -12)  # the menu bar's File
            menu = self.new_window(before, seconds=10)
            if menu:
                x, y, width, height = self.geometry(menu)
                # The menu's rows and separators have fixed heights: the entry's middle lies at 137 of 331.
                self.click_at(x + 60, y + height * 137 // 331)
                return
            self.keys("Escape")

    def wait_for(self, condition, seconds=60.0):
        return rp.wait_until(condition, seconds, step=0.25)

    def rip(self, artefacts, name, problems):
        """Import with every track ticked; the completion question is closed with Close."""
        if not problems.check(self.wait_for(lambda: self.tracks_listed(artefacts, len(SECTORS)), 60),
                       "%s: the image's tracks were not listed" % name):
            self.shot(os.path.join(artefacts, name + "_not_listed.png"))
            return
        self.shot(os.path.join(artefacts, name + "_listed.png"))
        self.pane_click(IMPORT)
        # The progress window comes first; the question is the window with the completion's title.
        question = lambda: self.find_window("^" + COMPLETED_TITLE)
        if not problems.check(self.wait_for(lambda: question() != "", 120), "%s: no completion question came" % name):
            self.shot(os.path.join(artefacts, name + "_no_question.png"))
            return
        self.settled_shot(os.path.join(artefacts, name + "_completed.png"), self.box(question()))
        # Continue, Close: the second button closes the window.
        self.keys("Tab", "Return", window=question())
        problems.check(self.wait_for(lambda: question() == "", 20), "%s: the completion question stayed" % name)
