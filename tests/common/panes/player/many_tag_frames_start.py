#!/usr/bin/python3
"""A song whose tag holds 200,000 frames does not hold up the start, in the running program.

Usage: many_tag_frames_start.py <Plektra> <artefact folder>

ffmpeg makes two seconds of MP3 without a tag; an ID3v2.3 tag of 200,000 TXXX frames (3.9 MB) is
written in front of it here. A first run writes the settings and the library; the song is added to
All Music and named as the song to load at start (Autoload SongID). The second run must reach its
main window (the splash screen gone: the start log holds its end marker) while the song loads, the
song must still be the one the autoload names after Ctrl+Q, and a third run must start as well.
Before, opening the song spent minutes in the tag reader on the message thread, under the splash.
"""
import os
import struct
import subprocess
import sys
import time

from lxml import etree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
ALL_MUSIC = "3f0a9d5e7c2b4e61a8d4b0c7e915f2a3"
SONG_ID = "5eed0000000000000000000000000066"
SPLASH_REMOVED = "5DAE696E-40DF-4038-85E2-6C237B7DF5CB"


def song_with_many_frames(path, frames):
    plain = path + ".plain.mp3"
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-ac", "2",
                    "-c:a", "libmp3lame", "-write_id3v2", "0", "-write_xing", "0", plain], check=True)
    body = bytearray()
    for i in range(frames):
        content = b"\x00" + ("k%d" % i).encode() + b"\x00v"
        body += b"TXXX" + struct.pack(">I", len(content)) + b"\x00\x00" + content
    size = len(body)
    header = b"ID3\x03\x00\x00" + bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    with open(path, "wb") as out, open(plain, "rb") as audio:
        out.write(header + bytes(body) + audio.read())
    os.remove(plain)
    return 10 + size


def add_song_and_autoload(library, preferences, path):
    tree = etree.parse(library)
    all_music = tree.getroot().find(".//Library[@ID='%s']" % ALL_MUSIC)
    item = etree.SubElement(all_music, "Item", Type="Music", ID=SONG_ID, OriginalID=SONG_ID, Name="Many Frames",
                            Artist="Test Tone", Time="2.000", Path=path, Order="0", DateAdded="2026/01/01 00:00:00")
    item.tail = "\n"
    tree.write(library, xml_declaration=True, encoding="UTF-8")
    prefs = etree.parse(preferences)
    autoload = prefs.getroot().find("Autoload")
    autoload.set("CanMusicLoad", "1")
    autoload.set("SongID", SONG_ID)
    autoload.set("SongSourceListID", ALL_MUSIC)
    prefs.write(preferences, xml_declaration=True, encoding="UTF-8")


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("many_frames_") as (home, display):
        song = os.path.join(home, "many_frames.mp3")
        tag = song_with_many_frames(song, 200000)
        P.check(tag > 3800000, "the tag is only %d bytes" % tag)

        rp.first_run(app, home, display, P)
        preferences = rp.preferences_file(home)
        library = os.path.join(os.path.dirname(preferences), "Libraries.xml")
        if not P.check(os.path.exists(library), "the first run wrote no library"):
            return
        add_song_and_autoload(library, preferences, song)
        log = os.path.join(os.path.dirname(preferences), "Startup.log")
        if os.path.exists(log):
            os.remove(log)

        started = time.monotonic()
        program = rp.Program(app, home, display.name)
        waited = time.monotonic() - started
        if not P.check(program.window != "", "no main window after %.0f s: the song held the start" % waited):
            program.process.kill()
            return
        # The start log's end comes just after the main window; a busy machine may need a moment.
        P.check(rp.wait_until(lambda: os.path.exists(log) and SPLASH_REMOVED in open(log, errors="ignore").read(), step=0.5),
                "the start log never reached the splash screen's end")
        program.shot(os.path.join(artefacts, "many_frames_started.png"))
        print("main window after %.1f s" % waited)
        P.check(program.alive(), "the program ended after its start")
        P.check(program.quit() == 0, "the program did not end cleanly")
        P.check(rp.preference(home, "//Autoload/@SongID") == SONG_ID,
                "the autoload names song %r, not the one loaded" % rp.preference(home, "//Autoload/@SongID"))

        again = rp.Program(app, home, display.name)
        P.check(again.window != "", "the third run opened no main window")
        P.check(again.quit() == 0, "the third run did not end cleanly")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
