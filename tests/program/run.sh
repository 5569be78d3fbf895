#!/usr/bin/env bash
# The real desktop program on a virtual X display, ended in the ways a player's machine ends it,
# and its record files checked afterwards: each file begins with its header, lines are whole
# rows ending in CR LF, every session is written once or named lost on standard error, and each
# session's trial rows match its answers.
#
#   tests/program/run.sh <build-dir or game-dir> [case ...]
#
# Cases: checker sighup display_lost same_second clock_change fiu three_games full_disk links
# changed_header lock_released lock_held_at_exit (all when none is named).
# KEEP=1 keeps the scratch directory of each case for a look afterwards.
set -euo pipefail

usage() {
  echo "usage: $0 <build-dir or game-dir> [case ...]; cases: ${ALL_CASES[*]}" >&2
  exit 2
}
ALL_CASES=(checker sighup display_lost same_second clock_change fiu three_games full_disk links
  changed_header lock_released lock_held_at_exit)
[ "$#" -ge 1 ] || usage
# shellcheck source=tests/program/lib.sh
source "$(dirname "$0")/lib.sh"
GAME_SRC="$(game_dir_of "$1")" || usage
shift
if [ "$#" -gt 0 ]; then CASES=("$@"); else CASES=("${ALL_CASES[@]}"); fi
need_tools Xvfb xdotool python3
WORK="$(mktemp -d "${TMPDIR:-/tmp}/program-records.XXXXXX")"
if [ -z "${KEEP:-}" ]; then trap 'rm -rf "$WORK"' EXIT; fi

# The checker itself, on folders with one fault each.
case_checker() {
  local out="$WORK/checker.out"
  if ! python3 "$PROGRAM_TESTS/test_check_logs.py" >"$out" 2>&1; then
    cat "$out" >&2
    fail "the record checker misses a fault (above)"
  fi
}

# A hang-up (the terminal closed, the session logged out) ends the game like closing it: the
# open session is written "stopped" and the program exits 0.
case_sighup() {
  new_run sighup
  start_display
  start_game
  key space
  sleep 0.5
  answer 0
  answer 1
  answer 0
  signal_game HUP
  wait_exit 10
  expect_exit_zero
  check_records --sessions 1 --answers 3 --status stopped --no-loss
}

# The display going away (X server ended, remote session dropped) loses no session either.
case_display_lost() {
  new_run display_lost
  start_display
  start_game
  key space
  sleep 0.5
  answer 0
  answer 1
  kill "$XVFB_PID"
  wait_exit 10
  expect_exit_zero
  check_records --sessions 1 --answers 2 --status stopped --no-loss
}

# Waits until a wall-clock second has just begun, so that keys sent now are taken within it.
wait_second_start() {
  local _
  for _ in $(seq 40); do
    [ "$(date +%N | cut -c1)" = 0 ] && return 0
    sleep 0.03
  done
}

# Two games begun in the same second, with different numbers of answers: each keeps its own
# trial rows, in the files and in the report made from them.
case_same_second() {
  new_run same_second
  start_display
  start_game
  wait_second_start
  # Game one: started, answered at once (first option), stopped; game two started, all in the
  # same frame or the next.
  key space space Escape space
  local _ starts rows
  for _ in $(seq 50); do
    [ "$(trial_rows)" -ge 1 ] && [ "$(session_rows | wc -l)" -ge 1 ] && break
    sleep 0.1
  done
  sleep "$FEEDBACK_WAIT"
  answer 1
  answer 1
  key Escape
  sleep 0.5
  signal_game TERM
  wait_exit 10
  expect_exit_zero
  rows="$(session_rows | wc -l)"
  starts="$(session_rows | cut -d, -f3 | sort -u | wc -l)"
  [ "$rows" -eq 2 ] || fail "expected 2 session rows, found $rows"
  [ "$starts" -eq 1 ] || fail "the two games did not start in the same second (machine too" \
    "busy?): $(session_rows | cut -d, -f3 | tr '\r\n' '  ')"
  check_records --sessions 2 --answers 1,2 --status stopped --no-loss

  local report="$GAME_SRC/dual_task_report" out="$RUN/report.out"
  [ -x "$report" ] || fail "no dual_task_report beside the game in $GAME_SRC"
  "$report" "$RUN/session_logs" "$RUN/report.html" >"$out" 2>"$RUN/report.err" ||
    fail "dual_task_report failed: $(cat "$RUN/report.err")"
  local summary
  summary="$(tail -n1 "$out")"
  echo "  report: $summary"
  [[ "$summary" == "2 sessions from "* ]] || problem "the report does not count 2 sessions"
  local dropped
  dropped="$(grep -oE '[0-9]+ (duplicates|conflicting)' <<<"$summary" | grep -v '^0 ' || true)"
  [ -z "$dropped" ] ||
    problem "the report left out trial rows of one game as clashing with the other's: $dropped"
  if grep -q "문제마다 남긴 기록이 없어서" "$RUN/report.html"; then
    problem "the report shows the last game without its trial rows (given to the other game)"
  fi
}

