"""scripts/test.sh hands the jobs it is given (-j N) to the build as well as to ctest: a copy of the
script runs over stand-ins for cmake, ctest and the installer that write down how they were called."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

source = sys.argv[1]


def executable(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def calls(tree, *args):
    """Runs the copied script with `args`: its exit status, what it said, and the lines its stand-ins wrote."""
    log = os.path.join(tree, "calls")
    if os.path.exists(log):
        os.remove(log)
    env = dict(os.environ, PATH=os.path.join(tree, "bin") + os.pathsep + os.environ["PATH"], DISPLAY=":0", CALLS=log)
    result = subprocess.run([os.path.join(tree, "scripts", "test.sh")] + list(args), env=env, capture_output=True, text=True)
    lines = open(log).read().splitlines() if os.path.exists(log) else []
    return result.returncode, result.stderr, lines


failures = []
with tempfile.TemporaryDirectory(prefix="test-script-") as tree:
    os.makedirs(os.path.join(tree, "scripts"))
    os.makedirs(os.path.join(tree, "bin"))
    shutil.copy(os.path.join(source, "scripts", "test.sh"), os.path.join(tree, "scripts", "test.sh"))
    executable(os.path.join(tree, "scripts", "deps.sh"), "#!/bin/sh\nexit 0\n")
    for tool in ("cmake", "ctest"):
        executable(os.path.join(tree, "bin", tool), '#!/bin/sh\necho "%s $*" >> "$CALLS"\n' % tool)

    processors = len(os.sched_getaffinity(0))
    cases = [
        # (arguments, the build's jobs, what ctest must be given)
        (["--preset", "asan", "-j", "3"], "3", "ctest --preset asan -j 3"),
        (["--preset", "asan", "-j3", "-R", "Xml"], "3", "ctest --preset asan -j 3 -R Xml"),
        (["--parallel", "2", "-R", "Xml", "--output-on-failure"], "2", "ctest --preset default -j 2 -R Xml --output-on-failure"),
        (["--long", "-j", "5"], "5", "ctest --test-dir build/default -L long --output-on-failure -j 5"),
        # Every processor this process may use, as nproc counts them (fewer than the machine's under taskset
        # or in a container's share), and half as many again for the tests, which mostly wait.
        ([], str(processors), "ctest --preset default -j %d" % (processors + processors // 2)),
    ]
    for args, jobs, ctest in cases:
        rc, said, lines = calls(tree, *args)
        builds = [line for line in lines if line.startswith("cmake --build")]
        if rc != 0:
            failures.append("%s: exit %d (%s)" % (args, rc, said.strip()))
        elif not builds or any(not line.endswith("-j " + jobs) for line in builds):
            failures.append("%s: the build ran as %s, not with -j %s" % (args, builds, jobs))
        elif ctest not in lines:
            failures.append("%s: ctest ran as %s, not as %r" % (args, [l for l in lines if l.startswith("ctest")], ctest))

    for bad in (["-j", "many"], ["-j", "0"], ["-j"]):
        rc, said, lines = calls(tree, *bad)
        if rc == 0 or any(line.startswith("cmake --build") for line in lines):
            failures.append("%s: taken (exit %d), built %s" % (bad, rc, lines))

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
