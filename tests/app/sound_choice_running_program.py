#!/usr/bin/python3
"""The sound system a user asks for, in the running program, on a JACK dummy server of the test's own.

Usage: sound_choice_running_program.py <Plektra> <artefact folder>   (plekdrvd is the one beside Plektra)

A run with --sound=null quits, and its daemon stays idle for a few seconds; a start right after it
with --sound=jack:SERVER must not play through that null port: the daemon's log (plekdrvd.log in
the data folder) says the idle daemon ended and that the new one serves JACK, whose server lists
the daemon's ports (jack_lsp), and the status beside the socket says jack. Then a daemon started
by hand on the null port (someone else's) serves the socket: a start with --sound=jack:SERVER uses
it as it is, says once on its standard error and once in its start log (Startup.log) which sound
system it uses and how to change it, and shows a notice window saying the same; the daemon goes on
with the null port.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from x_session import Display, Program, WAIT_SECONDS, remove_home, run, wait_until  # noqa: E402

PROBLEMS = []
NOTICE_TITLE = "The device daemon that runs keeps its own sound system."


def check(ok, what):
    if not ok:
        PROBLEMS.append(what)
        print("FAIL: " + what)
    return ok


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def status(socket):
    values = {}
    for line in read(socket + ".sound").splitlines():
        key, _, value = line.partition("=")
        values[key] = value
    return values


def jack_ports(server):
    result = subprocess.run(["jack_lsp", "-s", server], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return result.stdout


def notice_window(program):
    return min(program.windows(NOTICE_TITLE), key=int, default="")


def main(app, artefacts):
    plekdrvd = os.path.join(os.path.dirname(os.path.abspath(app)), "plekdrvd")
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp(prefix="sound_choice_")
    server = "plektra-choice-%d" % os.getpid()
    jack_log = open(os.path.join(artefacts, "jackd.log"), "w")
    jack_args = ["jackd", "-n", server, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256"]
    jackd = subprocess.Popen(jack_args, stdout=jack_log, stderr=jack_log)
    display = Display()
    hand = None
    try:
        # A server that ends as it starts is started again, a poll step after the last one ended,
        # until the deadline; one that finds every slot of JACK's registry held by live servers
        # fails the test at once, in jackd's words: none of them will end for it.
        def server_up():
            nonlocal jackd
            if jackd.poll() is not None:
                if "Too many servers already active" in read(jack_log.name):
                    return "full"
                jackd = subprocess.Popen(jack_args, stdout=jack_log, stderr=jack_log)
                return False
            return os.path.exists("/dev/shm/jack_%s_0_0" % server)
        up = wait_until(server_up, 2 * WAIT_SECONDS, step=0.2)
        if not check(up is True, "the JACK dummy server did not start: %s" % read(jack_log.name)):
            return
        # Its ports come a moment after its socket.
        check(wait_until(lambda: "system:" in jack_ports(server)), "the JACK dummy server showed no ports of its own")
        log = os.path.join(home, "config", "ALDOR", "Plektra", "plekdrvd.log")

        first = Program(app, home, display.name, args=("--sound=null",))
        check(first.window != "", "the --sound=null start opened no window")
        socket = first.env["PLEKTRA_DEVICE_SOCKET"]
        check(wait_until(lambda: status(socket).get("system") == "null"), "the first start's daemon does not say it serves the null port")
        check(first.quit() == 0, "the --sound=null start did not end cleanly")
        check(status(socket).get("system") == "null", "the first start's daemon did not stay for the next start")

        second = Program(app, home, display.name, args=("--sound=jack:" + server,))
        check(second.window != "", "the --sound=jack start opened no window")
        on_jack = wait_until(lambda: status(socket).get("system") == "jack" and "plekdrvd" in jack_ports(server))
        said = read(log)
        shutil.copy(log, os.path.join(artefacts, "plekdrvd_after_jack_start.log"))
        print("status after the --sound=jack start: %s" % status(socket))
        check(on_jack, "the --sound=jack start plays through %s, not through JACK %s (its ports: %r)"
              % (status(socket).get("system"), server, jack_ports(server)))
        check("a program asks for another sound system and no other program is served: ending" in said,
              "the daemon's log does not say the idle null daemon ended")
        check(said.count("serving on") >= 2, "the daemon's log does not show a second daemon serving")
        check(second.quit() == 0, "the --sound=jack start did not end cleanly")
        check(wait_until(lambda: not os.path.exists(socket + ".sound"), 2 * WAIT_SECONDS), "the JACK daemon did not end after its program")

        # Somebody else's daemon, on the null port.
        hand_log = open(os.path.join(artefacts, "hand_plekdrvd.log"), "w")
        hand = subprocess.Popen([plekdrvd, socket, "--sound=null", "--cpu", "none"], stdout=hand_log, stderr=hand_log)
        if not check(wait_until(lambda: status(socket).get("system") == "null"), "the hand-started daemon does not serve"):
            return
        output_path = os.path.join(artefacts, "third_start_output.txt")
        with open(output_path, "w") as output:
            third = Program(app, home, display.name, args=("--sound=jack:" + server,), output=output)
            check(third.window != "", "the start beside somebody else's daemon opened no window")
            notice = wait_until(lambda: notice_window(third))
            check(notice, "no notice window says which sound system the running daemon uses")
            if notice:
                # What it shows: its own picture, which must not be blank.
                shot = os.path.join(artefacts, "sound_notice.png")
                geometry = dict(line.split("=", 1) for line in run(third.env, "xdotool", "getwindowgeometry", "--shell", notice,
                                                                   capture=True).split() if "=" in line)
                x, y, w, h = (int(geometry.get(k, 0)) for k in ("X", "Y", "WIDTH", "HEIGHT"))
                print("notice at %d, %d, %d x %d" % (x, y, w, h))

                def drawn():
                    # On top and drawn: the information icon's blue disc at its left (mapped is not yet
                    # drawn, and a window under the main window would show the main window there).
                    icon = third.shot(shot).crop((x, y, x + min(w, 90), y + h)).convert("RGB")
                    return sum(1 for r, g, b in icon.getdata() if b > 170 and r < 90 and 90 < g < 170) > 300

                check(w > 0 and h > 0 and wait_until(drawn), "the notice window shows nothing")
                name = run(third.env, "xdotool", "getwindowname", notice, capture=True).strip()
                print("notice window: %r" % name)
                check(third.press("Return", window=notice), "the notice never took the focus")
                check(wait_until(lambda: not notice_window(third)), "the notice did not close on Return")
            check(third.quit() == 0, "the start beside somebody else's daemon did not end cleanly")
        # Said once on its standard error and once in its start log, which a start from the desktop's
        # menu leaves as the only written word.
        start_log = os.path.join(home, "config", "ALDOR", "Plektra", "Startup.log")
        for where, said in (("standard error", read(output_path)), ("Startup.log", read(start_log))):
            lines = [l for l in said.splitlines() if "was started by someone else" in l]
            print("told on %s: %s" % (where, lines))
            check(len(lines) == 1, "the start said %d times on %s which sound system the running daemon uses" % (len(lines), where))
            check(lines and "the null port" in lines[0] and "jack:" + server in lines[0] and "start Plektra again" in lines[0],
                  "what the start said on %s does not name the daemon's sound system, the one asked for and how to change: %s"
                  % (where, lines))
        check(status(socket).get("system") == "null" and hand.poll() is None, "somebody else's daemon did not keep its null port")
    finally:
        if hand is not None and hand.poll() is None:
            hand.terminate()
            hand.wait(timeout=30)
        display.close()
        jackd.terminate()
        try:
            jackd.wait(timeout=30)
        except subprocess.TimeoutExpired:
            jackd.kill()
        jack_log.close()
        # The semaphores of the daemon's client and the server's sockets stay in /dev/shm otherwise.
        for name in os.listdir("/dev/shm"):
            if name.startswith("jack_sem.%d_%s_" % (os.getuid(), server)) or name.startswith("jack_%s_" % server):
                try:
                    os.remove(os.path.join("/dev/shm", name))
                except OSError:
                    pass
        remove_home(home)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.exit(1 if PROBLEMS else 0)