# Summer time ends while games are played (New York, 2026-11-01: at 02:00 EDT the clocks go back
# to 01:00 EST). libfaketime sets the wall clock to 01:59:40 EDT and lets it run; the monotonic
# clock that times frames and answers stays real. A game begun before the change and one begun
# after it must be listed in the order they were played, although the second's local time is the
# earlier one.
case_clock_change() {
  local lib figures
  lib="$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketimeMT\.so\.1$' | head -n1 || true)"
  [ -n "$lib" ] || fail "libfaketime is needed (Debian package faketime)"
  figures="$(dirname "$GAME_SRC")/tests/report_figures"
  [ -x "$figures" ] || fail "no report_figures beside the game's build ($figures)"
  new_run clock_change
  start_display
  local change=1793512800 begun  # 2026-11-01 06:00:00 UTC
  begun="$(date +%s)"
  # Preloaded here rather than through the faketime command, which would run the game as a
  # child of its own, under another process id.
  start_game env TZ=America/New_York FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$lib" \
    FAKETIME="-$((begun - (change - 20)))"
  key space
  sleep 0.5
  answer 0
  key Escape
  # The game's clock read change - 20 s at `begun`: wait until it is past the change.
  while [ "$(date +%s)" -lt $((begun + 24)) ]; do sleep 0.5; done
  key space
  sleep 0.5
  answer 0
  key Escape
  sleep 0.5
  signal_game TERM
  wait_exit 10
  expect_exit_zero
  check_records --sessions 2 --answers 1,1 --status stopped --no-loss
  local starts
  starts="$(session_rows | cut -d, -f3 | tr -d '\r' | tr '\n' ' ')"
  echo "  session rows begun at: $starts"
  [[ "$starts" == "2026-11-01T01:59:"*" 2026-11-01T01:00:"* ]] ||
    fail "the games did not straddle the change: $starts"
  local order
  order="$("$figures" "$RUN/session_logs" | tail -n +2 | cut -d, -f1 | tr -d '"' | tr '\n' ' ')"
  echo "  the report's order: $order"
  [[ "$order" == "2026-11-01T01:59:"*" 2026-11-01T01:00:"* ]] ||
    problem "the report lists the game begun after the change first: $order"
}

# Random failures of open, write, fsync, ftruncate and pread on the record files while several games
# are played, with fixed seeds, so a failure here replays the same way (bench/fault_run.sh adds
# writes cut short, at the cost of exact replay). Seed 11 at 30 % has failed rows written by a
# later retry and failed syncs; seed 16 at 50 % also has session and trial rows still unwritten
# at the end, which the game must name.
case_fiu() {
  need_tools fiu-run || fail "libfiu's tools are needed (Debian package fiu-utils)"
  local run seed p earlier=() faults=() classes="open,write,fsync,pread"
  for run in 11:0.3 16:0.5; do
    seed="${run%:*}" p="${run#*:}"
    new_run "fiu-$seed"
    echo "  seed $seed, failure probability $p"
    fiu_play "$seed" 4 "$p"
    expect_exit_zero
    # Between the two runs every class of fault reaches the writer (ftruncate only runs after
    # a write cut short, which bench/fault_run.sh adds); one never named was never injected.
    # Not each run alone: the report's thread opens files too, and draws from the same
    # generator at moments the window system decides.
    [ "${#earlier[@]}" -gt 0 ] && faults=(--faults "$classes" "${earlier[@]}")
    check_records --sessions 4 --status stopped "${faults[@]}"
    earlier+=(--faults-from "$RUN/stderr")
    stop_run
  done
}

