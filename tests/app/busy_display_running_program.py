#!/usr/bin/python3
"""Plektra started on an X server that turns its first connections away, as a busy server does now
and then (it resets a new connection, or its queue of connections is full).

Usage: busy_display_running_program.py <Plektra>

The display the program is given is a socket of the test's own in front of an Xvfb: it closes the
first three connections at once and passes every later one through. The program must not take the
first refusal for a missing server: its main window comes up and is drawn, and Ctrl+Q ends it
cleanly, twice over (each start meets three refusals of its own).

A loaded machine's start writes to a connection after the server has already closed it: a start
under strace, which holds each of its writes for 30 ms, on a display that turns every connection
away, must end as a start without a display does (status 4, "cannot open the display"), not be
killed by the broken pipe.
"""
import os
import socket
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import running_plektra as rp  # noqa: E402

P = rp.Problems()
SOCKETS = "/tmp/.X11-unix"


class RefusingDisplay:
    """A display number of its own whose first `refuse` connections are closed unanswered; later ones
    are passed to the real server's socket."""

    def __init__(self, real_display):
        self.real = os.path.join(SOCKETS, "X" + real_display.lstrip(":").split(".")[0])
        number = 4800
        while os.path.exists(os.path.join(SOCKETS, "X%d" % number)) or os.path.exists("/tmp/.X%d-lock" % number):
            number += 1
        self.path = os.path.join(SOCKETS, "X%d" % number)
        self.name = ":%d" % number
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(self.path)
        self.server.listen(64)
        self.lock = threading.Lock()
        self.refuse = 0
        self.refused = 0
        self.open = True
        threading.Thread(target=self._accept, daemon=True).start()

    def refuse_next(self, count):
        with self.lock:
            self.refuse = count
            self.refused = 0

    def _accept(self):
        while self.open:
            try:
                client, _ = self.server.accept()
            except OSError:
                return
            with self.lock:
                turn_away = self.refused < self.refuse
                if turn_away:
                    self.refused += 1
            if turn_away:
                client.close()
                continue
            upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                upstream.connect(self.real)
            except OSError:
                client.close()
                continue
            for a, b in ((client, upstream), (upstream, client)):
                threading.Thread(target=self._pass, args=(a, b), daemon=True).start()

    @staticmethod
    def _pass(source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        finally:
            for s in (source, sink):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def close(self):
        self.open = False
        self.server.close()
        if os.path.exists(self.path):
            os.unlink(self.path)


def drawn(program, shot_path):
    """Whether the main window's area of a screenshot holds a picture rather than one flat colour."""
    x, y, w, h = program.geometry(program.window)
    if w < 100 or h < 100:
        return False
    picture = program.shot(shot_path).crop((x, y, x + w, y + h))
    return len(picture.getcolors(1 << 20) or []) > 50


def slow_start_on_a_refusing_display(app, home, refusing):
    """The exit status of a start whose writes strace holds 30 ms each, every connection turned away."""
    refusing.refuse_next(1 << 30)
    env = dict(os.environ, DISPLAY=refusing.name, PLEKTRA_HOME=home, GSETTINGS_BACKEND="memory")
    run = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=write,writev,sendmsg",
                          "--inject=write,writev,sendmsg:delay_enter=30000", app, "--sound=null"],
                         env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                         timeout=120 * rp.wait_scale())
    return run.returncode, run.stderr


def main():
    app = sys.argv[1]
    with rp.session("plektra-busy-display-") as (home, display):
        refusing = RefusingDisplay(display.name)
        try:
            status, said = slow_start_on_a_refusing_display(app, home, refusing)
            P.check(status == 4 and "cannot open the display" in said,
                    "a slow start on a display that turns it away ended with status %s (-13: the broken pipe): %s"
                    % (status, said.strip()[-400:]))
            for start in ("first", "second"):
                refusing.refuse_next(3)
                program = rp.Program(app, home, refusing.name)
                if not P.check(program.started and program.window,
                               "the %s start did not bring up its window (exit status %s)" % (start, program.process.poll())):
                    program.process.kill()
                    program.process.wait()
                    break
                P.check(refusing.refused == 3, "the %s start's connections were not turned away (%d)" % (start, refusing.refused))
                P.check(drawn(program, os.path.join(home, "shot.png")), "the %s start's window is not drawn" % start)
                P.check(program.quit() == 0, "the %s run did not end cleanly" % start)
        finally:
            refusing.close()
    return P.finish()


if __name__ == "__main__":
    sys.exit(main())
