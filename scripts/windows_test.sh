#!/usr/bin/env bash
# Cross-builds the Windows program (mingw-w64, static, one .exe), packs the installer and the
# portable zip, and tests them under wine on a private Xvfb display:
#   - the checks program (platform module, session log with Korean folders and several processes);
#   - the portable program, unpacked into a Korean-named folder: the five-line banner, keys that
#     start a game and answer, Esc writing a "stopped" row, closing the window writing a row,
#     exit status 0, and the exact bytes of the session file;
#   - the installer, silently, per user: files, shortcuts (the game, and "키르담 기록" to the
#     progress report, which says there are no records before the first game), the installed
#     program starting and replacing that page with its report, and an uninstall that leaves
#     the records;
#   - the check-up (a second program, with its own icon and its Start-menu and desktop entries
#     named by its catalogue's title) from the zip and from the installer: it starts, answers by
#     its arrow keys, and Esc writes its session row into the same records folder.
# Installs what is missing (root, Debian 12). Prints the sizes and the program's output.
#
# Environment: WINDOWS_BUILD_DIR (default build-windows), WINDOWS_SCREENSHOT=<png> also saves
# a screenshot of the program during a game, WINDOWS_MENU_SCREENSHOT=<png> one of the Start
# menu opened on the installed folder.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${WINDOWS_BUILD_DIR:-$ROOT/build-windows}
JOBS=${WINDOWS_BUILD_JOBS:-2}

# shellcheck source=scripts/lib/log.sh
source scripts/lib/log.sh
log_as windows-test
fail() { log "FAIL: $*"; exit 1; }
step_start=$SECONDS
timed() { log "$1 took $((SECONDS - step_start)) s"; step_start=$SECONDS; }

# The check-up's window and shortcuts are named by its catalogue's title.
# shellcheck source=scripts/lib/catalogue.sh
source scripts/lib/catalogue.sh
CHECKUP_TITLE=$(catalogue_text CHECKUP_TITLE checkup/language.cpp)
[[ -n $CHECKUP_TITLE ]] || fail "no CHECKUP_TITLE line in checkup/language.cpp"

# shellcheck source=scripts/lib/packages.sh
source scripts/lib/packages.sh
ensure_packages g++-mingw-w64-x86-64 mingw-w64-tools wine64 wine nsis imagemagick xvfb xdotool \
    x11-utils googletest cmake make
timed "packages"

PREFIX=$(bash scripts/build_deps.sh mingw | tail -n 1)
[[ -d $PREFIX/lib/cmake ]] || fail "no library prefix from build_deps.sh"
timed "dependencies ($PREFIX)"

mkdir -p "$BUILD"
CONFIGURE_LOG=$BUILD/configure-output.log
cmake -S "$ROOT" -B "$BUILD" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_PREFIX_PATH=$PREFIX" "-DCMAKE_FIND_ROOT_PATH=$PREFIX" \
    -DDUAL_TASK_GTEST_SOURCE=/usr/src/googletest -DDUAL_TASK_WERROR=ON >"$CONFIGURE_LOG" 2>&1 ||
    { cat "$CONFIGURE_LOG" >&2; fail "configure"; }
cmake --build "$BUILD" -j"$JOBS" --target dual_task checkup windows_checks
timed "program build"

