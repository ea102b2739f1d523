#!/usr/bin/python3
"""A start killed while it files a recovered take: the next start files it, once, with every frame,
and the half-made copy goes, in the running program.

Usage: recovered_take_killed_while_filed.py <Plektra> <artefact folder> [converting | named | noted]
       (plekdrvd is the one beside Plektra)

plekdrvd serves the program's socket with the virtual interface, a 220 Hz tone on its guitar input.
A first run writes the settings (recording format WAVE). The running program records without a song
(Ctrl+R, then Space) and is killed with SIGKILL once its raw take holds three seconds. The next start
runs under strace, which holds each write to the copy it converts the take into ("My Recording 1"
under its temporary name) for a while, so that the copy is seen half-made: once the raw take was
renamed as recovered and the half-made copy holds some of it, that start is killed with SIGKILL.
The start after must file the take as "My Recording 1.wav" (soxi counts the raw take's frames in it,
Python's wave module reads its samples), list it in the library file's My Recordings, leave neither
the raw take nor the half-made copy, and say both in its start log; a further run files nothing more.

"named": the start under strace is killed later, once the copy has taken its name, "My Recording
1.wav", and while strace holds the removal of the recovered raw take. The start after must not file
the take a second time: one recording, "My Recording 1.wav", with the take's frames, listed once, and
neither the raw take nor the filing's note left.

"noted": killed later still, while strace holds the removal of the filing's note, once the raw take
has gone: the start after lists the recording once and removes the note, and says so in its log.
"""
import glob
import os
import signal
import subprocess
import sys

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import running_plektra as rp  # noqa: E402
import takes  # noqa: E402

P = rp.Problems()

# How long strace holds each write to the half-made copy: a take of three seconds then takes some
# seconds to convert, and the kill lands while it does.
WRITE_DELAY_US = 100000
# How long it holds the removal of the raw take once its copy is filed: the kill lands in it.
REMOVAL_DELAY_US = 60000000


def start_slowed(app, home, display, path, output, calls="write,writev,pwrite64,pwritev",
                 delay="delay_exit=%d" % WRITE_DELAY_US):
    """A start of the program under strace, which delays the `calls` on `path` (every write to the
    half-made copy by default); (strace, the program's process id once strace has started it, or None)."""
    env = dict(os.environ, DISPLAY=display.name, PLEKTRA_HOME=home, PLEKTRA_DEVICE_SOCKET=os.path.join(home, "plekdrv.sock"),
               GSETTINGS_BACKEND="memory")
    env.pop("XDG_CURRENT_DESKTOP", None)
    tracer = subprocess.Popen(["strace", "-f", "-qq", "--seccomp-bpf", "-o", "/dev/null", "-e", "trace=" + calls,
                               "-P", path, "--inject=%s:%s" % (calls, delay), app],
                              env=env, stdout=output, stderr=output)

    program = os.path.realpath(app)

    def child():
        # Before it starts the program, strace forks short-lived children of its own to try what
        # the kernel offers: the program is the child that runs it.
        try:
            with open("/proc/%d/task/%d/children" % (tracer.pid, tracer.pid)) as f:
                pids = [int(p) for p in f.read().split()]
        except OSError:
            return None
        for pid in pids:
            try:
                if os.readlink("/proc/%d/exe" % pid) == program:
                    return pid
            except OSError:
                pass
        return None

    if tracer.poll() is not None:
        return tracer, None
    found = rp.wait_until(lambda: child() or tracer.poll() is not None)
    # True, not a process id, when strace ended before it had started the program.
    return tracer, found if type(found) is int else None


def ended(pid):
    """Whether the process has ended: gone, or a zombie not yet reaped."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except OSError:
        return True


def end_slowed(tracer, pid):
    """SIGKILL to the program; strace ends with it, or is ended when it lingers over a delayed write."""
    if isinstance(pid, int):
        os.kill(pid, signal.SIGKILL)
    try:
        tracer.wait(timeout=10 * rp.wait_scale())
    except subprocess.TimeoutExpired:
        tracer.kill()
        tracer.wait()
    if isinstance(pid, int):
        rp.wait_until(lambda: ended(pid))


def recovered_name(raw):
    """The name a start files the raw take `raw` from: "<its stem, without the recorder's partial
    mark> recovered.pcm" beside it."""
    stem = os.path.basename(raw)[:-len(".pcm")]
    if stem.endswith(".part"):
        stem = stem[:-len(".part")]
    return os.path.join(os.path.dirname(raw), stem + " recovered.pcm")


def answer_the_alert(program):
    """Return in the program's alert, when one is up. A kill after the recording was listed and
    before the library file took it leaves the list in the auto-save copy, and the start after loads
    it from there and says so in an alert, which holds a quit."""
    alert = rp.alert_window(program)
    if alert is not None:
        program.press("Return", window=alert)
        rp.wait_until(lambda: alert not in program.windows(), 10)


