#!/usr/bin/python3
"""The online library in the running program, driven with real input on an X server of its own,
against the online service's HTTPS stand-in (tests/common/online/online_server.py, a throw-away CA).

Usage: running_program.py <Plektra> <artefact folder>

A first run from an empty settings folder only quits. Between the runs the preferences get the
stand-in's address, its CA file and an account (its password digest in the clear, as an old file
keeps it), and All Music a song made with sox. The second run selects the online library ("Top
Hit") in the library tree, types a search into the transport strip, double clicks an online
result, clicks its DOWNLOAD button and closes the "completed" box, loads the song, then right
clicks the first guitar program and chooses Set to Song from its menu, and quits with Ctrl+Q.

Checked: the stand-in saw a valid login check, the top hits request, the typed search and the
favourite request with the downloaded program's ID; the program shown in the window is the picked
one; the saved library has the download in All Effect Programs and My Downloads, no online result,
and a marker of the guitar program in the song; the preferences hold no clear digest.
"""
import hashlib
import json
import os
import subprocess
import sys
import tempfile

from lxml import etree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
from running_plektra import WAIT_SECONDS, Display, remove_home, wait_until  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "..", "online", "online_server.py")
ALL_MUSIC = "3f0a9d5e7c2b4e61a8d4b0c7e915f2a3"
ALL_EFFECTS = "be83859c0879f25f413476996e41f87a"
MY_DOWNLOADS = "304d4d27c8cf982bf581e7da1df0919d"
TOP_HIT = "6d17071a6f66a08b1577c4c2d345f6ff"
SONG_ID = "5e000000000000000000000000000001"
PICKED_ID = "00000000000000000000000000000001"  # the stand-in's "Program 1"
USER, PASSWORD = "guitarist", "1"
# Places in the window (its stored bounds put it at 151,159 on a 1280x1024 screen) with the player
# area's top at screen row PLAYER_TOP: the library tree, the transport strip's search field, the
# table's first two rows and the DOWNLOAD button of an online row. They move with the player area,
# whose top is found on the screen before each click. Tree rows are reached with the keys.
PLAYER_TOP = 600
TREE = (340, 760)
SEARCH = (1045, 640)
ROW1 = (570, 698)
ROW2 = (570, 714)
DOWNLOAD_ROW2 = (627, 714)
# The display's marker bar, under its position bar: a program set to the song marks it there in gold.
MARKER_BAR = (490, 656, 830, 672)
TREE_ALL_MUSIC, TREE_ALL_GUITAR, TREE_TOP_HIT = 1, 2, 7
PROBLEMS = []


def check(ok, what):
    if not ok:
        PROBLEMS.append(what)
    return ok


class Service:
    def __init__(self, folder):
        self.folder = folder
        digest = hashlib.sha1(PASSWORD.encode()).hexdigest()
        with open(os.path.join(folder, "script.json"), "w") as f:
            json.dump({"account": {"user": USER, "digest": digest}}, f)
        self.out = open(os.path.join(folder, "out.txt"), "w+")
        self.process = subprocess.Popen(["/usr/bin/python3", SERVER, "--dir", folder, "--tls"], stdout=self.out,
                                        stderr=subprocess.STDOUT)
        self.port = 0

        def ready():
            self.out.seek(0)
            words = self.out.read().split()
            return int(words[1]) if len(words) >= 2 and words[0] == "READY" else 0

        self.port = wait_until(lambda: ready() or self.process.poll() is not None, step=0.05) and ready()
        self.ca = os.path.join(folder, "ca.pem")

    def requests(self):
        try:
            with open(os.path.join(self.folder, "requests.jsonl")) as f:
                return [json.loads(line) for line in f if line.strip()]
        except OSError:
            return []

    def wait_for(self, path_end, count=1, seconds=WAIT_SECONDS):
        found = lambda: [r for r in self.requests() if r["path"].endswith(path_end)]  # noqa: E731
        wait_until(lambda: len(found()) >= count, seconds, step=0.2)
        return found()

    def close(self):
        self.process.terminate()
        self.process.wait()
        self.out.close()