# Three games at once writing into one folder while their record calls fail at random, writes
# cut short included: the case where one game leaves a row without its LF and another cannot
# read the file's end. Two short runs of bench/fault_run.sh with fixed seeds (cut-short writes
# are not seeded, so a run does not replay exactly).
case_three_games() {
  need_tools fiu-run || fail "libfiu's tools are needed (Debian package fiu-utils)"
  PROCS=3 GAME="$GAME_SRC" TMPDIR="$WORK" bash "$PROGRAM_TESTS/../../bench/fault_run.sh" 2 40 4 ||
    fail "the three games' records do not hold together (above)"
}

# A disk that is full while two questions are answered and the game is stopped, then has room
# again: the waiting rows land, behind their header, once each.
case_full_disk() {
  new_run full_disk
  local logs="$RUN/session_logs" err
  if ! err="$(mount -t tmpfs -o size=64k,mode=0755 tmpfs "$logs" 2>&1)"; then
    echo "SKIP: full_disk: cannot mount a small tmpfs here: $err"
    return 0
  fi
  MOUNTED="$logs"
  dd if=/dev/zero of="$logs/filler" bs=4096 >/dev/null 2>&1 || true
  if printf x 2>/dev/null >"$logs/probe" && [ -s "$logs/probe" ]; then
    fail "the tmpfs still takes data after filling it"
  fi
  rm -f "$logs/probe"
  start_display
  start_game
  key space
  sleep 0.5
  CONFIRM=no answer 0
  CONFIRM=no answer 1
  key Escape
  sleep 0.5
  local held
  held="$(cat "$logs"/*.csv 2>/dev/null | wc -c || true)"
  [ "$held" -eq 0 ] || fail "$held bytes of records were written while the disk was full"
  rm "$logs/filler"
  key space
  sleep 0.5
  CONFIRM=no answer 0
  key Escape
  sleep 0.5
  signal_game TERM
  wait_exit 10
  expect_exit_zero
  check_records --sessions 2 --answers 2,1 --status stopped --no-loss
}

# Another program (a sync tool, a hung copy of the game) holding both record files' flocks, in a
# process group of its own, for at most SECONDS; HOLDER is its id.
HOLDER=""
hold_record_locks() {
  local logs="$RUN/session_logs" _
  setsid flock "$logs/velmora_40_dual_task_switching_sessions.csv" \
    flock "$logs/velmora_40_dual_task_switching_trials.csv" sleep "$1" &
  HOLDER=$!
  for _ in $(seq 100); do
    flock -n "$logs/velmora_40_dual_task_switching_trials.csv" true 2>/dev/null || return 0
    sleep 0.05
  done
  fail "the other program did not take the locks"
}
release_record_locks() {
  kill -- "-$HOLDER" 2>/dev/null || true
  wait "$HOLDER" 2>/dev/null || true
}

# The locks are held while a game is played and given back after it: every key is taken, and the
# rows that waited land once each, in order, without a later row.
case_lock_released() {
  new_run lock_released
  hold_record_locks 60
  start_display
  start_game
  key space
  sleep 0.5
  CONFIRM=no answer 0
  CONFIRM=no answer 1
  key Escape
  sleep 0.5
  [ "$(trial_rows)" -eq 0 ] || problem "rows were written while the lock was held"
  release_record_locks
  local _
  for _ in $(seq 100); do
    [ "$(trial_rows)" -ge 2 ] && [ "$(session_rows | wc -l)" -ge 1 ] && break
    sleep 0.1
  done
  [ "$(session_rows | wc -l)" -ge 1 ] || problem "the waiting rows were not written within 10 s"
  signal_game TERM
  wait_exit 10
  expect_exit_zero
  grep -q "(record write failed, tried again): locked by another program" "$RUN/stderr" ||
    problem "the game never met the lock"
  check_records --sessions 1 --answers 2 --status stopped --no-loss
}

# The locks are never given back while the game runs: it still ends at once when asked, and
# names every row it could not write, with the reason.
case_lock_held_at_exit() {
  new_run lock_held_at_exit
  hold_record_locks 60
  start_display
  start_game
  key space
  sleep 0.5
  CONFIRM=no answer 0
  CONFIRM=no answer 1
  key Escape
  sleep 0.5
  signal_game TERM
  wait_exit 10
  release_record_locks
  expect_exit_zero
  local file rows
  for file in trials:2 sessions:1; do
    rows="${file#*:}"
    grep -qF "_${file%:*}.csv: locked by another program ($rows row" "$RUN/stderr" ||
      problem "the ${file%:*} file's $rows row(s) were not named with the lock as the reason"
  done
  check_records --sessions 1 --status stopped
}

