#!/usr/bin/env bash
# Installs what is missing, builds Plektra and starts it. With no display, Plektra runs under a private
# Xvfb and a screenshot of its window is saved to build/screenshot.png.
#   scripts/run.sh            start (Ctrl+C ends it under Xvfb)
#   scripts/run.sh --shot     under Xvfb: take the screenshot, close Plektra, and exit
set -euo pipefail
cd "$(dirname "$0")/.."

shot_only=0
[[ ${1:-} == --shot ]] && shot_only=1

scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target Plektra
app=build/default/app/Plektra

if [[ -n ${DISPLAY:-} && $shot_only -eq 0 ]]; then
  exec "$app"
fi

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

"$app" &
app_pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Plektra$' 2>/dev/null | head -n 1 || true)
  [[ -n $window ]] && break
  sleep 0.2
done
if [[ -z $window ]]; then
  echo "Plektra opened no window" >&2
  kill $app_pid 2>/dev/null || true
  exit 1
fi
sleep 1
import -window root build/screenshot.png
echo "Screenshot of Plektra's window: build/screenshot.png"

if ((shot_only)); then
  kill -TERM $app_pid
  wait $app_pid
  exit $?
fi
echo "Plektra runs on $DISPLAY (Ctrl+C ends it)"
trap 'kill -TERM $app_pid 2>/dev/null || true; wait $app_pid; kill $xvfb 2>/dev/null || true' INT TERM EXIT
wait $app_pid