class Program(rp.Program):
    def __init__(self, app, home, display):
        # The account record goes into the test's own key file, never a keyring of this machine.
        super().__init__(app, home, display, unset=("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"))

    def player_top(self):
        # The main pane lies under the menu bar; its player area's top is its lowest gold rule.
        x, y = self.geometry(self.current_window())[:2]
        self.origin = (x, y + rp.MENU_BAR_HEIGHT)
        return self.origin[1] + rp.transport_top(self)

    def click_placed(self, at, button=1, times=1):
        """A click at a screen point given for the player area's top at PLAYER_TOP, where it stands
        now, the program made the active one."""
        self.click_at(at[0], at[1] + self.player_top() - PLAYER_TOP, button=button, times=times, focus=True)

    def select_tree_row(self, index, path, row_y=rp.FIRST_ROW_Y):
        """The tree's row `index`, reached with the keys from a click into the tree; the screenshot
        once the table's row at `row_y` shows another name than before (see rp.row_listed), None when
        it never did."""
        before = self.shot(path)
        self.click_placed(TREE)
        self.keys("Home", *(["Down"] * index))
        return rp.row_listed(self, self.player_top() - self.origin[1], path, row_y, before)

    def moved(self, box):
        """A box given for the player area's top at PLAYER_TOP, where it stands now."""
        dy = self.player_top() - PLAYER_TOP
        return (box[0], box[1] + dy, box[2], box[3] + dy)

    def marked(self, path):
        """Whether the display's marker bar shows a marker in gold."""
        x0, y0, x1, y1 = self.moved(MARKER_BAR)
        px = self.shot(path).load()
        return any(px[x, y][0] > 170 and px[x, y][1] > 120 and px[x, y][2] < 80 for x in range(x0, x1) for y in range(y0, y1))


def config(home, name):
    return os.path.join(home, "config", "ALDOR", "Plektra", name)


def prepare(home, service, song):
    prefs = config(home, "Preferences.xml")
    tree = etree.parse(prefs)
    root = tree.getroot()
    for tag in ("PlektraNet", "UserInfo"):
        for e in root.findall(tag):
            root.remove(e)
    etree.SubElement(etree.SubElement(root, "PlektraNet"), "Settings", Endpoint="https://localhost:%d" % service.port,
                     CAFile=service.ca)
    etree.SubElement(etree.SubElement(root, "UserInfo"), "Settings", UserName=USER,
                     Password=hashlib.sha1(PASSWORD.encode()).hexdigest())
    tree.write(prefs, xml_declaration=True, encoding="UTF-8")
    libraries = config(home, "Libraries.xml")
    tree = etree.parse(libraries)
    all_music = tree.getroot().find(".//Library[@ID='%s']" % ALL_MUSIC)
    etree.SubElement(all_music, "Item", Type="Music", ID=SONG_ID, OriginalID=SONG_ID, Name="Test Song", Artist="Tester",
                     Path=song, Time="120.000", Order="0")
    tree.write(libraries, xml_declaration=True, encoding="UTF-8")


