#!/usr/bin/env bash
# CPU share of the real desktop program on a virtual X display (Xvfb, keys by xdotool), per
# still screen: the process's own CPU ticks (utime + stime in /proc/<pid>/stat) over a fixed
# wall time. The question is measured at the window's opening size (the logical screen, shown
# unscaled) and again with the window resized larger and smaller, where it is shown scaled.
#   bench/idle_cpu_xvfb.sh build-rel/dual_task/dual_task [seconds, default 10]
set -euo pipefail
exe="$1"
seconds="${2:-10}"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
game=""
logs="$(mktemp -d)"
cleanup() {
  if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; fi
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$logs"
}
trap cleanup EXIT
sleep 1
# A copy of the game directory keeps the session rows of this run out of the build's log.
cp -r "$(dirname "$exe")" "$logs/game"
DISPLAY="$display" SDL_AUDIODRIVER=dummy "$logs/game/$(basename "$exe")" >/dev/null 2>&1 &
game=$!
sleep 2
hz="$(getconf CLK_TCK)"
ticks() { awk '{ print $14 + $15 }' "/proc/$game/stat"; }
key() { DISPLAY="$display" xdotool key "$1"; }
measure() {
  sleep 1  # the screen's first drawing is not idling
  local t0 t1
  t0="$(ticks)"
  sleep "$seconds"
  t1="$(ticks)"
  awk -v d="$((t1 - t0))" -v hz="$hz" -v s="$seconds" -v what="$1" \
    'BEGIN { printf "%-20s %5.2f %% of a core\n", what, 100 * d / hz / s }'
}
measure "menu"
key i
measure "guide"
key Escape
key space
measure "question"
window="$(DISPLAY="$display" xdotool search --pid "$game" | head -n 1)"
resize() { DISPLAY="$display" xdotool windowsize "$window" "$1" "$2"; }
resize 1600 1000
measure "question, larger"
resize 1000 640
measure "question, smaller"
for _ in 1 2 3 4 5 6; do
  key space
  sleep 1.6
done
measure "level summary"
