#!/usr/bin/env bash
# How long the real desktop program takes to end once it is closed after a session, over a long
# history: on a virtual X display (Xvfb, keys by xdotool) a copy of the game whose records folder
# holds SESSIONS made-up games (their ranges kept by one build of the report beforehand, as after
# every earlier game) plays a short game, stops it with Esc (its report build starts), and is
# closed at once at the menu (SIGTERM, which the game takes like the window's close button). The
# time is from the close to the end of the process; the median of the runs is printed.
#   bench/report_exit_xvfb.sh BUILD_DIR [sessions, default 10000] [runs, default 5] [--during]
# With --during the game is closed during the game instead (its own end then asks for a build).
# BUILD_DIR holds dual_task/dual_task, dual_task/dual_task_report and tests/make_report_sample.
set -euo pipefail

BUILD=$(realpath "${1:?usage: bench/report_exit_xvfb.sh BUILD_DIR [sessions] [runs] [--during]}")
SESSIONS=${2:-10000}
RUNS=${3:-5}
WHEN=${4:-}
GAME_DIR="$BUILD/dual_task"
SAMPLE="$BUILD/tests/make_report_sample"
for tool in "$GAME_DIR/dual_task" "$GAME_DIR/dual_task_report" "$SAMPLE"; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 2; }
done
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/report_exit.XXXXXX")
XVFB=""
GAME=""
cleanup() {
  if [ -n "$GAME" ]; then kill "$GAME" 2>/dev/null || true; fi
  if [ -n "$XVFB" ]; then kill "$XVFB" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

HISTORY="${TMPDIR:-/tmp}/report_exit_history_$SESSIONS"
if [ ! -f "$HISTORY/velmora_40_dual_task_switching_trials.csv" ]; then
  rm -rf "$HISTORY"
  "$SAMPLE" "$HISTORY" "$SESSIONS" >/dev/null
fi

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
XVFB=$!
for _ in $(seq 100); do
  [ -s "$WORK/display" ] && [ -z "$(tail -c1 "$WORK/display")" ] && break
  sleep 0.1
done
DISPLAY=":$(head -n1 "$WORK/display")"
export DISPLAY
echo "history: $SESSIONS sessions; load average: $(cut -d' ' -f1-3 /proc/loadavg)"

now() { date +%s.%N; }
: >"$WORK/times"
for run in $(seq 1 "$RUNS"); do
  rm -rf "$WORK/run"
  mkdir -p "$WORK/run"
  cp -r "$GAME_DIR" "$WORK/run/game"
  cp -r "$HISTORY" "$WORK/run/session_logs"
  # The ranges of the earlier games, kept as the game's own builds keep them.
  "$GAME_DIR/dual_task_report" "$WORK/run/session_logs" "$WORK/run/session_logs/velmora_40_dual_task_switching_report.html" >/dev/null
  SDL_AUDIODRIVER=dummy "$WORK/run/game/dual_task" >"$WORK/run/stdout" 2>"$WORK/run/stderr" &
  GAME=$!
  window=""
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --pid "$GAME" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no window of the game" >&2; exit 1; }
  timeout 10 xdotool windowfocus --sync "$window"
  sleep 0.5
  xdotool key space
  sleep 0.6
  for _ in 1 2 3; do
    xdotool key space
    sleep 1.7
  done
  if [ "$WHEN" != --during ]; then
    xdotool key Escape
    sleep 0.05  # at the menu; the report of the game just stopped is being built
  fi
  start=$(now)
  kill -TERM "$GAME"
  wait "$GAME" || true
  end=$(now)
  GAME=""
  took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
  echo "run $run: ${took} s from the close to the end"
  echo "$took" >>"$WORK/times"
  grep -v "record file header not recognised" "$WORK/run/stderr" | sed "s/^/  stderr: /" | head -n 5 || true
done
sort -n "$WORK/times" | awk '{ v[NR] = $1 } END { printf "median %.3f s over %d runs\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, NR }'
