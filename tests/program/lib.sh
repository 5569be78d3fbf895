# shellcheck shell=bash
# Shared by tests/program/run.sh and bench/fault_run.sh: a virtual X display of its own, a
# private copy of the game (whose records then land in the copy's own session_logs), keys typed
# into its window, and the record checker.
#
# The caller sets GAME_SRC (the directory holding the dual_task executable and its assets) and
# WORK (a scratch directory), then per run: new_run NAME; start_display; start_game [PREFIX...];
# ... keys ...; wait_exit SECONDS; check_records [ARGS...]; stop_run.

PROGRAM_TESTS="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
CHECKER="$PROGRAM_TESTS/check_logs.py"
# The feedback stays 72 frames (1.2 s at 60 frames a second); the next key waits it out.
FEEDBACK_WAIT="${FEEDBACK_WAIT:-1.7}"

RUN=""          # this run's directory: game/ (the copy) and session_logs/ beside it
XVFB_PID=""
DISPLAY_NAME=""
GAME_PID=""
GAME_STATUS=""
WINDOW=""
MOUNTED=""

PROBLEMS=0     # problems found so far in this case; the case goes on to show the rest

# A problem that leaves the rest of the case worth running (an exit status, the records).
problem() {
  echo "FAIL ${CASE_NAME:-}: $*" >&2
  if [ "$PROBLEMS" -eq 0 ] && [ -n "$RUN" ] && [ -s "$RUN/stderr" ]; then
    echo "  the game's standard error:" >&2
    sed 's/^/    /' "$RUN/stderr" | head -n 20 >&2
  fi
  PROBLEMS=$((PROBLEMS + 1))
}

fail() {
  problem "$@"
  exit 1
}

# Resolves a build directory or the game directory inside it to the game directory.
game_dir_of() {
  local dir="$1"
  if [ -x "$dir/dual_task" ] && [ -f "$dir/dual_task" ]; then
    (cd "$dir" && pwd)
  elif [ -x "$dir/dual_task/dual_task" ]; then
    (cd "$dir/dual_task" && pwd)
  else
    echo "no dual_task executable in $dir or $dir/dual_task" >&2
    return 1
  fi
}

need_tools() {
  local t missing=()
  for t in "$@"; do
    command -v "$t" >/dev/null 2>&1 || missing+=("$t")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "missing: ${missing[*]} (bash scripts/setup.sh --with-tools installs them)" >&2
    return 1
  fi
}

new_run() {
  RUN="$WORK/$1"
  mkdir -p "$RUN"
  cp -r "$GAME_SRC" "$RUN/game"
  mkdir -p "$RUN/session_logs"
  : >"$RUN/stderr"
}

# Xvfb picks a free display number itself (-displayfd), so runs side by side never collide.
start_display() {
  local fdfile="$RUN/display" _
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$fdfile" >"$RUN/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    # The number is written with its newline at once; an empty last byte here is that newline.
    if [ -s "$fdfile" ] && [ -z "$(tail -c1 "$fdfile")" ]; then
      DISPLAY_NAME=":$(head -n1 "$fdfile")"
      return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb ended: $(tail -n 3 "$RUN/xvfb.log")"
    sleep 0.1
  done
  fail "Xvfb gave no display number within 10 s"
}

# Starts the copy of the game, optionally behind a command prefix (env ..., fiu-run ...), and
# waits for its window, which then gets the keyboard.
start_game() {
  DISPLAY="$DISPLAY_NAME" SDL_AUDIODRIVER=dummy "$@" "$RUN/game/dual_task" \
    >"$RUN/stdout" 2>"$RUN/stderr" &
  GAME_PID=$!
  local _
  for _ in $(seq 200); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      GAME_STATUS=0
      wait "$GAME_PID" 2>/dev/null || GAME_STATUS=$?
      GAME_PID=""
      fail "the game ended with status $GAME_STATUS before showing its window"
    fi
    WINDOW="$(DISPLAY="$DISPLAY_NAME" xdotool search --onlyvisible --pid "$GAME_PID" \
      2>/dev/null | head -n1 || true)"
    if [ -n "$WINDOW" ]; then
      DISPLAY="$DISPLAY_NAME" timeout 10 xdotool windowfocus --sync "$WINDOW" ||
        fail "the game's window did not take the keyboard"
      sleep 0.3  # the first picture
      return 0
    fi
    sleep 0.1
  done
  fail "no window of the game within 20 s"
}

key() {
  DISPLAY="$DISPLAY_NAME" timeout 10 xdotool key "$@" || fail "xdotool could not type $*"
}

trial_rows() {
  local f="$RUN/session_logs/velmora_40_dual_task_switching_trials.csv"
  local n=0
  if [ -f "$f" ]; then n=$(($(wc -l <"$f") - 1)); fi
  echo $((n < 0 ? 0 : n))
}