EXE=$BUILD/dual_task/dual_task.exe
CHECKUP_EXE=$BUILD/checkup/checkup.exe
# check_program EXE: one program that needs nothing but Windows' own DLLs, 64-bit, GUI, with an
# icon.
check_program() {
    local exe=$1 dlls dll headers
    dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
    log "$(basename "$exe") imports: ${dlls//$'\n'/ }"
    for dll in $dlls; do
        case $dll in
            kernel32.dll | user32.dll | gdi32.dll | winmm.dll | imm32.dll | ole32.dll | oleaut32.dll | \
            version.dll | advapi32.dll | setupapi.dll | shell32.dll | msvcrt.dll | api-ms-win-*) ;;
            *) fail "$exe needs $dll" ;;
        esac
    done
    headers=$(x86_64-w64-mingw32-objdump -f -p "$exe")
    grep -q 'file format pei-x86-64' <<<"$headers" || fail "$exe is not a 64-bit program"
    grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "$exe is not a GUI program"
    # An icon group (resource type 14) for the window, the shortcuts and Explorer.
    grep -q '^0[0-9a-f]*   Entry: ID: 0x00000e' <<<"$headers" || fail "$exe carries no icon"
}
check_program "$EXE"
check_program "$CHECKUP_EXE"
# carries_icon EXE ICO: every picture of the icon file lies in the program as it is (a resource
# holds an icon's pictures byte for byte).
carries_icon() {
    python3 - "$1" "$2" <<'EOF'
import struct, sys
exe, ico = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
count = struct.unpack_from("<H", ico, 4)[0]
pictures = [struct.unpack_from("<II", ico, 6 + 16 * i + 8) for i in range(count)]
sys.exit(0 if count and all(ico[at:at + size] in exe for size, at in pictures) else 1)
EOF
}
# Each program its own icon, drawn at build time.
carries_icon "$EXE" "$BUILD/packaging/kirdam.ico" || fail "the game does not carry its icon"
carries_icon "$CHECKUP_EXE" "$BUILD/packaging/kirdam-checkup.ico" || fail "the check-up does not carry its icon"
carries_icon "$CHECKUP_EXE" "$BUILD/packaging/kirdam.ico" && fail "the check-up carries the first game's icon"

(cd "$BUILD" && cpack -G "NSIS;ZIP" >"$BUILD/cpack.log" 2>&1) || { cat "$BUILD/cpack.log" >&2; fail "cpack"; }
SETUP=$(ls "$BUILD"/kirdam-*-win64.exe)
ZIP=$(ls "$BUILD"/kirdam-*-win64.zip)
timed "installer and zip"
log "sizes: program $(stat -c %s "$EXE") bytes, check-up $(stat -c %s "$CHECKUP_EXE") bytes, installer $(stat -c %s "$SETUP") bytes, zip $(stat -c %s "$ZIP") bytes"

# --- wine on a private display ---------------------------------------------------------------
# No winemenubuilder: it would copy the installer's shortcuts into the menus of whoever runs this.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX=$BUILD/wineprefix
rm -rf "$WINEPREFIX"
WORK=$(mktemp -d)
exec 5>"$WORK/displayfd"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
cleanup() {
    wineserver -k 2>/dev/null || true
    kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
for _ in $(seq 1 100); do [[ -s $WORK/displayfd ]] && break; sleep 0.1; done
DISPLAY=:$(head -n1 "$WORK/displayfd")
export DISPLAY
log "Xvfb on $DISPLAY"

wineboot -i >"$WORK/wineboot.log" 2>&1 || true
wineserver -w
# Without a window manager wine waits on every close; unmanaged windows close at once.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
timed "wine prefix"

USER_DIR=
for dir in "$WINEPREFIX"/drive_c/users/*/; do
    [[ $dir == */Public/ ]] && continue
    USER_DIR=${dir%/}
    break
