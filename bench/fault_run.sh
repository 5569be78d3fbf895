#!/usr/bin/env bash
# Longer fault run of the real desktop program: RUNS runs of SESSIONS games each, on a virtual
# X display, while open, write (failing or cut short), fsync, ftruncate and pread of the record files
# fail at random (libfiu) with probability P; after every run the session_logs folder is
# checked against what the game named lost on its standard error (tests/program/check_logs.py).
#
#   bench/fault_run.sh [runs, default 10] [seed, default random] [sessions, default 6] [p, 0.3]
#   GAME=build-dir/dual_task bench/fault_run.sh ...   (default build-program/dual_task)
#   PROCS=2 bench/fault_run.sh ...   two games at once per run, on displays of their own, sharing
#                                    one session_logs folder (each with faults of its own)
#
# Run i uses seed SEED+i for both the keys played and libfiu's draws, so a failing run is
# replayed with: bench/fault_run.sh 1 <its seed>; closely, since how short a write is cut is
# not seeded (SHORT=no leaves short writes out, and then a run replays exactly).
# KEEP=1 keeps the runs' folders.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10}"
seed="${2:-$((RANDOM * 32768 + RANDOM))}"
sessions="${3:-6}"
p="${4:-0.3}"
short=short
if [ "${SHORT:-yes}" = no ]; then short=""; fi
procs="${PROCS:-1}"
# shellcheck source=tests/program/lib.sh
source tests/program/lib.sh
GAME_SRC="$(game_dir_of "${GAME:-build-program/dual_task}")"
need_tools Xvfb xdotool python3 fiu-run
WORK="$(mktemp -d "${TMPDIR:-/tmp}/fault-run.XXXXXX")"
echo "fault run: $runs runs of $sessions games by $procs game(s) at once, failure probability $p," \
  "seeds $seed..$((seed + runs - 1))"

declare -A total=()
keys=(sessions_written sessions_lost trial_rows trials_lost unsynced partial phantom open_faults
  write_faults fsync_faults ftruncate_faults pread_faults)
# tests/report_figures prints the report's sessions of a folder (built with the tests).
FIGURES="${FIGURES:-$(dirname "${GAME:-build-program/dual_task}")/tests/report_figures}"
for k in "${keys[@]}"; do total[$k]=0; done
failed_seeds=()
started=$SECONDS
for ((i = 0; i < runs; i++)); do
  s=$((seed + i))
  set +e
  (
    set -e
    CASE_NAME="seed $s"
    trap stop_run EXIT
    new_run "run-$s"
    shared="$RUN" others=()
    # The other games of the run play at the same time, into the first one's folder.
    for ((k = 2; k <= procs; k++)); do
      (
        CASE_NAME="seed $s, game $k"
        trap stop_run EXIT
        new_run "run-$s.game$k"
        rmdir "$RUN/session_logs"
        ln -s "$shared/session_logs" "$RUN/session_logs"
        fiu_play "$((s + 1000 * k))" "$sessions" "$p" "$short"
        expect_exit_zero
        [ "$PROBLEMS" -eq 0 ]
      ) >"$WORK/run-$s.game$k.out" 2>&1 &
      others+=("$!")
    done
    fiu_play "$s" "$sessions" "$p" "$short"
    expect_exit_zero
    for ((k = 2; k <= procs; k++)); do
      wait "${others[k - 2]}" || problem "game $k: $(tail -n 3 "$WORK/run-$s.game$k.out")"
      cat "$WORK/run-$s.game$k/stderr" >>"$RUN/stderr"
    done
    # The report's own reading of the folder, if its figures program was built beside the game.
    report_args=()
    if [ -x "$FIGURES" ]; then
      report_args=(--report-sessions "$(($("$FIGURES" "$RUN/session_logs" | wc -l) - 1))")
    fi
    check_records --sessions "$((sessions * procs))" --status stopped --stats \
      --writers "$procs" "${report_args[@]}"
    [ "$PROBLEMS" -eq 0 ]
  ) >"$WORK/run-$s.out" 2>&1
  status=$?
  set -e
  stats="$(grep '^stats ' "$WORK/run-$s.out" || true)"
  for k in "${keys[@]}"; do
    v="$(sed -n "s/.* $k=\([0-9]*\).*/\1/p" <<<"$stats")"
    total[$k]=$((total[$k] + ${v:-0}))
  done
  if [ "$status" -ne 0 ]; then
    failed_seeds+=("$s")
    echo "run $((i + 1)) seed $s FAILED:"
    sed 's/^/  /' "$WORK/run-$s.out"
  else
    echo "run $((i + 1)) seed $s: ${stats#stats }"
  fi
done

echo "runs:                       $runs ($((SECONDS - started)) s)"
echo "sessions played:            $((runs * sessions * procs))"
echo "session rows written:       ${total[sessions_written]}"
echo "session rows named lost:    ${total[sessions_lost]}"
echo "trial rows checked:         ${total[trial_rows]}"
echo "trial rows named lost:      ${total[trials_lost]}"
echo "rows named not synced:      ${total[unsynced]}"
echo "partial rows named:         ${total[partial]}"
echo "phantom or missed sessions:  ${total[phantom]} (the report's count against the files')"
echo "faults named by the game:    open ${total[open_faults]}, write ${total[write_faults]}," \
  "fsync ${total[fsync_faults]}, ftruncate ${total[ftruncate_faults]}, pread ${total[pread_faults]}"
echo "                            (the game's own account; libfiu keeps no count, and a fault"
echo "                            that a later try made good is named by its reason once a run)"
echo "failed runs:                ${#failed_seeds[@]}" \
  "${failed_seeds[*]:+(seeds ${failed_seeds[*]})}"
if [ -n "${KEEP:-}" ]; then echo "folders kept: $WORK"; else rm -rf "$WORK"; fi
[ "${#failed_seeds[@]}" -eq 0 ]
