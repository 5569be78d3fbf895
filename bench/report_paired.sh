#!/usr/bin/env bash
# The report program against an earlier build of it, run by turns on the same files so that the
# machine's load falls on both alike: CPU time (user + system) and peak memory from /usr/bin/time,
# medians over the runs. The new build is timed twice per turn: cold (no ranges kept beside the
# records, as on the first build of a folder) and warm (the ranges kept by the build before, as
# after every game but the first). With people 0 it is timed a third time, "next": one more game
# appended to the files after the warm build, as the game rebuilds the page after a session.
#   bash bench/report_paired.sh OLD_REPORT NEW_BUILD_DIR [sessions] [people] [runs]
# With people 0 (the default) one folder of `sessions` games; otherwise a care centre's folder of
# that many people of `sessions` games each. OLD_REPORT is the dual_task_report of the earlier
# build (e.g. commit 1809570 built from `git archive` in /tmp); NEW_BUILD_DIR a Release build with
# dual_task_report and make_report_sample.
# OLD_REPORT `reader` takes NEW_BUILD_DIR's bench/minimal_reader in its place: the same files read
# as CSV and nothing more, the floor the program's CPU time is held against (its runs see the
# range cache that the build before left, a few KB beside the records).
set -euo pipefail

OLD=${1:?usage: bench/report_paired.sh OLD_REPORT NEW_BUILD_DIR [sessions] [people] [runs]}
BUILD=${2:?usage: bench/report_paired.sh OLD_REPORT NEW_BUILD_DIR [sessions] [people] [runs]}
SESSIONS=${3:-10000}
PEOPLE=${4:-0}
RUNS=${5:-5}
NEW="$BUILD/dual_task/dual_task_report"
LABEL=old
if [ "$OLD" = reader ]; then
  OLD="$BUILD/bench/minimal_reader"
  LABEL=reader
fi
SAMPLE="$BUILD/tests/make_report_sample"
for tool in "$OLD" "$NEW" "$SAMPLE" /usr/bin/time; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 2; }
done
CACHE=velmora_40_dual_task_switching_report_cache.csv

DATA="${TMPDIR:-/tmp}/dual_task_report_paired_${SESSIONS}_$PEOPLE"
if [ ! -d "$DATA" ]; then
  if [ "$PEOPLE" -eq 0 ]; then
    "$SAMPLE" "$DATA" "$SESSIONS" >/dev/null
  else
    for p in $(seq 1 "$PEOPLE"); do
      "$SAMPLE" "$DATA/person_$p/session_logs" "$SESSIONS" "$p" >/dev/null
    done
  fi
fi
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
echo "folder: $DATA ($(du -smL "$DATA" | cut -f1) MB, $PEOPLE people); load average: $(cut -d' ' -f1-3 /proc/loadavg)"

# One timed run: prints "cpu_seconds peak_kb".
timed() {
  /usr/bin/time -f "%U %S %M" -o "$OUT/time" "$@" >/dev/null 2>"$OUT/stderr" ||
    { cat "$OUT/stderr" >&2; exit 1; }
  awk '{ printf "%.3f %d\n", $1 + $2, $3 }' "$OUT/time"
}
args() {  # the program's arguments: the single report goes to a file of its own
  if [ "$PEOPLE" -eq 0 ]; then echo "$DATA $OUT/$1.html"; else echo "$DATA"; fi
}
drop_caches() { find "$DATA" -name "$CACHE" -delete; }

: >"$OUT/old"
: >"$OUT/cold"
: >"$OUT/warm"
: >"$OUT/next"
drop_caches
# One more game, of a day after every other: its rows without their header lines.
"$SAMPLE" "$OUT/game" 1 99 >/dev/null
for kind in sessions trials; do
  tail -n +2 "$OUT/game/velmora_40_dual_task_switching_$kind.csv" | sed 's/2026-01-01T/2099-01-01T/g' >"$OUT/$kind.more"
done
for run in $(seq 1 "$RUNS"); do
  # shellcheck disable=SC2046  # the arguments are paths without spaces
  old=$(timed "$OLD" $(args old))
  drop_caches
  # shellcheck disable=SC2046
  cold=$(timed "$NEW" $(args new))
  # shellcheck disable=SC2046
  warm=$(timed "$NEW" $(args new))
  next=""
  if [ "$PEOPLE" -eq 0 ]; then
    sizes=()
    for kind in sessions trials; do
      file="$DATA/velmora_40_dual_task_switching_$kind.csv"
      sizes+=("$(stat -c %s "$file")")
      cat "$OUT/$kind.more" >>"$file"
    done
    # shellcheck disable=SC2046
    next=$(timed "$NEW" $(args new))
    truncate -s "${sizes[0]}" "$DATA/velmora_40_dual_task_switching_sessions.csv"
    truncate -s "${sizes[1]}" "$DATA/velmora_40_dual_task_switching_trials.csv"
    echo "$next" >>"$OUT/next"
    next=", new next $next"
  fi
  echo "run $run: $LABEL $old, new cold $cold, new warm $warm$next (CPU s, peak KB)"
  echo "$old" >>"$OUT/old"
  echo "$cold" >>"$OUT/cold"
  echo "$warm" >>"$OUT/warm"
done
drop_caches

median() { sort -n -k"$2" "$1" | awk -v k="$2" '{ v[NR] = $k } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
old_cpu=$(median "$OUT/old" 1)
kinds="old cold warm"
[ "$PEOPLE" -eq 0 ] && kinds+=" next"
for kind in $kinds; do
  cpu=$(median "$OUT/$kind" 1)
  peak=$(median "$OUT/$kind" 2)
  name=$kind
  [ "$kind" = old ] && name=$LABEL
  echo "$name: median CPU ${cpu} s ($(awk -v a="$cpu" -v b="$old_cpu" 'BEGIN { printf "%.2f", a / b }')x $LABEL), median peak $((peak / 1024)) MB"
done