done
# Wine links Desktop, Documents and the like to the Unix home; the installer's desktop shortcut
# belongs inside the prefix, not in the home of whoever runs the tests.
for folder in "$USER_DIR"/*; do
    if [[ -L $folder ]]; then rm "$folder" && mkdir "$folder"; fi
done

log "checks program"
(cd "$BUILD/dual_task" && wine windows_checks.exe >"$WORK/checks.txt" 2>&1) ||
    { cat "$WORK/checks.txt" >&2; fail "windows_checks"; }
grep -E '^\[  (PASSED|FAILED) ' "$WORK/checks.txt" >&2
timed "checks"

# The window and the program that window_of, key and close_and_wait act on: the first game's
# unless a check-up step names the check-up's.
WINDOW_NAME=키르담
PROGRAM=dual_task.exe
window_of() {  # waits for the game's window; prints its id
    local pid=$1 id
    for _ in $(seq 1 300); do
        id=$(xdotool search --onlyvisible --name "^$WINDOW_NAME\$" 2>/dev/null | head -n1) || true
        [[ -n $id ]] && { echo "$id"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
key() {  # sends keys to the window, refocusing first
    local id
    id=$(xdotool search --onlyvisible --name "^$WINDOW_NAME\$" | head -n1)
    xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    xdotool key --delay 80 "$@"
}
close_and_wait() {  # closes the window like its close button; the exit status goes to RC
    local pid=$1
    RC=0
    wine taskkill /im "$PROGRAM" >/dev/null 2>&1 || true
    for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "the program did not end after the close request"; }
    wait "$pid" || RC=$?
}
check_banner() {
    local out=$1 expected
    expected=$(printf '%s\n' "$(printf '=%.0s' $(seq 1 60))" "키르담" \
        "그때그때 묻는 것이 달라집니다. 잘 보고 답해 보세요." "$(printf '=%.0s' $(seq 1 60))" \
        "현재 플랫폼: Windows")
    [[ $(wc -l <"$out") == 5 ]] || fail "banner is not five lines: $(cat -A "$out")"
    cmp -s "$out" <(printf '%s\n' "$expected") || fail "banner differs: $(cat -A "$out")"
}
menu_screenshot() {  # saves a picture of the Start menu opened on the game's folder
    local out=$1 pid id='' face substitutes='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
    # Wine's own dialogs draw no Hangul; for this picture only, its dialog faces are replaced by
    # the system's Korean font (fonts-noto-cjk), found through fontconfig.
    for face in "MS Shell Dlg" "MS Shell Dlg 2" Tahoma; do
        wine reg add "$substitutes" /v "$face" /d "Noto Sans CJK KR" /f >/dev/null 2>&1
    done
    wine explorer /desktop=shell,800x500 >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 150); do
        id=$(xdotool search --onlyvisible --name '^shell - Wine desktop$' 2>/dev/null | head -n1) || true
        [[ -n $id ]] && break
        sleep 0.2
    done
    [[ -n $id ]] || fail "no wine desktop for the menu screenshot"
    sleep 3
    # Start, then Programs, then the game's folder, each a menu row above the last.
    xdotool mousemove --window "$id" 28 490 click 1
    sleep 1.5
    xdotool mousemove --window "$id" 50 419
    sleep 1.5
    xdotool mousemove --window "$id" 120 419 mousemove --window "$id" 140 418
    sleep 1.5
    import -window "$id" "$out"
    log "menu screenshot: $out"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # Back to wine's own settings.
    wine reg add "$substitutes" /v "MS Shell Dlg" /d Tahoma /f >/dev/null 2>&1
    wine reg add "$substitutes" /v "MS Shell Dlg 2" /d Tahoma /f >/dev/null 2>&1
    wine reg delete "$substitutes" /v Tahoma /f >/dev/null 2>&1
}
ROW_RE='^velmora_40_dual_task_switching,stopped,[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2},[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2},[0-9]+,ko,0,[0-9]+,[0-9]+,0,0,[0-9]+'$'\r''$'
HEADER=$'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,wrong_actions,hints_used,restarts,score\r'
CHECKUP_ROW_RE=${ROW_RE/velmora_40_dual_task_switching/velmora_41_rule_checkup}

# play_checkup FOLDER OUT: the check-up in FOLDER/checkup/ (its output to OUT, or none at all
# when OUT is -) started, its instructions passed, one practice question answered by ←, then Esc
# and the window closed. Its records must be one stopped row counting that answer, in the
# records folder beside FOLDER's programs, and one trial row joined to it.
play_checkup() {
    local folder=$1 out=$2 pid csv trials rows row
    WINDOW_NAME=$CHECKUP_TITLE
    PROGRAM=checkup.exe
    if [[ $out == - ]]; then
        (cd "$folder/checkup" && exec wine checkup.exe >&- 2>&-) &
    else
        (cd "$folder/checkup" && exec wine checkup.exe >"$out" 2>&1) &
    fi
    pid=$!
    window_of "$pid" >/dev/null || { [[ $out == - ]] || cat "$out" >&2; fail "the check-up shows no window"; }
    sleep 1
    key space            # the start screen opens the first instructions
    sleep 1
    key space            # the first practice question
    sleep 1.5
    key Left             # answers the left picture
    sleep 2.5            # the practice feedback and the empty board run out
    key Escape           # stops the check-up
    sleep 1
    close_and_wait "$pid"
    WINDOW_NAME=키르담
    PROGRAM=dual_task.exe
    [[ $RC == 0 ]] || fail "check-up: exit status $RC"
    csv="$folder/session_logs/velmora_41_rule_checkup_sessions.csv"
    trials="$folder/session_logs/velmora_41_rule_checkup_trials.csv"
    [[ -f $csv ]] || fail "the check-up wrote no session file in $folder/session_logs"
    log "check-up session file:"
    sed 's/\r$/<CR>/' "$csv" >&2
    mapfile -t rows <"$csv"
    ((${#rows[@]} == 2)) || fail "check-up: expected a header and one row, got ${#rows[@]} lines"
    [[ ${rows[0]} == "$HEADER" ]] || fail "check-up: header differs"
    [[ ${rows[1]} =~ $CHECKUP_ROW_RE ]] || fail "check-up: row malformed: ${rows[1]}"
    IFS=, read -r -a row <<<"${rows[1]%$'\r'}"
    ((row[7] + row[8] == 1)) || fail "check-up: the row counts $((row[7] + row[8])) answers, not 1"
    mapfile -t rows <"$trials"
    ((${#rows[@]} == 2)) || fail "check-up: expected a header and one trial row, got ${#rows[@]} lines"
    [[ ${rows[0]} == session_started_at,trial_index,block,*,platform,session_id$'\r' ]] ||
        fail "check-up: trial header differs"
    [[ ${rows[1]} == "${row[2]},1,1,single,"*",left,"[01]","[0-9]*",key,"[01]",win32,${row[2]}."*$'\r' ]] ||
        fail "check-up: trial row: ${rows[1]}"
}

# --- the portable program, from a Korean-named folder ----------------------------------------
PORTABLE="$USER_DIR/내 게임/키르담"
mkdir -p "$PORTABLE"
(cd "$WORK" && cmake -E tar xf "$ZIP")
cp -r "$WORK"/kirdam-*-win64/. "$PORTABLE"/
[[ -f $PORTABLE/dual_task/dual_task.exe ]] || fail "the zip has no dual_task/dual_task.exe"
CSV="$PORTABLE/session_logs/velmora_40_dual_task_switching_sessions.csv"

log "portable program: start a game, answer twice, Esc, start again, close the window"
(cd "$PORTABLE/dual_task" && exec wine dual_task.exe >"$WORK/out.txt" 2>"$WORK/err.txt") &
PID=$!
window_of "$PID" >/dev/null || { cat "$WORK/out.txt" "$WORK/err.txt" >&2; fail "no window"; }
sleep 1
key space            # the menu starts a game
sleep 1.5
key space            # answers the focused option
sleep 3              # the feedback runs out
key Right space      # answers another option
sleep 0.3
if [[ -n ${WINDOWS_SCREENSHOT:-} ]]; then
    import -window "$(xdotool search --onlyvisible --name '^키르담$' | head -n1)" "$WINDOWS_SCREENSHOT"
    log "screenshot: $WINDOWS_SCREENSHOT"
fi
key Escape           # stops the session during its feedback
sleep 1
[[ -f $CSV ]] || fail "Esc wrote no session file"
key space            # a new game
sleep 1.5
close_and_wait "$PID"
rc=$RC
log "exit status $rc"
log "standard output:"
cat "$WORK/out.txt" >&2
[[ ! -s $WORK/err.txt ]] || { cat "$WORK/err.txt" >&2; fail "the program wrote to standard error"; }
[[ $rc == 0 ]] || fail "exit status $rc"
check_banner "$WORK/out.txt"

log "session file:"
sed 's/\r$/<CR>/' "$CSV" >&2
mapfile -t lines <"$CSV"
((${#lines[@]} == 3)) || fail "expected a header and two rows, got ${#lines[@]} lines"
[[ ${lines[0]} == "$HEADER" ]] || fail "header differs"
[[ $(tail -c 2 "$CSV" | od -An -c | tr -d ' ') == '\r\n' ]] || fail "file does not end in CR LF"
[[ $(tr -cd '\n' <"$CSV" | wc -c) == $(grep -c $'\r$' "$CSV") ]] || fail "a line without CR LF"
head -c 3 "$CSV" | grep -q $'^\xef\xbb\xbf' && fail "byte-order mark"
for i in 1 2; do [[ ${lines[$i]} =~ $ROW_RE ]] || fail "row $i malformed: ${lines[$i]}"; done
IFS=, read -r -a esc_row <<<"${lines[1]%$'\r'}"
IFS=, read -r -a close_row <<<"${lines[2]%$'\r'}"
((esc_row[7] + esc_row[8] == 2)) || fail "the Esc row counts $((esc_row[7] + esc_row[8])) answers, not 2"
((esc_row[11] == esc_row[7])) || fail "score differs from correct_actions"
((close_row[7] + close_row[8] == 0)) || fail "the closing row counts answers"

TRIALS="$PORTABLE/session_logs/velmora_40_dual_task_switching_trials.csv"
log "trial file:"
sed 's/\r$/<CR>/' "$TRIALS" >&2
mapfile -t trials <"$TRIALS"
((${#trials[@]} == 3)) || fail "expected a header and two trial rows, got ${#trials[@]} lines"
[[ ${trials[0]} == session_started_at,trial_index,*,platform,session_id$'\r' ]] ||
    fail "trial header differs"
# Joined to the session row by its start time and its own key (the start to the millisecond, the
# run's tag, the session's number); answered by key; platform win32.
for i in 1 2; do
    [[ ${trials[$i]} == "${esc_row[2]},$i,1,$i,"*",key,"[01]",win32,${esc_row[2]}."*$'\r' ]] ||
        fail "trial row $i: ${trials[$i]}"
done
REPORT="$PORTABLE/session_logs/velmora_40_dual_task_switching_report.html"
if ! { [[ -s $REPORT ]] && grep -qi '<html' "$REPORT"; }; then
    fail "no progress report beside the records"
fi
leftovers=$(find "$PORTABLE/session_logs" -maxdepth 1 \( -name '*.new.*' -o -name '*.tmp*' \))
if [[ -n $leftovers ]]; then
    printf '%s\n' "$leftovers" >&2
    fail "temporary files left in session_logs"
fi
# The report program, given folder and file names in Korean.
LOGS_WIN=$(winepath -w "$PORTABLE/session_logs")
(cd "$PORTABLE/dual_task" && wine dual_task_report.exe "$LOGS_WIN" "$LOGS_WIN\\보고서.html") >"$WORK/report.txt" 2>&1 ||
    { cat "$WORK/report.txt" >&2; fail "dual_task_report"; }
grep -qi '<html' "$PORTABLE/session_logs/보고서.html" || { cat "$WORK/report.txt" >&2; fail "dual_task_report wrote no page"; }
timed "portable program"

log "portable check-up: instructions, one answer, Esc, close"
[[ -f $PORTABLE/checkup/checkup.exe && -f $PORTABLE/checkup/RESEARCH_BASIS.md ]] ||
    fail "the zip has no checkup/checkup.exe beside its research note"
play_checkup "$PORTABLE" "$WORK/checkup-out.txt"
[[ ! -s $WORK/checkup-out.txt ]] || { cat "$WORK/checkup-out.txt" >&2; fail "the check-up wrote to its output"; }
[[ $(wc -l <"$CSV") == 3 ]] || fail "the check-up changed the first game's session file"
timed "portable check-up"

# --- the installer -----------------------------------------------------------------------------
log "silent install"
wine "$SETUP" /S
wineserver -w
INSTALLED="$USER_DIR/AppData/Local/Programs/Kirdam"
[[ -f $INSTALLED/dual_task/dual_task.exe ]] || fail "not installed under LOCALAPPDATA\\Programs\\Kirdam"
[[ -f $INSTALLED/dual_task/assets/fonts/fallback/NanumGothicBold.ttf ]] || fail "fallback font not installed"
find "$INSTALLED" -iname 'malgun*' | grep -q . && fail "a Malgun font was installed"
START_MENU="$USER_DIR/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
[[ -f $START_MENU/키르담/키르담.lnk ]] || { find "$USER_DIR" -name '*.lnk' >&2; fail "no Start-menu shortcut 키르담"; }
DESKTOP_LNK=$USER_DIR/Desktop/키르담.lnk
[[ -f $DESKTOP_LNK ]] || { find "$USER_DIR" -name '*.lnk' >&2; fail "no desktop shortcut 키르담"; }
# The records shortcuts lead to the report page, which exists before the first game.
REPORT_PAGE='Kirdam\session_logs\velmora_40_dual_task_switching_report.html'
INSTALLED_REPORT=$INSTALLED/session_logs/velmora_40_dual_task_switching_report.html
RECORDS_LNKS=("$START_MENU/키르담/키르담 기록.lnk" "$USER_DIR/Desktop/키르담 기록.lnk")
for lnk in "${RECORDS_LNKS[@]}"; do
    [[ -f $lnk ]] || { find "$USER_DIR" -name '*.lnk' >&2; fail "no shortcut $lnk"; }
    # A shortcut keeps its target's path in the ANSI or the UTF-16 form, or both.
    python3 - "$lnk" "$REPORT_PAGE" <<'EOF' || fail "$lnk does not lead to the report page"
import sys
data, page = open(sys.argv[1], "rb").read(), sys.argv[2]
sys.exit(0 if page.encode("ascii") in data or page.encode("utf-16-le") in data else 1)
EOF
done
grep -q "아직 기록이 없습니다" "$INSTALLED_REPORT" || fail "before the first game the report page is missing"
# The check-up's own entries, in the menu folder and on the desktop, by its title.
[[ -f $INSTALLED/checkup/checkup.exe && -f $INSTALLED/checkup/RESEARCH_BASIS.md ]] ||
    fail "the check-up is not installed under Kirdam\\checkup"
[[ -f $INSTALLED/checkup/assets/fonts/fallback/NanumGothicBold.ttf ]] || fail "the check-up's fallback font is not installed"
CHECKUP_LNKS=("$START_MENU/키르담/$CHECKUP_TITLE.lnk" "$USER_DIR/Desktop/$CHECKUP_TITLE.lnk")
for lnk in "${CHECKUP_LNKS[@]}"; do
    [[ -f $lnk ]] || { find "$USER_DIR" -name '*.lnk' >&2; fail "no shortcut $lnk"; }
    python3 - "$lnk" 'Kirdam\checkup\checkup.exe' <<'EOF' || fail "$lnk does not lead to the check-up"
import sys
data, program = open(sys.argv[1], "rb").read(), sys.argv[2]
sys.exit(0 if program.encode("ascii") in data or program.encode("utf-16-le") in data else 1)
EOF
done

# As from the Start menu: no standard output or error at all.
log "installed program, with no standard output: start a game, Esc, close"
(cd "$INSTALLED/dual_task" && exec wine dual_task.exe >&- 2>&-) &
PID=$!
window_of "$PID" >/dev/null || fail "the installed program shows no window"
sleep 1
key space
sleep 1
key Escape
sleep 1
close_and_wait "$PID"
[[ $RC == 0 ]] || fail "installed program: exit status $RC"
INSTALLED_CSV="$INSTALLED/session_logs/velmora_40_dual_task_switching_sessions.csv"
[[ $(wc -l <"$INSTALLED_CSV") == 2 ]] || fail "installed program: expected a header and one row"
if ! grep -qi '<html' "$INSTALLED_REPORT" || cmp -s "$INSTALLED_REPORT" "$ROOT/packaging/no_records.html"; then
    fail "installed program: the game did not replace the page with its report"
fi

log "installed check-up, with no standard output: instructions, one answer, Esc, close"
play_checkup "$INSTALLED" -
[[ $(wc -l <"$INSTALLED_CSV") == 2 ]] || fail "the check-up changed the first game's session file"

if [[ -n ${WINDOWS_MENU_SCREENSHOT:-} ]]; then
    menu_screenshot "$WINDOWS_MENU_SCREENSHOT"
fi

log "silent uninstall"
wine "$INSTALLED/Uninstall.exe" /S
wineserver -w
for _ in $(seq 1 50); do [[ -f $INSTALLED/dual_task/dual_task.exe ]] || break; sleep 0.2; done
[[ ! -e $INSTALLED/dual_task/dual_task.exe ]] || fail "the uninstaller left the program"
[[ ! -e $INSTALLED/checkup/checkup.exe ]] || fail "the uninstaller left the check-up"
for lnk in "$START_MENU/키르담/키르담.lnk" "$DESKTOP_LNK" "${RECORDS_LNKS[@]}" "${CHECKUP_LNKS[@]}"; do
    [[ ! -e $lnk ]] || fail "the uninstaller left $lnk"
done
[[ -f $INSTALLED_CSV && $(wc -l <"$INSTALLED_CSV") == 2 ]] || fail "the uninstaller removed the records"
[[ $(wc -l <"$INSTALLED/session_logs/velmora_41_rule_checkup_sessions.csv") == 2 ]] ||
    fail "the uninstaller removed the check-up's records"
[[ -f $INSTALLED_REPORT ]] || fail "the uninstaller removed the report"
timed "installer"
log "all Windows checks passed"