# Record files that are symbolic links: one to a file of the user's, one pointing nowhere. The
# game writes through neither (the file pointed to stays as it was, the missing one is not
# made), and names each link and where it points at its end, with the rows it kept.
case_links() {
  new_run links
  local logs="$RUN/session_logs" diary="$RUN/diary.txt" nowhere="$RUN/nowhere.csv"
  local sessions="$logs/velmora_40_dual_task_switching_sessions.csv"
  local trials="$logs/velmora_40_dual_task_switching_trials.csv"
  printf 'my own notes, kept\n' >"$diary"
  cp "$diary" "$RUN/diary.before"
  ln -s "$diary" "$sessions"
  ln -s "$nowhere" "$trials"
  start_display
  start_game
  key space
  sleep 0.5
  CONFIRM=no answer 0
  CONFIRM=no answer 1
  key Escape
  sleep 0.5
  signal_game TERM
  wait_exit 10
  expect_exit_zero
  cmp -s "$diary" "$RUN/diary.before" || problem "the file the sessions link points to changed"
  [ ! -e "$nowhere" ] || problem "the trial link's missing target was made"
  { [ -L "$sessions" ] && [ -L "$trials" ]; } || problem "a link was replaced"
  local lost="(session record not saved)"
  grep -qF "$lost: $sessions: a symbolic link to '$diary'" "$RUN/stderr" ||
    problem "the sessions link and its target are not named at the end"
  grep -F "$lost: $trials: a symbolic link to '$nowhere' (which does not exist)" "$RUN/stderr" |
    grep -qF "(2 rows)" || problem "the trial link, its missing target and its 2 rows are not named"
}

# Record files whose header a spreadsheet changed (a letter's case, a trailing comma): the rows
# still go below it, and the end names each file once, saying how its first line differs.
case_changed_header() {
  new_run changed_header
  local logs="$RUN/session_logs"
  local sessions="$logs/velmora_40_dual_task_switching_sessions.csv"
  local trials="$logs/velmora_40_dual_task_switching_trials.csv"
  printf '%s\r\n' "Game,status,started_at,ended_at,duration_seconds,language,levels_cleared,\
correct_actions,wrong_actions,hints_used,restarts,score" >"$sessions"
  printf '%s\r\n' "session_started_at,trial_index,level,trial,schedule,rule,previous_rule,\
transition,run_position,size,color,shape,options,correct_option,chosen_option,correct,rt_ms,\
input,focus_lost,platform,session_id," >"$trials"
  start_display
  start_game
  local _
  for _ in 1 2; do
    key space
    sleep 0.5
    answer 0
    key Escape
    sleep 0.5
  done
  signal_game TERM
  wait_exit 10
  expect_exit_zero
  [ "$(session_rows | wc -l)" -eq 2 ] || problem "expected 2 session rows below the header"
  [ "$(trial_rows)" -eq 2 ] || problem "expected 2 trial rows below the header"
  local note="(record file header not recognised)" file how
  for file in "$sessions:letter case" "$trials:a trailing comma"; do
    how="${file##*:}" file="${file%:*}"
    [ "$(grep -cF "$note: $file: " "$RUN/stderr")" -eq 1 ] ||
      problem "$(basename "$file") is not named exactly once at the end"
    grep -F "$note: $file: " "$RUN/stderr" | grep -qF "(it differs only in $how)" ||
      problem "$(basename "$file"): the note does not say that only $how differs"
  done
}

for name in "${CASES[@]}"; do
  declare -F "case_$name" >/dev/null || usage
done
failed=()
for name in "${CASES[@]}"; do
  echo "== $name"
  started=$SECONDS
  # Each case in a subshell of its own: its failure ends it alone, and its trap ends what it
  # started.
  set +e
  (
    set -e
    CASE_NAME="$name"
    trap stop_run EXIT
    "case_$name"
    [ "$PROBLEMS" -eq 0 ]
  )
  status=$?
  set -e
  if [ "$status" -eq 0 ]; then
    echo "ok $name ($((SECONDS - started)) s)"
  else
    echo "FAILED $name ($((SECONDS - started)) s)"
    failed+=("$name")
  fi
done

if [ -n "${KEEP:-}" ]; then echo "scratch kept: $WORK"; fi
if [ "${#failed[@]}" -gt 0 ]; then
  echo "program record checks failed: ${failed[*]}" >&2
  exit 1
fi
echo "program record checks passed: ${CASES[*]}"
