"""The outside-host guard's held reader (PLEKTRA_TEST_HOLD_READ=<file>:<offset>:<ms>): the first read
of that file whose bytes hold the offset sleeps that long, once a process, and reads what a plain read
does; a read before the offset, of another file or a second time over it, is not held.
Argument: the guard library."""
import hashlib
import os
import subprocess
import sys
import tempfile

guard = sys.argv[1]
failures = []
HOLD_MS, OFFSET = 600, 10000

# Each way of reading in a child process of its own, the guard preloaded there only: the hold is
# spent once a process. The child prints the milliseconds each of its reads took and a digest of
# the bytes, which must be the file's: the child never reads the held file whole, which the hold
# would take.
probe = r"""
import ctypes, hashlib, os, sys, time
held, other, way = sys.argv[1], sys.argv[2], sys.argv[3]
libc = ctypes.CDLL(None, use_errno=True)
libc.fopen.restype = ctypes.c_void_p
libc.fopen.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.fread.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_size_t, ctypes.c_void_p]
libc.fseek.argtypes = [ctypes.c_void_p, ctypes.c_long, ctypes.c_int]
libc.fclose.argtypes = [ctypes.c_void_p]

def timed(act):
    began = time.monotonic()
    got = act()
    return int((time.monotonic() - began) * 1000), got

def reads(path):
    # (what, start, size) read in this order: before the offset, over it, over it again.
    spans = [("before", 0, 9000), ("over", 9000, 2000), ("again", 9000, 2000)]
    out = []
    if way == "fread":
        stream = libc.fopen(path.encode(), b"rb")
        for what, at, size in spans:
            buf = ctypes.create_string_buffer(size)
            libc.fseek(stream, at, 0)
            ms, n = timed(lambda: libc.fread(buf, 1, size, stream))
            out.append((what, ms, buf.raw[:n]))
        libc.fclose(stream)
        return out
    fd = os.open(path, os.O_RDONLY)
    for what, at, size in spans:
        if way == "pread":
            ms, got = timed(lambda: os.pread(fd, size, at))
        elif way == "readv":
            os.lseek(fd, at, 0)
            buf = bytearray(size)
            ms, n = timed(lambda: os.readv(fd, [memoryview(buf)[:size // 2], memoryview(buf)[size // 2:]]))
            got = bytes(buf[:n])
        else:
            os.lseek(fd, at, 0)
            ms, got = timed(lambda: os.read(fd, size))
        out.append((what, ms, got))
    os.close(fd)
    return out

for path in (other, held):
    for what, ms, got in reads(path):
        print("%s %s %d %s" % ("held" if path == held else "other", what, ms, hashlib.sha1(got).hexdigest()))
"""

with tempfile.TemporaryDirectory(prefix="hold-read-") as scratch:
    held, other = os.path.join(scratch, "held.bin"), os.path.join(scratch, "other.bin")
    contents = {"held": os.urandom(20000), "other": os.urandom(20000)}
    for path, which in ((held, "held"), (other, "other")):
        with open(path, "wb") as f:
            f.write(contents[which])
    # The file named through a link and a "..", as a program's own path may reach it.
    os.symlink(scratch, os.path.join(scratch, "link"))
    named = os.path.join(scratch, "link", "..", os.path.basename(scratch), "held.bin")
    env = dict(os.environ, LD_PRELOAD=guard, PLEKTRA_TEST_HOLD_READ="%s:%d:%d" % (named, OFFSET, HOLD_MS))
    for way in ("read", "pread", "readv", "fread"):
        run = subprocess.run([sys.executable, "-c", probe, held, other, way], env=env, capture_output=True, text=True, timeout=60)
        lines = [line.split() for line in run.stdout.splitlines()]
        print(way, run.stdout.replace("\n", "; "))
        if run.returncode != 0 or len(lines) != 6:
            failures.append("%s: the probe ended %d: %s %s" % (way, run.returncode, run.stdout, run.stderr))
            continue
        for which, what, ms, digest in lines:
            start, size = (0, 9000) if what == "before" else (9000, 2000)
            if digest != hashlib.sha1(contents[which][start:start + size]).hexdigest():
                failures.append("%s: the %s file's read %s the offset gave other bytes" % (way, which, what))
            should_hold = which == "held" and what == "over"
            if should_hold and int(ms) < HOLD_MS:
                failures.append("%s: the read over the offset took %s ms, not %d" % (way, ms, HOLD_MS))
            if not should_hold and int(ms) >= HOLD_MS:
                failures.append("%s: the %s file's read %s the offset was held (%s ms)" % (way, which, what, ms))

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