def checks(app, artefacts, home, display, mode):
    art = lambda name: os.path.join(artefacts, name)  # noqa: E731
    server, program, raw = takes.start_take(app, artefacts, home, display, P, "killed_while_filed")
    if server is None:
        return
    try:
        if raw is None:
            return
        os.kill(program.process.pid, signal.SIGKILL)
        program.process.wait(timeout=30)
        with open(raw, "rb") as f:
            recorded = takes.raw_samples(f.read())
        frames = len(recorded) // 2
        print("killed while recording, %d frames in the raw take %s" % (frames, os.path.basename(raw)))

        folder = takes.help_folder(app, home, "the recordings (My Recordings): ")
        if not P.check(folder is not None, "the --help names no recordings folder"):
            return
        half_made = os.path.join(folder, ".My Recording 1.wav.converting")
        first_copy = os.path.join(folder, "My Recording 1.wav")
        recovered = recovered_name(raw)
        with open(art("slowed_start.log"), "w") as output:
            if mode in ("named", "noted"):
                held = recovered if mode == "named" else recovered + ".filing"
                tracer, pid = start_slowed(app, home, display, held, output, "unlink,unlinkat",
                                           "delay_enter=%d" % REMOVAL_DELAY_US)
            else:
                tracer, pid = start_slowed(app, home, display, half_made, output)

            def filing():
                renamed = [t for t in takes.raw_takes(home) if t.endswith(" recovered.pcm")]
                if mode == "named":
                    return renamed == [recovered] and os.path.exists(first_copy)
                if mode == "noted":
                    return takes.raw_takes(home) == [] and os.path.exists(first_copy)
                return bool(renamed) and os.path.exists(half_made) and os.path.getsize(half_made) > 65536
            if isinstance(pid, int):
                rp.wait_until(lambda: filing() or tracer.poll() is not None)
            end_slowed(tracer, pid)
        if not P.check(isinstance(pid, int), "strace did not start the program"):
            return
        # What the kill left, once the program is gone.
        left_raw, left_half, left_filed = takes.raw_takes(home), os.path.exists(half_made), takes.recordings(home)
        print("the start was killed while it filed: raw takes %s, half-made copy %s (%d bytes), filed %s"
              % ([os.path.basename(t) for t in left_raw], left_half, os.path.getsize(half_made) if left_half else 0,
                 [os.path.basename(f) for f in left_filed]))
        if mode == "noted":
            if not P.check(not left_half and left_filed == [first_copy] and left_raw == [] and os.path.exists(recovered + ".filing"),
                           "the start was not killed once the raw take had gone: raw %s, half-made %s, filed %s"
                           % (left_raw, left_half, left_filed)):
                return
        elif mode == "named":
            if not P.check(not left_half and left_filed == [first_copy] and left_raw == [recovered],
                           "the start was not killed once the copy had its name: raw %s, half-made %s, filed %s"
                           % (left_raw, left_half, left_filed)):
                return
        elif not P.check(left_half and left_filed == [] and len(left_raw) == 1 and left_raw[0].endswith(" recovered.pcm"),
                         "the start was not killed while it filed the take: raw %s, half-made %s, filed %s"
                         % (left_raw, left_half, left_filed)):
            return

        again = rp.Program(app, home, display.name, args=())
        if not P.check(again.window != "", "the start after the kill opened no window"):
            return
        rp.wait_until(lambda: takes.recordings(home) and not takes.raw_takes(home) and not os.path.exists(half_made))
        again.shot(art("killed_while_filed_started.png"))
        P.check(again.quit(first=lambda: answer_the_alert(again)) == 0, "the start after the kill did not end cleanly")

        filed = takes.recordings(home)
        if P.check([os.path.basename(f) for f in filed] == ["My Recording 1.wav"], "filed recordings: %s" % filed):
            out = subprocess.run(["soxi", "-s", filed[0]], stdout=subprocess.PIPE, text=True)
            P.check(out.returncode == 0 and out.stdout.strip() == str(frames),
                    "soxi counts %r frames in the filed take, the raw take holds %d" % (out.stdout.strip(), frames))
            samples = takes.wav_samples(filed[0])
            if P.check(samples is not None, "%s is no 44.1 kHz 16-bit stereo WAV" % filed[0]):
                P.check(numpy.array_equal(samples, recorded), "the filed take's samples are not the raw take's")
                P.check(numpy.abs(recorded.astype(numpy.int32)).max() > 1000, "the take holds no sound of the guitar")
        takes.expect_filed_as_first_recording(home, P)
        P.check(takes.listed(home).count("My Recording 1") == 1, "My Recordings lists %s" % takes.listed(home))
        P.check(glob.glob(os.path.join(folder, ".*")) == [], "left in My Recordings: %s" % glob.glob(os.path.join(folder, ".*")))
        notes = glob.glob(os.path.join(home, "**", "*.filing"), recursive=True)
        P.check(notes == [], "filing notes left: %s" % notes)
        log = rp.startup_log(home)
        if mode == "converting":
            P.check("Removed the half-made copy" in log and ".My Recording 1.wav.converting" in log,
                    "the start log does not tell of the half-made copy that went")
        if mode == "noted":
            P.check("Finished the interrupted filing of My Recording 1.wav" in log,
                    "the start log does not tell of the filing it finished")
        else:
            P.check("Recovered take" in log and "Recording filed: " in log, "the start log does not tell of the recovered take")

        takes.expect_a_further_run_files_nothing(app, home, display, P, "next")
    finally:
        server.stop()


def main(app, artefacts, mode):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("killed_while_filed_") as (home, display):
        # The session removes the home once the daemon serving in it has ended.
        checks(app, artefacts, home, display, mode)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else "converting")
    sys.exit(P.finish())
