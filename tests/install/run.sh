#!/usr/bin/env bash
# The per-user Linux install (scripts/install.sh) into a temporary HOME, from a finished build
# (the test's own, installed as it is):
#   - the game and its files land under ~/.local/share/kirdam/dual_task/, the check-up and its
#     files under ~/.local/share/kirdam/checkup/, and both installed programs start from there;
#   - the three menu entries ("키르담", "키르담 기록", "규칙 점검") pass desktop-file-validate, show
#     their own icons and run what they name: the installed game, the report page, which says
#     there are no records yet, and the installed check-up;
#   - installing again keeps a report that is there; uninstalling removes the programs, the
#     entries and the icons and leaves every record file (both games') as it was.
#     run.sh BUILD_DIR
set -euo pipefail
BUILD=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)

fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }
command -v desktop-file-validate >/dev/null ||
    fail "desktop-file-validate is needed (Debian package desktop-file-utils)"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# A home whose path needs quoting in an Exec line.
export HOME="$WORK/home of \"tester\" \$1 back\\slash"
mkdir -p "$HOME"
unset XDG_DATA_HOME
DATA=$HOME/.local/share
ROOT=$DATA/kirdam
LOGS=$ROOT/session_logs
REPORT=$LOGS/velmora_40_dual_task_switching_report.html
APPS=$DATA/applications
ICON=$DATA/icons/hicolor/scalable/apps/kirdam.svg
CHECKUP_ICON=$DATA/icons/hicolor/scalable/apps/kirdam-checkup.svg

install_game() {
    KIRDAM_BUILD_DIR=$BUILD KIRDAM_NO_BUILD=1 bash "$SOURCE/scripts/install.sh" "$@" >"$WORK/install.out" 2>&1 ||
        { cat "$WORK/install.out" >&2; fail "install.sh $* failed"; }
}

# The value of KEY in a desktop entry.
entry_value() { sed -n "s/^$2=//p" "$1"; }

# An Exec line split into its arguments by the entry format's rules: the file's backslash
# escapes first, then the quoting, then "%%".
exec_args() {
    python3 - "$1" <<'EOF'
import sys
line = sys.argv[1].replace("\\\\", "\\")
args, cur, quoted, i, started = [], "", False, 0, False
while i < len(line):
    c = line[i]
    if quoted:
        if c == "\\" and i + 1 < len(line) and line[i + 1] in '"`$\\':
            cur += line[i + 1]; i += 1
        elif c == '"':
            quoted = False
        else:
            cur += c
    elif c == '"':
        quoted = started = True
    elif c == " ":
        if started: args.append(cur)
        cur, started = "", False
    else:
        cur += c; started = True
    i += 1
if started: args.append(cur)
for a in args: print(a.replace("%%", "%"))
EOF
}

echo "install into $HOME"
install_game
GAME=$ROOT/dual_task/dual_task
[[ -x $GAME && -x $ROOT/dual_task/dual_task_report ]] || fail "the programs are not in $ROOT/dual_task"
ls "$ROOT/dual_task/assets/fonts/fallback/"*.ttf >/dev/null 2>&1 || fail "no fallback font installed"
CHECKUP=$ROOT/checkup/checkup
[[ -x $CHECKUP ]] || fail "the check-up is not in $ROOT/checkup"
[[ -s $ROOT/checkup/RESEARCH_BASIS.md ]] || fail "the check-up's research note is not beside it"
ls "$ROOT/checkup/assets/fonts/fallback/"*.ttf >/dev/null 2>&1 || fail "no fallback font for the check-up"
cmp -s "$ICON" "$SOURCE/packaging/kirdam.svg" || fail "no icon"
cmp -s "$CHECKUP_ICON" "$SOURCE/packaging/kirdam-checkup.svg" || fail "no check-up icon"
entries=$(cd "$APPS" && ls -- *.desktop)
[[ $entries == $'kirdam-checkup.desktop\nkirdam-records.desktop\nkirdam.desktop' ]] ||
    fail "menu entries: $entries"

