#!/usr/bin/env bash
# Builds every target of the sanitizer and fuzz presets (asan, tsan, fuzz), each in its own tree
# beside the default one, so that a link or compile fault there cannot stay unseen until someone
# needs them. -j4 at most: the machine may be shared. Ends with the first preset that fails.
#   PLEKTRA_SANITIZER_JOBS       jobs for each build (4)
#   PLEKTRA_SANITIZER_BUILD_DIR  the folder the trees go in (build: build/asan, build/tsan, build/fuzz)
#   PLEKTRA_SANITIZER_PRESETS    which presets, in order ("asan tsan fuzz")
set -euo pipefail
cd "$(dirname "$0")/../.."
# The test run preloads its outside-host guard into everything a test starts, and so into the
# programs these builds run (the resource generators, linked with the sanitizer): a sanitizer's
# runtime refuses to start behind another preloaded library. A build reaches no other host, so it
# goes without the guard.
unset LD_PRELOAD
builds=${PLEKTRA_SANITIZER_BUILD_DIR:-build}
for preset in ${PLEKTRA_SANITIZER_PRESETS:-asan tsan fuzz}; do
  echo "== $preset"
  cmake --preset "$preset" -B "$builds/$preset" >/dev/null
  cmake --build "$builds/$preset" -j "${PLEKTRA_SANITIZER_JOBS:-4}"
done
