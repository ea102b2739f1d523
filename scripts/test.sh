#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh                 the default tree (build/default)
#   scripts/test.sh --preset tsan   or asan: the same tests under a sanitizer
#   scripts/test.sh --long          only the soak and other runs labelled long, which the default run leaves out
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
long=0
while (($#)); do
  case $1 in
    --preset) preset=$2; shift 2 ;;
    --long) long=1; shift ;;
    *) break ;;
  esac
done

scripts/deps.sh
jobs=$(nproc)
cmake --preset "$preset" >/dev/null
if ! cmake --build --preset "$preset" -j "$jobs"; then
  # A compile that fails without a word has been seen once on a clean clone with a shared compiler
  # cache; building the rest straight with the compiler tells a real error from a cache fault.
  echo "build failed; free space and a second try without the compiler cache follow" >&2
  df -h . >&2 || true
  CCACHE_DISABLE=1 cmake --build --preset "$preset" -j "$jobs"
fi

# GUI tests need a display; without one the whole run goes under a private Xvfb.
run=()
if [[ -z ${DISPLAY:-} ]]; then run=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp"); fi
if ((long)); then
  # The presets leave the long label out, so these run on the tree directly.
  "${run[@]}" ctest --test-dir "build/$preset" -L long --output-on-failure -j "$jobs" "$@"
else
  "${run[@]}" ctest --preset "$preset" -j "$jobs" "$@"
fi
