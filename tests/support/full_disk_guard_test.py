"""The outside-host guard's stand-in for a full disk (PLEKTRA_TEST_FULL_DISK): under the folders it
names, each way a program writes a file fails with ENOSPC, and a new folder with it, while an empty
file may still be made and whatever lies elsewhere is written as usual.
Argument: the guard library."""
import os
import subprocess
import sys
import tempfile

guard = sys.argv[1]
failures = []

# One child process does every kind of write, each in its own line of output: the guard is preloaded
# there only, so that this script's own files are not touched.
probe = r"""
import ctypes, errno, os, sys
full, free = sys.argv[1], sys.argv[2]
libc = ctypes.CDLL(None, use_errno=True)
libc.fopen.restype = ctypes.c_void_p
libc.fopen.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.fwrite.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_size_t, ctypes.c_void_p]
libc.ferror.argtypes = [ctypes.c_void_p]
libc.fclose.argtypes = [ctypes.c_void_p]

def say(what, ok):
    print(what, "ok" if ok else "FAILED")

def os_write(folder):
    fd = os.open(os.path.join(folder, "plain.bin"), os.O_WRONLY | os.O_CREAT, 0o600)
    try:
        return os.write(fd, b"take") == 4
    except OSError as e:
        return e.errno
    finally:
        os.close(fd)

def stream_write(folder):
    stream = libc.fopen(os.path.join(folder, "stream.bin").encode(), b"wb")
    wrote = libc.fwrite(b"take", 1, 4, stream)
    err = ctypes.get_errno()
    flagged = libc.ferror(stream) != 0
    libc.fclose(stream)
    return wrote == 4 if wrote else (errno.ENOSPC if err == errno.ENOSPC and flagged else -1)

def grow(folder):
    fd = os.open(os.path.join(folder, "grown.bin"), os.O_WRONLY | os.O_CREAT, 0o600)
    try:
        os.ftruncate(fd, 4096)
        os.posix_fallocate(fd, 0, 8192)
        return True
    except OSError as e:
        return e.errno
    finally:
        os.close(fd)

def folder(folder):
    try:
        os.mkdir(os.path.join(folder, "sub"))
        return True
    except OSError as e:
        return e.errno

for name, act in (("write", os_write), ("fwrite", stream_write), ("grow", grow), ("mkdir", folder)):
    say("full " + name, act(full) == errno.ENOSPC)
    say("free " + name, act(free) is True)
say("empty file on the full disk", os.path.exists(os.path.join(full, "plain.bin")))
say("deep file on the full disk", os_write(os.path.join(full, "deep")) == errno.ENOSPC)
"""

with tempfile.TemporaryDirectory(prefix="full-disk-") as scratch:
    full = os.path.join(scratch, "full")
    free = os.path.join(scratch, "free")
    os.makedirs(os.path.join(full, "deep"))
    os.makedirs(free)
    # The folder named through a link and a "..", as a program's own path may reach it.
    os.symlink(full, os.path.join(scratch, "link"))
    named = os.path.join(scratch, "link", "..", "full")
    env = dict(os.environ, LD_PRELOAD=guard, PLEKTRA_TEST_FULL_DISK="/nonexistent:" + named)
    run = subprocess.run([sys.executable, "-c", probe, full, free], env=env, capture_output=True, text=True, timeout=60)
    lines = run.stdout.splitlines()
    if run.returncode != 0 or len(lines) != 10:
        failures.append("the probe ended %d: %s %s" % (run.returncode, run.stdout, run.stderr))
    failures += [line for line in lines if line.endswith("FAILED")]

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
