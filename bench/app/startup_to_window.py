#!/usr/bin/python3
"""Start of Plektra to its main window drawn, over ten starts (median), on an X server of its own:
once with an empty settings folder each time, once for each library size asked (10,000 and 50,000
songs by default); and the resident memory of the idle program with an empty library.

Usage: bench/app/startup_to_window.py [Plektra ...] [--runs N] [--songs N [N ...]] [--idle SECONDS] [--one-file]
       (Plektra defaults to build/default/app/Plektra)

Several programs (a build before a change and after it) start by turns, each start of one followed by
one of the next, so that they meet the same load; each gets its own figures. With --one-file every
song of a library names the same WAV file (for libraries too large to give each song its own).

A start is timed from just before the program is spawned to the first screenshot in which its main
window (the visible window named "Plektra" of that process, as wide as the main pane) shows the main
pane drawn: many colours in the window, not the flat fill of a window still empty. Each start then ends
with SIGTERM. The library is made by one start and quit (which writes Libraries.xml), then filled with
distinct short WAV files in All Music, and copied afresh for every timed start, so each one reads the
same files. A benchmark: it reports, it never fails on time.

Resident memory is VmRSS of the program's own process (not the device daemon it starts), read after
the empty-settings starts have shown their window and then waited `--idle` seconds untouched; its
median over the starts, with the largest mappings by resident size of the last start (smaps).
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import wave

from PIL import ImageGrab

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from x_session import Display, Program, geometry, remove_home, windows  # noqa: E402

ALL_MUSIC = "3f0a9d5e7c2b4e61a8d4b0c7e915f2a3"


def env_for(home, display):
    return dict(os.environ, DISPLAY=display, PLEKTRA_HOME=home, PLEKTRA_DEVICE_SOCKET=os.path.join(home, "plekdrv.sock"))


def main_window(env, pid):
    for window in sorted(windows(env, pid, "^Plektra$"), key=int):
        box = geometry(env, window)
        if box is not None and box[2] >= 900:
            return box
    return None


def drawn(display, box):
    x, y, w, h = box
    shot = ImageGrab.grab(bbox=(x, y, x + w, y + h), xdisplay=display).convert("RGB").reduce(8)
    colours = shot.getcolors(maxcolors=100000)
    return colours is None or len(colours) > 64


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return None


def largest_mappings(pid, count=8):
    """(resident KiB, what) of the largest mappings by resident size; anonymous ones are summed."""
    sizes = {}
    name = None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            fields = line.split()
            if not fields[0].endswith(":"):
                name = fields[5] if len(fields) > 5 else "[anonymous]"
            elif fields[0] == "Rss:":
                sizes[name] = sizes.get(name, 0) + int(fields[1])
    return sorted(((kib, what) for what, kib in sizes.items()), reverse=True)[:count]


def one_start(app, home, display, idle=None, memory=None):
    """Seconds from the spawn to the main window drawn, or None when it never was. With `idle`, the
    program then stays untouched that long and its resident size goes into `memory`."""
    env = env_for(home, display)
    start = time.monotonic()
    process = subprocess.Popen([app, "--sound=null"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seen = None
    deadline = start + 120
    while time.monotonic() < deadline and process.poll() is None:
        box = main_window(env, process.pid)
        if box is not None and drawn(display, box):
            seen = time.monotonic() - start
            break
        time.sleep(0.01)
    if seen is not None and idle is not None and process.poll() is None:
        time.sleep(idle)  # the idle span is what is measured, not a wait for a condition
        if process.poll() is None:
            memory.append((resident_kib(process.pid), largest_mappings(process.pid)))
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    return seen


def short_wav(path):
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(44100)
        w.writeframes(b"\0\0\0\0" * 441)


def library_home(app, display, songs, folder, one_file=False):
    """A settings folder whose library holds `songs` songs in All Music."""
    home = os.path.join(folder, "library_home")
    os.makedirs(home)
    first = Program(app, home, display)
    first.quit()
    library = os.path.join(home, "config", "ALDOR", "Plektra", "Libraries.xml")
    from lxml import etree
    tree = etree.parse(library)
    all_music = tree.getroot().find(".//Library[@ID='%s']" % ALL_MUSIC)
    music = os.path.join(folder, "music")
    os.makedirs(music)
    for n in range(songs):
        path = os.path.join(music, "song%05d.wav" % (0 if one_file else n))
        if n == 0 or not one_file:
            short_wav(path)
        song_id = "5eed%028x" % n
        item = etree.SubElement(all_music, "Item", Type="Music", ID=song_id, OriginalID=song_id, Name="Song %d" % n,
                                Artist="Artist %d" % (n % 97), Album="Album %d" % (n % 500), Time="0.010", Path=path,
                                Order=str(n), DateAdded="2026/01/01 00:00:00")
        item.tail = "\n"
    tree.write(library, xml_declaration=True, encoding="UTF-8")
    return home


def report(name, times):
    got = [t for t in times if t is not None]
    if not got:
        print("%-28s no start reached a drawn window" % name)
        return
    print("%-28s median %.2f s  min %.2f  max %.2f  (%d of %d starts)" % (name, statistics.median(got), min(got), max(got),
                                                                        len(got), len(times)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("app", nargs="*", default=[os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build",
                                                                "default", "app", "Plektra")])
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--songs", type=int, nargs="+", default=[10000, 50000])
    parser.add_argument("--idle", type=float, default=5.0, help="seconds idle before resident memory is read")
    parser.add_argument("--one-file", action="store_true", help="every song of a library names the same WAV file")
    args = parser.parse_args()
    apps = [os.path.abspath(a) for a in args.app]
    display = Display()
    folder = tempfile.mkdtemp(prefix="startup_bench_")
    try:
        empty, memory = {a: [] for a in apps}, {a: [] for a in apps}
        for _ in range(args.runs):
            for app in apps:
                home = tempfile.mkdtemp(dir=folder)
                empty[app].append(one_start(app, home, display.name, args.idle, memory[app]))
                shutil.rmtree(home, ignore_errors=True)
        for app in apps:
            title = "" if len(apps) == 1 else " (%s)" % app
            report("empty settings folder" + title, empty[app])
            if memory[app]:
                m = memory[app]
                print("%-28s median %.1f MB  min %.1f  max %.1f  (after %.0f s idle)" % (
                    "resident memory, idle" + title, statistics.median(x[0] for x in m) / 1024, min(x[0] for x in m) / 1024,
                    max(x[0] for x in m) / 1024, args.idle))
                for kib, what in m[-1][1]:
                    print("    %8.1f MB  %s" % (kib / 1024, what))

        for songs in args.songs:
            songs_folder = os.path.join(folder, "songs%d" % songs)
            os.makedirs(songs_folder)
            prepared = library_home(apps[0], display.name, songs, songs_folder, args.one_file)
            with_library = {a: [] for a in apps}
            for _ in range(args.runs):
                for app in apps:
                    home = tempfile.mkdtemp(dir=folder)
                    shutil.rmtree(home)
                    shutil.copytree(prepared, home, ignore=shutil.ignore_patterns("*.sock", "*.lock"))
                    with_library[app].append(one_start(app, home, display.name))
                    shutil.rmtree(home, ignore_errors=True)
            for app in apps:
                report("%d-song library%s" % (songs, "" if len(apps) == 1 else " (%s)" % app), with_library[app])
            shutil.rmtree(songs_folder, ignore_errors=True)
    finally:
        display.close()
        # Once the device daemons serving below it have ended: they write the machine settings there.
        remove_home(folder)


if __name__ == "__main__":
    main()
