#!/usr/bin/env bash
# Renders the owner's manual's picture of the main window: starts the program under a private
# Xvfb with a fresh PLEKTRA_HOME (nothing of the user's is read or written), waits for its window and
# saves that window as a PNG.
#   docs/manual/take_screenshot.sh <path of Plektra> <output.png>
# The picture kept in docs/manual/screens/ is made by this script:
#   docs/manual/take_screenshot.sh build/default/app/Plektra docs/manual/screens/main-window.png
set -euo pipefail
app=$(realpath "$1")
out=$2
for tool in Xvfb xdotool import xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "take_screenshot: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb=""
app_pid=""
# The device daemon the program started stays a few seconds after it and writes below the settings
# folder when it ends: the folder goes once no daemon serves inside it.
daemon_in_work() {
  grep -qsF -- "$work" /proc/[0-9]*/cmdline 2>/dev/null
}
finish() {
  [[ -n $app_pid ]] && kill -TERM "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
  for _ in $(seq 300); do daemon_in_work || break; sleep 0.1; done
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# Xvfb picks a free display itself and writes its number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Every outside address points at a closed port of this machine.
PLEKTRA_HOME=$work/home LANGUAGE=en LC_ALL=C.UTF-8 "$app" --sound=null >"$work/log" 2>&1 &
app_pid=$!
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name '^Plektra$' 2>/dev/null | head -n 1 || true)
  [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || { echo "take_screenshot: Plektra opened no window" >&2; cat "$work/log" >&2; exit 1; }
# The first frames are painted after the window maps.
sleep 2
mkdir -p "$(dirname "$out")"
import -window "$window" "$work/shot.png"
mv "$work/shot.png" "$out"