def red_text_width(img, box):
    """How many columns of a box hold the program name's red."""
    px = img.load()
    cols = 0
    for x in range(box[0], box[2]):
        if any(px[x, y][0] > 180 and px[x, y][1] < 90 and px[x, y][2] < 90 for y in range(box[1], box[3])):
            cols += 1
    return cols


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    work = tempfile.mkdtemp(prefix="online_run_")
    home = os.path.join(work, "home")
    os.makedirs(home)
    served = os.path.join(work, "service")
    os.makedirs(served)
    song = os.path.join(work, "song.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", song, "synth", "120", "sine", "440"], check=True)
    service = Service(served)
    display = Display()
    try:
        if not check(service.port > 0, "the stand-in service did not start"):
            return
        first = Program(app, home, display.name)
        check(first.window != "", "the program opened no window")
        check(first.quit() == 0, "the first run did not end cleanly")
        prepare(home, service, song)

        program = Program(app, home, display.name)
        if not check(program.window != "", "the second run opened no window"):
            return
        logins = service.wait_for("/user/index.aspx")
        check(any((r.get("wsse") or {}).get("valid") for r in logins), "no valid login check at start: %s" % logins)
        # Row 1 is the user's own INITIAL PROGRAM (local hits first); row 2 the service's "Program 1".
        name_box = (300, 195, 700, 245)
        before = program.settled_shot(os.path.join(artefacts, "online_start.png"), name_box)

        # On a loaded machine the first input can come before the window takes any: tried again.
        top_hits = None
        for _ in range(3):
            top_hits = program.select_tree_row(TREE_TOP_HIT, os.path.join(artefacts, "online_top_hits.png"))
            if service.wait_for("/search/tophit/index.aspx", seconds=10):
                break
        check(len(service.wait_for("/search/tophit/index.aspx")) >= 1, "no top hits request for the online library")
        check(top_hits is not None, "the online library listed no top hits")

        # The search field types in a window of its own, which a slow program maps a while after
        # the click: keys typed before it has the focus go to the main window.
        fields = program.windows()
        program.click_placed(SEARCH)
        field = program.new_window(fields)
        check(program.type("Program", window=field), "the search field opened no window of its own to type in")
        program.keys("Return", window=field)
        searches = service.wait_for("/search/index.aspx")
        check(any(r["query"].get("q") == ["Program"] for r in searches), "the typed search did not reach the service: %s"
              % [r.get("rawQuery") for r in searches])
        # The results in place of the top hits: the user's own program first.
        found = rp.row_listed(program, program.player_top() - program.origin[1], os.path.join(artefacts, "online_search.png"),
                              before=top_hits or before)
        check(found is not None, "the search listed no result in place of the top hits")

        width_before = red_text_width(before, name_box)
        program.click_placed(ROW2, times=2)

        def picked_name_shown():
            shot = program.shot(os.path.join(artefacts, "online_picked.png"))
            return red_text_width(shot, name_box) != width_before

        check(wait_until(picked_name_shown, step=0.5),
              "the picked program's name did not replace the shown one")

        program.click_placed(DOWNLOAD_ROW2)
        favourites = service.wait_for("/search/favorite/index.aspx")
        check(any(r["query"].get("id") == [PICKED_ID] for r in favourites), "no favourite request with the program's ID: %s"
              % [r.get("rawQuery") for r in favourites])
        completed = program.new_window(set(), "^Program 1$")
        check(completed != "", "no \"completed\" box titled with the program")
        program.shot(os.path.join(artefacts, "online_downloaded.png"))
        program.keys("Return", window=completed)
        check(wait_until(lambda: completed not in program.windows()), "Return left the \"completed\" box open")

        listed = program.select_tree_row(TREE_ALL_MUSIC, os.path.join(artefacts, "online_all_music.png"))
        check(listed is not None, "All Music listed no song")
        program.click_placed(ROW1, times=2)
        shown = rp.display_text_box(program, program.player_top() - program.origin[1])
        check(listed is None or program.wait_for_change(listed, shown, os.path.join(artefacts, "online_song.png")) is not None,
              "the display did not show the double-clicked song")
        check(program.select_tree_row(TREE_ALL_GUITAR, os.path.join(artefacts, "online_all_guitar.png")) is not None,
              "All Guitar Programs listed no program")
        menus = program.windows()
        program.click_placed(ROW1, button=3)
        menu = program.new_window(menus)
        check(menu != "", "a right click on the program opened no menu")
        program.shot(os.path.join(artefacts, "online_item_menu.png"))
        # Get Info, (Show in File Manager, off for a program), Delete, Set to Song.
        program.keys("Down", "Down", "Down", "Return", window=menu or None)
        check(wait_until(lambda: program.marked(os.path.join(artefacts, "online_set_to_song.png"))),
              "Set to Song put no marker on the display's marker bar")
        check(program.quit() == 0, "the second run did not end cleanly")

        library = etree.parse(config(home, "Libraries.xml"))
        effects = library.getroot().find(".//Library[@ID='%s']" % ALL_EFFECTS)
        downloaded = [e for e in effects.findall("Item") if e.get("ID") == PICKED_ID]
        check(len(downloaded) == 1 and downloaded[0].get("Place") == "Local", "All Effect Programs lacks the download")
        downloads = library.getroot().find(".//Library[@ID='%s']" % MY_DOWNLOADS)
        check([e.get("OriginalID") for e in downloads.findall("Item")] == [PICKED_ID], "My Downloads does not reference the download")
        check(len(library.getroot().findall(".//Library[@ID='%s']/Item" % TOP_HIT)) == 0, "the saved library holds online results")
        first_program = effects.findall("Item")[0].get("ID")
        song_item = library.getroot().find(".//Item[@ID='%s']" % SONG_ID)
        markers = [d.attrib for d in song_item.iter("Data")] if song_item is not None else []
        check(any(first_program in d.values() for d in markers), "no marker of %s in the song: %s" % (first_program, markers))
        prefs = open(config(home, "Preferences.xml")).read()
        check(hashlib.sha1(PASSWORD.encode()).hexdigest() not in prefs, "the preferences hold the digest in the clear")
    finally:
        display.close()
        service.close()
        # Once the device daemon serving in the settings folder has written its own and ended.
        remove_home(work)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    for p in PROBLEMS:
        print("PROBLEM:", p)
    sys.exit(1 if PROBLEMS else 0)
