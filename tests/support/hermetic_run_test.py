"""A test run's own environment (tests/support/HermeticRun.cmake.in): its temporary folder lies in the
build tree, the update program is pointed at a closed port on loopback and asks nothing else, and the
outside-host guard refuses a connection or look-up of any other host, at once, and writes it down.
Arguments: the build tree, the update program, the guard library (empty in a sanitizer's tree)."""
import errno
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

binary_dir, updater, guard = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


# The run's temporary folder: one folder of this run, named after the ctest that runs it.
tmp = os.environ.get("TMPDIR", "")
check(os.path.basename(tmp) == "plektra-run-%s" % os.environ.get("PLEKTRA_TEST_RUNNER_PID") and os.path.isdir(tmp),
      "TMPDIR is %r, not the run's own folder" % tmp)
check(tempfile.gettempdir() == tmp, "Python's temporary folder is %s" % tempfile.gettempdir())

# A run of its own, started from the system's temporary folder as a user's run is: what its test
# leaves in TMPDIR goes with the run.
with tempfile.TemporaryDirectory(prefix="nested-run-") as tree:
    seen = os.path.join(tree, "seen")
    with open(os.path.join(tree, "CTestTestfile.cmake"), "w") as f:
        f.write('include("%s/tests/support/HermeticRun.cmake")\n' % binary_dir)
        f.write('add_test(leaves "/bin/sh" "-c" "echo $TMPDIR $PLEKTRA_UPDATE_ENDPOINT $LD_PRELOAD > %s; '
                'echo $PLEKTRA_TEST_OWN_TREES > %s.trees; '
                'mkdir $TMPDIR/folder; touch $TMPDIR/folder/picture.png $TMPDIR/take.part.pcm")\n' % (seen, seen))
    named = os.path.join(tree, "named-by-the-parent")
    system_tmp = os.path.dirname(tmp) if os.path.basename(tmp).startswith("plektra-run-") else "/tmp"
    nested = subprocess.run(["ctest", "--test-dir", tree], env=dict(os.environ, TMPDIR=system_tmp, PLEKTRA_TEST_OWN_TREES=named),
                            capture_output=True, text=True, timeout=120)
    # The run's own trees: what its parent named, and the checkout's build tree.
    trees = open(seen + ".trees").read().strip().split(":") if os.path.exists(seen + ".trees") else []
    check(trees[:1] == [named] and os.path.realpath(binary_dir) in [os.path.realpath(t) for t in trees],
          "the nested run's own trees were %r" % trees)
    words = open(seen).read().split() if os.path.exists(seen) else []
    check(nested.returncode == 0 and len(words) >= 2, "the nested run failed: %s %s" % (nested.stdout, nested.stderr))
    if len(words) >= 2:
        check(os.path.dirname(words[0]) == system_tmp and os.path.basename(words[0]).startswith("plektra-run-"),
              "the nested run's TMPDIR was %s" % words[0])
        check(words[1] == os.environ.get("PLEKTRA_UPDATE_ENDPOINT"), "the nested run's update address was %s" % words[1])
        check((len(words) > 2 and guard in words[2].split(":")) if guard else True, "the nested run preloads %s" % words[2:])
        gone = time.monotonic() + 30
        while os.path.exists(words[0]) and time.monotonic() < gone:
            time.sleep(0.1)
        check(not os.path.exists(words[0]), "the nested run's folder %s stayed after it ended" % words[0])

# The update program's and the online service's addresses: a port on loopback that nothing serves.
port = 9
for variable in ("PLEKTRA_UPDATE_ENDPOINT", "PLEKTRA_ONLINE_ENDPOINT"):
    endpoint = os.environ.get(variable, "")
    check(endpoint.startswith("http://127.0.0.1:"), "%s is %r, not a loopback address" % (variable, endpoint))
    if endpoint.startswith("http://127.0.0.1:"):
        port = int(endpoint.rsplit(":", 1)[1].split("/")[0])
        with socket.socket() as s:
            check(s.connect_ex(("127.0.0.1", port)) == errno.ECONNREFUSED, "something answers on 127.0.0.1:%d" % port)

