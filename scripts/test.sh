#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh                 the default tree (build/default)
#   scripts/test.sh --preset tsan   or asan: the same tests under a sanitizer
#   scripts/test.sh --long          only the soak and other runs labelled long, which the default run leaves out
#   scripts/test.sh -j N            N jobs for the build and for the tests (default: every core for the
#                                   build, half as many again for the tests)
# Other arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
long=0
# Every processor this process may use; nproc would also follow OpenMP's thread limits, which say
# nothing of a build.
jobs=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
# The tests that drive the running program spend most of their time waiting for it to draw or answer
# (two processors were a third busy under two of them): a run given no -j starts half as many tests
# again as it has processors (on two, 11 minutes in place of 13).
test_jobs=$((jobs + jobs / 2))
ctest_args=()
while (($#)); do
  case $1 in
    --preset) preset=$2; shift 2 ;;
    --long) long=1; shift ;;
    # The jobs asked for hold for the build as much as for the tests: a shared machine asks for fewer.
    -j | --parallel) jobs=${2:-}; test_jobs=$jobs; shift $(($# > 1 ? 2 : 1)) ;;
    -j*) jobs=${1#-j}; test_jobs=$jobs; shift ;;
    --parallel=*) jobs=${1#--parallel=}; test_jobs=$jobs; shift ;;
    *) ctest_args+=("$1"); shift ;;
  esac
done
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "test.sh: -j takes a number of jobs, not \"$jobs\"" >&2
  exit 2
fi

scripts/deps.sh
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
if [[ -z ${DISPLAY:-} ]]; then run=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset"); fi
if ((long)); then
  # The presets leave the long label out, so these run on the tree directly.
  "${run[@]}" ctest --test-dir "build/$preset" -L long --output-on-failure -j "$test_jobs" "${ctest_args[@]}"
else
  "${run[@]}" ctest --preset "$preset" -j "$test_jobs" "${ctest_args[@]}"
fi
