#!/usr/bin/env bash
# Runs the fuzz targets, a few at a time, each for a while on its seeds (corpus/<name>) and the inputs
# that once failed (regressions/<name>), and fails on a finding (a crash, a sanitizer report, a broken
# check of the target's own, a timeout, running out of memory), on a target that ended any other way
# than by its time, and on a file a target left in its temporary folder or its home. Each target has
# a temporary folder and a home of its own inside one folder of this run in $TMPDIR (the system's
# temporary folder when unset), which goes when the run ends; what a run found is kept in the build
# tree. Builds the fuzz targets first, in the fuzz preset's tree that the long sanitizer_presets_build
# builds whole (up to date there, nothing is built twice).
#   fuzz/run.sh [--seconds N] [--jobs N] [TARGET...]   TARGET as in fuzz/CMakeLists.txt (media_read)
#   --seconds N   each target's time (20)
#   --jobs N      targets at once (3: the machine may be shared)
#   PLEKTRA_SANITIZER_BUILD_DIR  the folder of the trees (build: the fuzz tree is build/fuzz)
#   PLEKTRA_SANITIZER_JOBS       jobs for the build (4)
#   PLEKTRA_FUZZ_ARGS            further libFuzzer options for every target (-max_len=... -dict=...)
# New inputs a run found go nowhere: the seeds stay as they are. Findings: <tree>/findings/<name>-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=20
jobs=3
targets=()
while (($#)); do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
for n in "$seconds" "$jobs"; do
  if ! [[ $n =~ ^[1-9][0-9]*$ ]]; then
    echo "run.sh: --seconds and --jobs take a number, not \"$n\"" >&2
    exit 2
  fi
done

# A test run preloads its outside-host guard into what it starts: a sanitizer's runtime refuses to
# start behind another preloaded library (the fuzz targets and the build's generators are sanitized).
unset LD_PRELOAD
tree=${PLEKTRA_SANITIZER_BUILD_DIR:-build}/fuzz
if [[ ! -f $tree/CMakeCache.txt ]]; then
  cmake --preset fuzz -B "$tree" >/dev/null
fi
if ((${#targets[@]} == 0)); then
  mapfile -t targets < <(cmake --build "$tree" --target help | sed -n 's/^\(fuzz_[a-z0-9_]*\):.*/\1/p' | sed 's/^fuzz_//' | sort -u)
fi
if ((${#targets[@]} == 0)); then
  echo "run.sh: the fuzz tree $tree has no fuzz target" >&2
  exit 1
fi
cmake --build "$tree" -j "${PLEKTRA_SANITIZER_JOBS:-4}" --target "${targets[@]/#/fuzz_}"

findings=$tree/findings
mkdir -p "$findings"
run=$(mktemp -d "${TMPDIR:-/tmp}/plektra-fuzz-run.XXXXXX")
trap 'rm -rf "$run"' EXIT
# A unit that takes this long is a finding of its own (a parser that holds on for ever); the slowest
# targets take a fifth of a second a unit on a busy machine.
unit_seconds=30
read -r -a extra <<<"${PLEKTRA_FUZZ_ARGS:-}"

one() {
  local name=$1 own=$run/$1
  mkdir -p "$own/tmp" "$own/home" "$own/new"
  local inputs=()
  for dir in fuzz/corpus/$name fuzz/regressions/$name; do
    [[ -d $dir ]] && inputs+=("$dir")
  done
  local options=(-max_total_time="$seconds" -max_len=65536 -timeout="$unit_seconds" -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$findings/$name-")
  [[ -f fuzz/$name.dict ]] && options+=(-dict="fuzz/$name.dict")
  local began=$SECONDS status=0
  env TMPDIR="$own/tmp" HOME="$own/home" XDG_CONFIG_HOME="$own/home/.config" XDG_CACHE_HOME="$own/home/.cache" \
    XDG_DATA_HOME="$own/home/.local/share" "$tree/fuzz/fuzz_$name" "${options[@]}" "${extra[@]}" "$own/new" "${inputs[@]}" \
    >"$own/log" 2>&1 </dev/null || status=$?
  local left
  left=$(find "$own/tmp" "$own/home" -mindepth 1 -maxdepth 3 | sed "s|^$own/||" | head -5 | tr '\n' ' ')
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$own/log" | tail -1)
  local result=clean
  if ((status != 0)); then
    result="FINDING (exit $status)"
  elif [[ -z $runs ]]; then
    result="ended without its figures"
  elif [[ -n $left ]]; then
    result="LEFT FILES: $left"
  fi
  printf '%-18s %12s %6d s  %s\n' "$name" "${runs:-?}" $((SECONDS - began)) "$result" >"$own/row"
  if [[ $result != clean ]]; then
    {
      echo "== $name: $result; the end of its output:"
      tail -40 "$own/log"
    } >"$own/said"
    return 1
  fi
}

active=0
for name in "${targets[@]}"; do
  if ((active >= jobs)); then
    wait -n || true
    active=$((active - 1))
  fi
  one "$name" &
  active=$((active + 1))
done
wait || true

failed=0
printf '%-18s %12s %8s  %s\n' target executions time result
for name in "${targets[@]}"; do
  if [[ -f $run/$name/row ]]; then
    cat "$run/$name/row"
  else
    printf '%-18s %12s %8s  %s\n' "$name" ? ? "did not end"
    failed=1
  fi
  [[ -f $run/$name/said ]] && failed=1
done
for name in "${targets[@]}"; do
  cat "$run/$name/said" 2>/dev/null || true
done
exit "$failed"
