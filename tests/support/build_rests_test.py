"""A build that rests: the tree configured and built again, as scripts/run.sh does at every start,
has nothing to do ("ninja: no work to do."); and every object that takes a shared precompiled header
is compiled with the macro-setting flags its host was built with, so that GCC uses the header rather
than warning that it is "not used because" of a macro. Argument: the build tree (Ninja)."""
import os
import re
import subprocess
import sys

tree = os.path.abspath(sys.argv[1])
failures = []


def configure_and_build():
    subprocess.run(["cmake", tree], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    # A few jobs: a tree that is not up to date is brought there without taking the whole machine.
    return subprocess.run(["cmake", "--build", tree, "-j", "4"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout


# The first round brings the tree up to date, whatever it was; the second must find nothing to do.
configure_and_build()
said = configure_and_build()
steps = [line for line in said.splitlines() if line.startswith("[") and "Re-checking globbed directories" not in line]
if steps or "ninja: no work to do." not in said:
    failures.append("a build of an unchanged tree did work:\n  " + "\n  ".join(steps or said.splitlines()))

# The flags that set macros the standard and JUCE headers read: -D/-U, -pthread (_REENTRANT),
# -O (__OPTIMIZE__), -std. A user may define more macros than its host (headers that read none of
# them accept it), not fewer, and must agree on the rest.
statements = {}
with open(os.path.join(tree, "build.ninja")) as f:
    current = None
    for line in f:
        if line.startswith("build "):
            current = line[6:].split(":", 1)[0]
            statements[current] = {}
        elif current and line.startswith("  ") and " = " in line:
            key, value = line.strip().split(" = ", 1)
            statements[current][key] = value
        else:
            current = None


def macro_flags(variables):
    words = (variables.get("DEFINES", "") + " " + variables.get("FLAGS", "")).split()
    defines = {w for w in words if w.startswith(("-D", "-U"))}
    rest = {w for w in words if w == "-pthread" or re.match(r"-O|-std=", w)}
    return defines, rest


hosts = {}
for output, variables in statements.items():
    if output.endswith("cmake_pch.hxx.gch") and "-x c++-header" in variables.get("FLAGS", ""):
        hosts[os.path.join(tree, output[: -len(".gch")])] = (output, macro_flags(variables))

users = 0
for output, variables in statements.items():
    flags = variables.get("FLAGS", "")
    if "-x c++-header" in flags:
        continue
    for header in re.findall(r"-include (\S+/cmake_pch\.hxx)", flags):
        if header not in hosts:
            continue
        users += 1
        host, (host_defines, host_rest) = hosts[header]
        defines, rest = macro_flags(variables)
        if rest != host_rest or not host_defines <= defines:
            failures.append("%s takes %s but differs in %s" % (output, host, sorted((rest ^ host_rest) | (host_defines - defines))))
if not hosts or not users:
    failures.append("no shared precompiled header and its users found in %s/build.ninja" % tree)

for failure in failures[:40]:
    print(failure)
if len(failures) > 40:
    print("... and %d more" % (len(failures) - 40))
sys.exit(1 if failures else 0)
