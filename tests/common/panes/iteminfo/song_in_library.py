"""The start the Item Information checks share: a first run from an empty settings folder that only
quits, then a second run in English that adds a 3 s song made by sox through File > Add to Library.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402

ENGLISH = {"LANGUAGE": "en", "LC_ALL": "C.UTF-8"}


def second_run_with_song(app, home, display, artefacts, problems):
    """(the second run, the song's path) once the song is in the library; the run is None when it did
    not start or could not add the song (the problem is noted, the run ended)."""
    song = os.path.join(home, "etude.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", song, "synth", "3", "sine", "440", "vol", "-12dB"],
                   check=True)
    rp.first_run(app, home, display, problems, ENGLISH)
    program = rp.Program(app, home, display.name, ENGLISH)
    if not problems.check(program.started and program.window, "the second run did not start"):
        return None, song
    program.settled_shot(os.path.join(artefacts, "start.png"), program.box())
    if not rp.add_to_library(program, song, problems):
        program.quit()
        return None, song
    return program, song
