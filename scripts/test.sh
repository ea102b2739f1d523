#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh              the default tree (build/default)
#   scripts/test.sh --preset tsan   or asan: the same tests under a sanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
if [[ ${1:-} == --preset ]]; then preset=$2; shift 2; fi

scripts/deps.sh
jobs=$(nproc)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"

# GUI tests need a display; without one the whole run goes under a private Xvfb.
run=()
if [[ -z ${DISPLAY:-} ]]; then run=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp"); fi
"${run[@]}" ctest --preset "$preset" -j "$jobs" "$@"