# Answers the question on screen: RIGHTS presses of the right arrow move the focus from the
# first option, then Space. With CONFIRM=yes it waits for the answer's trial row, so a key the
# game did not take is told at once rather than as a wrong count later.
answer() {
  local rights="${1:-0}" before keys=() i
  before="$(trial_rows)"
  for ((i = 0; i < rights; i++)); do keys+=(Right); done
  key "${keys[@]}" space
  if [ "${CONFIRM:-yes}" = yes ]; then
    for i in $(seq 50); do
      [ "$(trial_rows)" -gt "$before" ] && break
      [ "$i" -eq 50 ] && fail "no trial row appeared within 5 s of answering"
      sleep 0.1
    done
  fi
  sleep "$FEEDBACK_WAIT"
}

signal_game() {
  kill -s "$1" "$GAME_PID" 2>/dev/null || problem "the game had ended before SIG$1"
}

# Waits up to SECONDS for the game to end; GAME_STATUS is then its exit status.
wait_exit() {
  local seconds="$1" _
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$GAME_PID" 2>/dev/null; then
    kill -KILL "$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=""
    fail "the game was still running $seconds s later"
  fi
  GAME_STATUS=0
  wait "$GAME_PID" || GAME_STATUS=$?
  GAME_PID=""
}

expect_exit_zero() {
  if [ "$GAME_STATUS" -ne 0 ]; then
    local why=""
    if [ "$GAME_STATUS" -gt 128 ]; then
      why=" (killed by SIG$(kill -l $((GAME_STATUS - 128))))"
    fi
    problem "the game exited with status $GAME_STATUS$why, expected 0"
  fi
}

check_records() {
  python3 "$CHECKER" "$RUN/session_logs" --stderr "$RUN/stderr" "$@" ||
    problem "the records do not hold together (above)"
}

session_rows() {
  local f="$RUN/session_logs/velmora_40_dual_task_switching_sessions.csv"
  if [ -f "$f" ]; then tail -n +2 "$f"; fi
}

# Ends what this run started: only its own game and display, by their ids.
stop_run() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
    kill -KILL "$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" 2>/dev/null || true
  fi
  GAME_PID=""
  if [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  XVFB_PID=""
  if [ -n "$MOUNTED" ]; then
    umount "$MOUNTED" 2>/dev/null || umount -l "$MOUNTED" 2>/dev/null || true
    MOUNTED=""
  fi
}

# Plays SESSIONS games of a few answers each while the record file calls fail at random with
# probability P. libfiu draws from its own generator, seeded by FIU_PRNG_SEED, and once play
# begins only the record writer makes these calls (the window system talks through writev and
# recv, standard output and error go through the C library's internal calls), so the same SEED
# and keys meet the same faults. Each failure point has its errno (failinfo): left to itself
# libfiu picks one from an unseeded source, and an EINTR retried would shift every later draw.
# With a fourth argument "short", writes are also cut short at random, which leaves real partial rows behind
# when ftruncate fails too; how short is drawn from an unseeded source, so such a run does not
# replay exactly.
# write, fsync and ftruncate fail from the start, since start-up makes none of these calls;
# open and pread fail only from when the menu shows, since start-up opens and reads fonts and
# pictures. They are switched on through libfiu's control pipe, and each command's reply is read:
# libfiu carries a command out only once its reply is taken, so an unread reply is a fault that
# never fires.
FIU_POINTS=(
  "posix/io/rw/write,failinfo=28"     # ENOSPC
  "posix/io/sync/fsync,failinfo=5"    # EIO
  "posix/io/rw/ftruncate,failinfo=5"  # EIO
)
FIU_SHORT="posix/io/rw/write/reduce"
FIU_LATE=(
  "posix/io/oc/open,failinfo=13"  # EACCES
  "posix/io/rw/pread,failinfo=5"  # EIO
)
# fiu_command PID COMMAND: sends one command to the game's libfiu and fails unless libfiu
# acknowledges it (reply 0).
fiu_command() {
  local pid="$1" command="$2" reply
  printf '%s\n' "$command" | timeout 5 tee "$RUN/fiu-$pid.in" >/dev/null ||
    fail "libfiu's control pipe $RUN/fiu-$pid.in took no command"
  reply="$(timeout 5 cat "$RUN/fiu-$pid.out")" ||
    fail "libfiu gave no reply to: $command"
  [ "$reply" = 0 ] || fail "libfiu refused ($reply): $command"
}
fiu_play() {
  local seed="$1" sessions="$2" p="$3" short="${4:-}" point s a n commands=()
  RANDOM="$seed"
  for point in "${FIU_POINTS[@]}"; do
    commands+=(-c "enable_random name=$point,probability=$p")
  done
  if [ "$short" = short ]; then
    commands+=(-c "enable_random name=$FIU_SHORT,probability=$p")
  fi
  start_display
  start_game env FIU_PRNG_SEED="$seed" fiu-run -x -f "$RUN/fiu" "${commands[@]}"
  for point in "${FIU_LATE[@]}"; do
    fiu_command "$GAME_PID" "enable_random name=$point,probability=$p"
  done
  sleep 0.3
  for ((s = 0; s < sessions; s++)); do
    key space
    sleep 0.4
    n=$((1 + RANDOM % 3))
    for ((a = 0; a < n; a++)); do CONFIRM=no answer $((RANDOM % 2)); done
    key Escape
    sleep 0.4
  done
  signal_game TERM
  wait_exit 15
}
