#!/usr/bin/python3
"""A take armed with a song stops at the song's end and is filed, in the running program.

Usage: auto_rec_stop.py <Plektra> <artefact folder>

A first run writes the settings, where the recording format is then set to WAVE and Recording >
AutoRecStop on. A 3 s song made by sox is added to All Music and named as the song to load at
start. The next run arms a take with the song (R) and plays (Space); without another key the take
must end when the song does and be filed as "My Recording 1.wav", as long as the song (Python's wave
module reads both), with the song's tone in it; no raw take is left, and the program goes on.
"""
import os
import subprocess
import sys

import numpy
from lxml import etree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
import takes  # noqa: E402

P = rp.Problems()
ALL_MUSIC = "3f0a9d5e7c2b4e61a8d4b0c7e915f2a3"
SONG_ID = "5eed000000000000000000000000a5e0"
SECONDS = 3.0


def add_song_and_autoload(home, path):
    library = os.path.join(os.path.dirname(rp.preferences_file(home)), "Libraries.xml")
    tree = etree.parse(library)
    all_music = tree.getroot().find(".//Library[@ID='%s']" % ALL_MUSIC)
    item = etree.SubElement(all_music, "Item", Type="Music", ID=SONG_ID, OriginalID=SONG_ID, Name="Three Seconds",
                            Artist="Test Tone", Time="%.3f" % SECONDS, Path=path, Order="0", DateAdded="2026/01/01 00:00:00")
    item.tail = "\n"
    tree.write(library, xml_declaration=True, encoding="UTF-8")
    prefs = etree.parse(rp.preferences_file(home))
    autoload = prefs.getroot().find("Autoload")
    autoload.set("CanMusicLoad", "1")
    autoload.set("SongID", SONG_ID)
    autoload.set("SongSourceListID", ALL_MUSIC)
    prefs.write(rp.preferences_file(home), xml_declaration=True, encoding="UTF-8")


def frequency(samples):
    left = samples[0::2].astype(numpy.float64)
    spectrum = numpy.abs(numpy.fft.rfft(left * numpy.hanning(len(left))))
    return float(numpy.fft.rfftfreq(len(left), 1.0 / takes.RATE)[numpy.argmax(spectrum)])


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("auto_rec_stop_") as (home, display):
        song = os.path.join(home, "three_seconds.wav")
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", song, "synth", str(SECONDS), "sine", "440",
                        "vol", "-12dB"], check=True)
        if not takes.first_run_in_wave(app, home, display, P, AutoRecStop="1"):
            return
        add_song_and_autoload(home, song)

        program = rp.Program(app, home, display.name)
        if not P.check(program.window != "", "the program opened no window"):
            return
        program.keys("r")
        program.keys("space")
        rp.wait_until(lambda: takes.recordings(home) and not takes.raw_takes(home))
        program.shot(os.path.join(artefacts, "auto_rec_stop_filed.png"))
        P.check(program.alive(), "the program ended at the song's end")
        P.check(program.quit() == 0, "the program did not end cleanly")

        filed = takes.recordings(home)
        if P.check([os.path.basename(f) for f in filed] == ["My Recording 1.wav"], "filed at the song's end: %s" % filed):
            samples = takes.wav_samples(filed[0])
            if P.check(samples is not None and len(samples) > 0, "%s is no 44.1 kHz 16-bit stereo WAV" % filed[0]):
                seconds = len(samples) / 2 / takes.RATE
                print("the song lasts %.3f s, the take filed at its end %.3f s" % (SECONDS, seconds))
                P.check(abs(seconds - SECONDS) <= 0.25, "the take lasts %.3f s, the song %.3f s" % (seconds, SECONDS))
                P.check(abs(frequency(samples) - 440.0) < 5.0, "the take does not hold the song's 440 Hz (%.1f Hz)" % frequency(samples))
        takes.expect_filed_as_first_recording(home, P)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
