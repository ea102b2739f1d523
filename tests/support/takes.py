"""Takes in the running program: recorded with the program's own keys, found where the program says
it keeps them, and read back from My Recordings and the library file. Shared by the take checks
(tests/common/panes/player/).
"""
import difflib
import glob
import os
import subprocess
import wave

import numpy
from lxml import etree

import running_plektra as rp
from read_text import window_text

RATE = 44100
MY_RECORDINGS = "a46c1e08d39b4f2c9e7a5b3d60f81c24"


def first_run_in_wave(app, home, display, problems, **settings):
    """A first run (with a daemon of its own) writes the settings; the recording format is then WAVE."""
    rp.first_run(app, home, display, problems, {"PLEKTRA_DEVICE_SOCKET": os.path.join(home, "first.sock")})
    if not problems.check(os.path.exists(rp.preferences_file(home)), "the first run wrote no settings"):
        return False
    choose_wave(home, **settings)
    return True


def choose_wave(home, **settings):
    """Recording > Format set to WAVE (0) in the settings a first run wrote, as the preferences' recording
    page stores it, with any further Recording/Settings values given."""
    path = rp.preferences_file(home)
    tree = etree.parse(path)
    recording = tree.getroot().find("Recording")
    if recording is None:
        recording = etree.SubElement(tree.getroot(), "Recording")
    node = recording.find("Settings")
    if node is None:
        node = etree.SubElement(recording, "Settings")
    node.set("Format", "0")
    for name, value in settings.items():
        node.set(name, value)
    tree.write(path, xml_declaration=True, encoding="UTF-8")


def help_folder(app, home, label):
    """The folder the program names in its --help after `label` ("a take in progress: ")."""
    env = dict(os.environ, PLEKTRA_HOME=home)
    out = subprocess.run([app, "--help"], env=env, stdout=subprocess.PIPE, text=True, check=True).stdout
    for line in out.splitlines():
        line = line.strip()
        if line.startswith(label + "/"):
            return line[len(label):].rstrip("/")
    return None


def take_folder(app, home):
    """The folder the program names in its --help as the one a take in progress lies in."""
    return help_folder(app, home, "a take in progress: ")


def raw_takes(home):
    """Every raw take (".pcm", the recording's temporary format) anywhere below the home."""
    return sorted(glob.glob(os.path.join(home, "**", "*.pcm"), recursive=True))


def recordings(home):
    return sorted(glob.glob(os.path.join(home, "**", "My Recordings", "My Recording *"), recursive=True))


def listed(home):
    """The names the library file's My Recordings lists (its entries refer to masters in All Music)."""
    library = glob.glob(os.path.join(home, "**", "Libraries.xml"), recursive=True)
    if not library:
        return []
    root = etree.parse(library[0]).getroot()
    node = root.find(".//Library[@ID='%s']" % MY_RECORDINGS)
    if node is None:
        return []
    names = []
    for entry in node.iter("Item"):
        master = root.find(".//Item[@ID='%s']" % entry.get("OriginalID"))
        names.append((master if master is not None else entry).get("Name"))
    return names


def expect_filed_as_first_recording(home, problems):
    """No raw take is left and My Recordings lists the take as My Recording 1."""
    problems.check(raw_takes(home) == [], "raw takes left: %s" % raw_takes(home))
    problems.check("My Recording 1" in listed(home), "My Recordings lists %s" % listed(home))


def expect_a_further_run_files_nothing(app, home, display, problems, which):
    """A further run opens its window, ends cleanly and files no take again."""
    program = rp.Program(app, home, display.name, args=())
    problems.check(program.window != "", "the %s run opened no window" % which)
    problems.check(program.quit() == 0, "the %s run did not end cleanly" % which)
    problems.check(len(recordings(home)) == 1, "the %s run filed more: %s" % (which, recordings(home)))


def wav_samples(path):
    """The interleaved 16-bit samples of a WAV file, read by Python's own reader."""
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 2 or w.getframerate() != RATE:
            return None
        return numpy.frombuffer(w.readframes(w.getnframes()), dtype="<i2")


def raw_samples(data):
    """The raw take's bytes as interleaved 16-bit samples, whole frames only."""
    whole = len(data) - len(data) % 4
    return numpy.frombuffer(data[:whole], dtype="<i2")


def tone_file(path, seconds, hz=220.0):
    """A stereo 16-bit sine at -12 dBFS: what the guitar plays into the interface."""
    t = numpy.arange(int(seconds * RATE)) / RATE
    samples = (numpy.sin(2 * numpy.pi * hz * t) * 0.25 * 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(numpy.repeat(samples, 2).tobytes())


def daemon(app, home, artefacts, name, seconds=300):
    """plekdrvd with the virtual interface on the program's socket, the guitar a tone."""
    plekdrvd = os.path.join(os.path.dirname(os.path.abspath(app)), "plekdrvd")
    guitar = os.path.join(home, "guitar.wav")
    tone_file(guitar, seconds)
    return rp.FilePortDaemon(plekdrvd, os.path.join(home, "plekdrv.sock"), guitar, os.path.join(home, name + "_out.wav"),
                             os.path.join(artefacts, name + "_plekdrvd.log"))


def record(program, home, seconds, keys=("ctrl+r", "space")):
    """Arms a take and starts it with the program's keys, then waits until the raw take holds
    `seconds` of sound; the raw take's path, or None when none grew that far."""
    for key in keys:
        program.keys(key)
    wanted = int(seconds * RATE) * 4

    def grown():
        takes = raw_takes(home)
        return takes[0] if len(takes) == 1 and os.path.getsize(takes[0]) >= wanted else None

    return rp.wait_until(grown)


def start_take(app, artefacts, home, display, problems, name, seconds=3.0, keys=("ctrl+r", "space")):
    """The common start of a take check: settings in WAVE, the test's own daemon, the program up and a
    take recorded with `keys` until its raw take holds `seconds`. (daemon, program, raw take); the
    daemon is None when it could not start, the program or the raw take None when that step failed
    (the problem is noted). The caller stops the daemon."""
    if not first_run_in_wave(app, home, display, problems):
        return None, None, None
    server = daemon(app, home, artefacts, name)
    if not problems.check(server.began is not None, "plekdrvd did not serve: %s" % server.said()):
        server.stop()
        return None, None, None
    program = rp.Program(app, home, display.name, args=())
    if not problems.check(program.window != "", "the program opened no window"):
        return server, None, None
    raw = record(program, home, seconds, keys)
    program.shot(os.path.join(artefacts, name + "_recording.png"))
    problems.check(raw is not None, "no raw take grew to %.1f seconds: %s" % (seconds, raw_takes(home)))
    return server, program, raw


def read_alert(program, window, path, says):
    """The text of the alert `window` as tesseract reads it, once two readings in a row agree and
    `says` holds of them (the last reading when that did not come by the deadline)."""
    readings = [None]

    def settled():
        text = window_text(program, window, path)
        agreed = text == readings[0] and says(text)
        readings[0] = text
        return agreed

    rp.wait_until(settled, step=0.5)
    return readings[0] or ""


def reads_as_folder(named, folder):
    """Whether `named` (a path as tesseract read it, in lower case, blanks left out) is `folder`:
    tesseract may misread a letter or two of a path made of random letters (0 as o, / as i), but no
    other folder reads this close and ends as it does."""
    return named.endswith(os.path.basename(folder).lower()) and difflib.SequenceMatcher(None, named, folder.lower()).ratio() >= 0.9