for entry in "$APPS"/*.desktop; do
    desktop-file-validate "$entry" || fail "$entry does not validate"
done
for entry_icon in kirdam.desktop:kirdam kirdam-records.desktop:kirdam kirdam-checkup.desktop:kirdam-checkup; do
    [[ $(entry_value "$APPS/${entry_icon%%:*}" Icon) == "${entry_icon#*:}" ]] || fail "${entry_icon%%:*}: icon"
done
[[ $(entry_value "$APPS/kirdam.desktop" Name) == 키르담 ]] || fail "game entry name"
[[ $(entry_value "$APPS/kirdam-records.desktop" Name) == "키르담 기록" ]] || fail "records entry name"
[[ $(entry_value "$APPS/kirdam-checkup.desktop" Name) == "규칙 점검" ]] || fail "check-up entry name"

mapfile -t game_exec < <(exec_args "$(entry_value "$APPS/kirdam.desktop" Exec)")
[[ ${#game_exec[@]} == 1 && ${game_exec[0]} == "$GAME" ]] || fail "game entry runs: ${game_exec[*]}"
mapfile -t records_exec < <(exec_args "$(entry_value "$APPS/kirdam-records.desktop" Exec)")
[[ ${#records_exec[@]} == 2 && ${records_exec[0]} == xdg-open && ${records_exec[1]} == "$REPORT" ]] ||
    fail "records entry runs: ${records_exec[*]}"
grep -q "아직 기록이 없습니다" "$REPORT" || fail "before the first game the report page is not the empty one"
mapfile -t checkup_exec < <(exec_args "$(entry_value "$APPS/kirdam-checkup.desktop" Exec)")
[[ ${#checkup_exec[@]} == 1 && ${checkup_exec[0]} == "$CHECKUP" ]] ||
    fail "check-up entry runs: ${checkup_exec[*]}"

# The installed program starts on its own files, as from the menu, and ends cleanly when told.
# (Under a sanitizer build this takes longer to start; the banner comes first either way.)
set +e
(cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout --preserve-status -s TERM 5 "${game_exec[0]}") \
    >"$WORK/game.out" 2>"$WORK/game.err"
rc=$?
set -e
[[ $rc == 0 ]] || { cat "$WORK/game.err" >&2; fail "the installed program ended with status $rc"; }
grep -q '^키르담$' "$WORK/game.out" || fail "the installed program printed no banner"
# The check-up likewise: it says nothing unless it fails, and ends cleanly when told.
set +e
(cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout --preserve-status -s TERM 5 "${checkup_exec[0]}") \
    >"$WORK/checkup.out" 2>"$WORK/checkup.err"
rc=$?
set -e
[[ $rc == 0 && ! -s $WORK/checkup.err ]] ||
    { cat "$WORK/checkup.err" >&2; fail "the installed check-up ended with status $rc"; }

# Records as a player leaves them; neither a new install nor the uninstall may touch them.
printf 'game,status\r\nrow\r\n' >"$LOGS/velmora_40_dual_task_switching_sessions.csv"
printf 'game,status\r\ncheck-up row\r\n' >"$LOGS/velmora_41_rule_checkup_sessions.csv"
printf '<html>a real report</html>\n' >"$REPORT"
(cd "$LOGS" && sha256sum ./* >"$WORK/records.sum")
install_game
(cd "$LOGS" && sha256sum -c --quiet "$WORK/records.sum") || fail "installing again changed the records"

echo "uninstall"
install_game --uninstall
grep -qF "$LOGS" "$WORK/install.out" || fail "the uninstall does not say where the records stay"
[[ ! -e $ROOT/dual_task ]] || fail "the program is still installed"
[[ ! -e $ROOT/checkup ]] || fail "the check-up is still installed"
left=$(find "$APPS" -name '*.desktop')
[[ -z $left ]] || fail "a menu entry is left: $left"
[[ ! -e $ICON && ! -e $CHECKUP_ICON ]] || fail "an icon is left"
(cd "$LOGS" && sha256sum -c --quiet "$WORK/records.sum") || fail "the uninstall changed the records"
left=$(find "$LOGS" -mindepth 1 -printf '%f\n' | sort)
[[ $left == $'velmora_40_dual_task_switching_report.html\nvelmora_40_dual_task_switching_sessions.csv\nvelmora_41_rule_checkup_sessions.csv' ]] ||
    fail "the records folder holds: $left"
echo "install, menu entries and uninstall passed"
