#!/usr/bin/python3
"""A take left by a run that was killed while recording is filed at the next start, in the running program.

Usage: recovered_take_start.py <Plektra> <artefact folder>

Three seconds of 16-bit stereo made by sox lie in the cache below PLEKTRA_HOME as
"Take <date>.part.pcm", as a killed run leaves them. The next run must file them as "My Recording 1"
in My Recordings (in the recording format's file, whose length ffprobe reads), list it in the library
file's My Recordings, say so in its start log and leave the cache empty; a second run files nothing
more.
"""
import glob
import os
import subprocess
import sys
import time

from lxml import etree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
MY_RECORDINGS = "a46c1e08d39b4f2c9e7a5b3d60f81c24"


def recordings(home):
    return sorted(glob.glob(os.path.join(home, "**", "My Recordings", "My Recording *"), recursive=True))


def listed(home):
    library = glob.glob(os.path.join(home, "**", "Libraries.xml"), recursive=True)
    if not library:
        return []
    root = etree.parse(library[0]).getroot()
    node = root.find(".//Library[@ID='%s']" % MY_RECORDINGS)
    if node is None:
        return []
    # The list holds references: the name is the master's, in All Music.
    names = []
    for entry in node.iter("Item"):
        master = root.find(".//Item[@ID='%s']" % entry.get("OriginalID"))
        names.append((master if master is not None else entry).get("Name"))
    return names


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("recovered_take_") as (home, display):
        cache = os.path.join(home, "cache", "Plektra", "Recordings")
        os.makedirs(cache)
        take = os.path.join(cache, "Take 20261219-050000.part.pcm")
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed", "-t", "raw", take, "synth", "3",
                        "sine", "440", "vol", "-12dB"], check=True)

        program = rp.Program(app, home, display.name)
        if not P.check(program.window != "", "the program opened no window"):
            return
        for _ in range(60):
            if recordings(home) and not os.listdir(cache):
                break
            time.sleep(0.5)
        program.shot(os.path.join(artefacts, "recovered_take_started.png"))
        P.check(program.quit() == 0, "the program did not end cleanly")

        filed = recordings(home)
        if P.check(len(filed) == 1, "filed recordings: %s" % filed):
            P.check(os.path.basename(filed[0]).startswith("My Recording 1."), "the take was filed as %s" % filed[0])
            seconds = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", filed[0]],
                                     stdout=subprocess.PIPE, text=True).stdout.strip()
            P.check(seconds and abs(float(seconds) - 3.0) < 0.2, "the recovered take lasts %s s, not 3" % seconds)
        P.check(os.listdir(cache) == [], "the cache still holds %s" % os.listdir(cache))
        P.check("My Recording 1" in listed(home), "My Recordings lists %s" % listed(home))
        log = glob.glob(os.path.join(home, "**", "Startup.log"), recursive=True)
        P.check(log and "Recovered take" in open(log[0], errors="ignore").read(), "the start log does not tell of the recovered take")

        again = rp.Program(app, home, display.name)
        P.check(again.window != "", "the second run opened no window")
        time.sleep(2.0)
        P.check(again.quit() == 0, "the second run did not end cleanly")
        P.check(len(recordings(home)) == 1, "the second run filed more: %s" % recordings(home))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
