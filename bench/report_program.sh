#!/usr/bin/env bash
# The report program over a long history: 10,000 whole games (1.2 million trial rows, about
# 170 MB of CSV), its wall time, CPU time and peak memory per run from /usr/bin/time.
# Targets: under 0.5 s wall on an idle machine, under 100 MB peak.
#   bash bench/report_program.sh [build-dir] [sessions] [runs]
# The build directory needs the targets dual_task_report and make_report_sample (a Release build:
# cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel -j2).
set -euo pipefail

BUILD=${1:-build-rel}
SESSIONS=${2:-10000}
RUNS=${3:-5}
REPORT="$BUILD/dual_task/dual_task_report"
SAMPLE="$BUILD/tests/make_report_sample"
for tool in "$REPORT" "$SAMPLE" /usr/bin/time; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 2; }
done

# The history is made once per size and kept, so runs compare the same files.
DATA="${TMPDIR:-/tmp}/dual_task_report_program_$SESSIONS"
if [ ! -f "$DATA/velmora_40_dual_task_switching_trials.csv" ]; then
  rm -rf "$DATA"
  "$SAMPLE" "$DATA" "$SESSIONS"
fi
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
echo "history: $SESSIONS sessions, $(($(wc -l <"$DATA/velmora_40_dual_task_switching_trials.csv") - 1)) trial rows," \
  "$(du -mL "$DATA" | cut -f1) MB; load average: $(cut -d' ' -f1-3 /proc/loadavg)"

best_wall=""
worst_rss=0
for run in $(seq 1 "$RUNS"); do
  /usr/bin/time -f "%e %U %S %M" -o "$OUT/time" "$REPORT" "$DATA" "$OUT/report.html" >/dev/null
  read -r wall user sys rss <"$OUT/time"
  echo "run $run: ${wall} s wall, ${user} s user, ${sys} s system, $((rss / 1024)) MB peak"
  if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
    best_wall=$wall
  fi
  [ "$rss" -gt "$worst_rss" ] && worst_rss=$rss
done
echo "best wall ${best_wall} s, highest peak $((worst_rss / 1024)) MB"
