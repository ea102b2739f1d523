#!/usr/bin/python3
"""A start killed while it files a recovered take: the next start files it, once, with every frame,
and the half-made copy goes, in the running program.

Usage: recovered_take_killed_while_filed.py <Plektra> <artefact folder>   (plekdrvd is the one beside Plektra)

plekdrvd serves the program's socket with the virtual interface, a 220 Hz tone on its guitar input.
A first run writes the settings (recording format WAVE). The running program records without a song
(Ctrl+R, then Space) and is killed with SIGKILL once its raw take holds three seconds. The next start
runs under strace, which holds each write to the copy it converts the take into ("My Recording 1"
under its temporary name) for a while, so that the copy is seen half-made: once the raw take was
renamed as recovered and the half-made copy holds some of it, that start is killed with SIGKILL.
The start after must file the take as "My Recording 1.wav" (soxi counts the raw take's frames in it,
Python's wave module reads its samples), list it in the library file's My Recordings, leave neither
the raw take nor the half-made copy, and say both in its start log; a further run files nothing more.
"""
import glob
import os
import signal
import subprocess
import sys

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import running_plektra as rp  # noqa: E402
import takes  # noqa: E402

P = rp.Problems()

# How long strace holds each write to the half-made copy: a take of three seconds then takes some
# seconds to convert, and the kill lands while it does.
WRITE_DELAY_US = 100000


def start_slowed(app, home, display, half_made, output):
    """A start of the program under strace, which delays every write to `half_made`; (strace, the
    program's process id once strace has started it, or None)."""
    env = dict(os.environ, DISPLAY=display.name, PLEKTRA_HOME=home, PLEKTRA_DEVICE_SOCKET=os.path.join(home, "plekdrv.sock"),
               GSETTINGS_BACKEND="memory")
    env.pop("XDG_CURRENT_DESKTOP", None)
    writes = "write,writev,pwrite64,pwritev"
    tracer = subprocess.Popen(["strace", "-f", "-qq", "--seccomp-bpf", "-o", "/dev/null", "-e", "trace=" + writes,
                               "-P", half_made, "--inject=%s:delay_exit=%d" % (writes, WRITE_DELAY_US), app],
                              env=env, stdout=output, stderr=output)

    def child():
        try:
            with open("/proc/%d/task/%d/children" % (tracer.pid, tracer.pid)) as f:
                pids = f.read().split()
        except OSError:
            return None
        return int(pids[0]) if pids else None

    return tracer, rp.wait_until(lambda: child() or tracer.poll() is not None) if tracer.poll() is None else None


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
        tracer.wait(timeout=10 * rp.running_program_support.wait_scale())
    except subprocess.TimeoutExpired:
        tracer.kill()
        tracer.wait()
    if isinstance(pid, int):
        rp.wait_until(lambda: ended(pid))


def checks(app, artefacts, home, display):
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
        with open(art("slowed_start.log"), "w") as output:
            tracer, pid = start_slowed(app, home, display, half_made, output)

            def filing():
                renamed = [t for t in takes.raw_takes(home) if t.endswith(" recovered.pcm")]
                return bool(renamed) and os.path.exists(half_made) and os.path.getsize(half_made) > 65536
            if isinstance(pid, int):
                rp.wait_until(lambda: filing() or tracer.poll() is not None)
            end_slowed(tracer, pid)
        if not P.check(isinstance(pid, int), "strace did not start the program"):
            return
        # What the kill left, once the program is gone.
        left_raw, left_half, left_filed = takes.raw_takes(home), os.path.exists(half_made), takes.recordings(home)
        print("the start was killed while it filed: raw takes %s, half-made copy %s (%d bytes)"
              % ([os.path.basename(t) for t in left_raw], left_half, os.path.getsize(half_made) if left_half else 0))
        if not P.check(left_half and left_filed == [] and len(left_raw) == 1 and left_raw[0].endswith(" recovered.pcm"),
                       "the start was not killed while it filed the take: raw %s, half-made %s, filed %s"
                       % (left_raw, left_half, left_filed)):
            return

        again = rp.Program(app, home, display.name, args=())
        if not P.check(again.window != "", "the start after the kill opened no window"):
            return
        rp.wait_until(lambda: takes.recordings(home) and not takes.raw_takes(home) and not os.path.exists(half_made))
        again.shot(art("killed_while_filed_started.png"))
        P.check(again.quit() == 0, "the start after the kill did not end cleanly")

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
        P.check(glob.glob(os.path.join(folder, ".*")) == [], "left in My Recordings: %s" % glob.glob(os.path.join(folder, ".*")))
        log = rp.running_program_support.startup_log(home)
        P.check("Removed the half-made copy" in log and ".My Recording 1.wav.converting" in log,
                "the start log does not tell of the half-made copy that went")
        P.check("Recovered take" in log and "Recording filed: " in log, "the start log does not tell of the recovered take")

        takes.expect_a_further_run_files_nothing(app, home, display, P, "next")
    finally:
        server.stop()


def main(app, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    with rp.session("killed_while_filed_") as (home, display):
        # The session removes the home once the daemon serving in it has ended.
        checks(app, artefacts, home, display)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(P.finish())