if guard:
    check(guard in os.environ.get("LD_PRELOAD", "").split(":"), "the guard %s is not preloaded (LD_PRELOAD=%r)"
          % (guard, os.environ.get("LD_PRELOAD")))

with tempfile.TemporaryDirectory(prefix="hermetic-") as scratch:
    # The children write their refusals here, not into the run's list that fails this test.
    log = os.path.join(scratch, "outside.log")
    env = dict(os.environ, PLEKTRA_TEST_OUTSIDE_LOG=log, PLEKTRA_HOME=os.path.join(scratch, "home"))
    os.makedirs(env["PLEKTRA_HOME"])

    def refused():
        try:
            with open(log) as f:
                return f.read()
        except OSError:
            return ""

    if guard:
        # A connection to a documentation address, a datagram and a name look-up: each refused at once.
        probe = r"""
import errno, socket, sys, time
began = time.monotonic()
out = []
s = socket.socket(); s.settimeout(20)
try:
    s.connect(("192.0.2.1", 80)); out.append("connected")
except OSError as e:
    out.append("connect:%s" % errno.errorcode.get(e.errno, e.errno))
u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
try:
    u.sendto(b"x", ("198.51.100.7", 53)); out.append("sent")
except OSError as e:
    out.append("sendto:%s" % errno.errorcode.get(e.errno, e.errno))
try:
    socket.getaddrinfo("update.example.org", 443); out.append("resolved")
except socket.gaierror:
    out.append("lookup:refused")
l = socket.socket()
out.append("loopback:%s" % errno.errorcode.get(l.connect_ex(("127.0.0.1", int(sys.argv[1]))), "?"))
out.append("localhost:%d" % len(socket.getaddrinfo("localhost", 80)))
print(" ".join(out), "%.1f" % (time.monotonic() - began))
"""
        result = subprocess.run([sys.executable, "-c", probe, str(port)], env=env, capture_output=True,
                                text=True, timeout=60)
        said = result.stdout.split()
        check(said[:4] == ["connect:ENETUNREACH", "sendto:ENETUNREACH", "lookup:refused", "loopback:ECONNREFUSED"]
              and said[4].startswith("localhost:") and said[4] != "localhost:0",
              "the guard let through or refused the wrong tries: %r %r" % (result.stdout, result.stderr))
        check(len(said) > 5 and float(said[5]) < 5, "the refusals took %s s" % (said[5:] or "?"))
        lines = refused().splitlines()
        check(len(lines) == 3 and "192.0.2.1 port 80" in lines[0] and "198.51.100.7 port 53" in lines[1]
              and "update.example.org" in lines[2], "the guard wrote down %r" % lines)
        os.remove(log)
        # The same lines in the list of the test process the probe belongs to (this one).
        os.remove(log + "-%d" % os.getpid())
        for left in os.listdir(scratch):
            check(not left.startswith("outside.log"), "the guard wrote %s too" % left)

    if guard:
        # What is made in the shared temporary folder outside a run's own is written down, naming it,
        # whichever call made it; the call itself goes through. The shared folder here is one the run's
        # parent would have named (PLEKTRA_TEST_SHARED_TMP), and /tmp is always one.
        shared = os.path.join(scratch, "shared")
        os.makedirs(os.path.join(shared, "plektra-run-1"))
        open(os.path.join(shared, "there.log"), "w").close()
        probe = r"""
import ctypes, os, socket, subprocess, sys, time
shared, tmp_name = sys.argv[1], sys.argv[2]
libc = ctypes.CDLL(None)
libc.mkdtemp.restype = ctypes.c_char_p
libc.fopen.restype = ctypes.c_void_p
libc.fclose.argtypes = [ctypes.c_void_p]
def at(name):
    return os.path.join(shared, name)
made = []
def made_by(kind, path):
    made.append("%s\t%s\t%s" % (kind, path, os.path.lexists(path)))
os.close(os.open(at("opened"), os.O_CREAT | os.O_WRONLY, 0o600)); made_by("a file", at("opened"))
os.mkdir(at("folder")); made_by("a folder", at("folder"))
os.close(os.open(at("folder/inner"), os.O_CREAT | os.O_WRONLY, 0o600)); made_by("a file", at("folder/inner"))
fd = os.open(shared, os.O_RDONLY | os.O_DIRECTORY)
os.mkdir("folder-at", dir_fd=fd); made_by("a folder", at("folder-at"))
os.close(os.open("opened-at", os.O_CREAT | os.O_WRONLY, 0o600, dir_fd=fd)); made_by("a file", at("opened-at"))
os.chdir(os.path.join(shared, "folder"))
with open("../relative", "w"):
    pass
made_by("a file", at("relative"))
os.close(fd)
libc.fclose(libc.fopen(at("streamed").encode(), b"w")); made_by("a file", at("streamed"))
pattern = ctypes.create_string_buffer(at("temp-XXXXXX").encode())
os.close(libc.mkstemp(pattern)); made_by("a file", pattern.value.decode())
made_by("a folder", libc.mkdtemp(ctypes.create_string_buffer(at("tempdir-XXXXXX").encode())).decode())
with socket.socket(socket.AF_UNIX) as s:
    s.bind(at("socket"))
made_by("a socket", at("socket"))
aside = os.path.join(os.environ["TMPDIR"], "aside-%d" % os.getpid())
open(aside, "w").close()
os.rename(aside, at("renamed")); made_by("renamed into it", at("renamed"))
subprocess.run(["/bin/sh", "-c", 'touch "$0"', at("touched")], check=True); made_by("a file", at("touched"))
with open(os.path.join("/tmp", tmp_name), "w"):
    pass
made_by("a file", os.path.join("/tmp", tmp_name))
# A process whose starter has ended (as a daemon the program left running) still belongs to the test.
done = os.path.join(os.environ["TMPDIR"], "orphan-done-%d" % os.getpid())
starter = os.fork()
if starter == 0:
    starter = os.getpid()
    if os.fork() == 0:
        deadline = time.monotonic() + 60
        while os.getppid() == starter and time.monotonic() < deadline:
            time.sleep(0.01)
        open(at("orphaned"), "w").close()
        open(done, "w").close()
    os._exit(0)
os.waitpid(starter, 0)
deadline = time.monotonic() + 60
while not os.path.exists(done) and time.monotonic() < deadline:
    time.sleep(0.01)
os.remove(done)
made_by("a file", at("orphaned"))
# Not written down: what lies in a run's folder, in this run's TMPDIR, and what was there already.
open(at("plektra-run-1/own"), "w").close()
mine = os.path.join(os.environ["TMPDIR"], "mine-%d" % os.getpid())
open(mine, "w").close(); os.remove(mine)
with open(at("there.log"), "a"):
    pass
os.close(os.open(shared, os.O_RDONLY))
print("\n".join(made))
"""
        tmp_name = "plektra-guard-probe-%d" % os.getpid()
        try:
            result = subprocess.run([sys.executable, "-c", probe, shared, tmp_name], env=dict(env, PLEKTRA_TEST_SHARED_TMP=shared),
                                    capture_output=True, text=True, timeout=60)
        finally:
            if os.path.exists(os.path.join("/tmp", tmp_name)):
                os.remove(os.path.join("/tmp", tmp_name))
        made = [line.split("\t") for line in result.stdout.splitlines()]
        check(result.returncode == 0 and made and all(there == "True" for _, _, there in made),
              "the probe's calls did not all make what they make: %r %r" % (result.stdout, result.stderr))
        lines = refused().splitlines()
        for kind, path, _ in made:
            named = [line for line in lines if "outside the run's own: %s (%s), by pid" % (path, kind) in line]
            check(len(named) == 1, "the guard did not write down %s (%s) once: %r" % (path, kind, lines))
        check(len(lines) == len(made), "the guard wrote down other lines than the probe's: %r" % lines)
        own = log + "-%d" % os.getpid()
        check(os.path.exists(own) and open(own).read().splitlines() == lines, "the test process's own list does not hold the same lines")
        for written in (log, own):
            if os.path.exists(written):
                os.remove(written)

    if guard:
        # A checkout under /tmp, as a CI runner puts it: what its build and tests make in it is the
        # run's own, as the run names it (PLEKTRA_TEST_OWN_TREES); what is left in /tmp itself is
        # still written down, and so is all of it where a tree named is /tmp itself.
        checkout = os.path.join("/tmp", "plektra-guard-checkout-%d" % os.getpid())
        left = os.path.join("/tmp", "plektra-guard-left-%d" % os.getpid())
        probe = r"""
import os, sys
checkout, left = sys.argv[1], sys.argv[2]
os.makedirs(os.path.join(checkout, "build", "default", "test-fixtures"))
open(os.path.join(checkout, "build", "default", "test-fixtures", "take.wav"), "w").close()
open(os.path.join(checkout, "notes.txt"), "w").close()
open(left, "w").close()
"""
        try:
            fixtures = os.path.join(checkout, "build", "default", "test-fixtures")
            everything = [checkout, os.path.join(checkout, "build"), os.path.dirname(fixtures), fixtures,
                          os.path.join(fixtures, "take.wav"), os.path.join(checkout, "notes.txt"), left]
            for trees, strays in ((checkout, [checkout, left]), ("/tmp", everything), ("/tmp:" + checkout, [checkout, left])):
                result = subprocess.run([sys.executable, "-c", probe, checkout, left],
                                        env=dict(env, PLEKTRA_TEST_OWN_TREES=trees), capture_output=True, text=True, timeout=60)
                check(result.returncode == 0, "the checkout probe failed: %r" % result.stderr)
                lines = refused().splitlines()
                for path in strays:
                    check(len([line for line in lines if "outside the run's own: %s (" % path in line]) == 1,
                          "with the trees %s the guard did not write down %s once: %r" % (trees, path, lines))
                check(len(lines) == len(strays), "with the trees %s the guard wrote down %r" % (trees, lines))
                for written in (log, log + "-%d" % os.getpid()):
                    if os.path.exists(written):
                        os.remove(written)
                shutil.rmtree(checkout, ignore_errors=True)
                if os.path.exists(left):
                    os.remove(left)
        finally:
            shutil.rmtree(checkout, ignore_errors=True)
            if os.path.exists(left):
                os.remove(left)

    # A test's own session bus (the keyring tests' private session) keeps its socket in the folder
    # the test gives as XDG_RUNTIME_DIR, not in the shared temporary folder where it would stay.
    conf = os.path.join(os.path.dirname(os.path.abspath(__file__)), "session-bus.conf")
    runtime = os.path.join(scratch, "runtime")
    os.makedirs(runtime, mode=0o700)
    bus = subprocess.run(["dbus-run-session", "--config-file=" + conf, "--", "/bin/sh", "-c", 'echo "$DBUS_SESSION_BUS_ADDRESS"'],
                         env=dict(env, XDG_RUNTIME_DIR=runtime), capture_output=True, text=True, timeout=60)
    check(bus.returncode == 0 and "path=%s/" % runtime in bus.stdout,
          "the test's session bus listened at %r (%s)" % (bus.stdout.strip(), bus.stderr.strip()))

    # The update program, as the program starts it at every start, asks its feed of loopback only and
    # ends at once on the closed port.
    began = time.monotonic()
    run = subprocess.run([updater, "Plektra", "silent"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True, timeout=120)
    check(time.monotonic() - began < 30, "the update program took %.1f s on a closed port" % (time.monotonic() - began))
    if guard:
        check(refused() == "", "the update program reached for other hosts: %s" % refused())

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
