#!/usr/bin/env bash
# Installs the desktop game for the current user, without root:
#   - the game and its files in ~/.local/share/kirdam/dual_task/ (XDG_DATA_HOME if set), and
#     the weekly check-up beside it in ~/.local/share/kirdam/checkup/, so that the records of
#     both land in ~/.local/share/kirdam/session_logs/;
#   - three menu entries: "키르담" starts the game, "키르담 기록" opens the progress report in
#     the default browser (before the first game, a page that says there are no records yet),
#     and the check-up's, named by its title ("규칙 점검"), starts the check-up;
#   - the icons.
#
#     bash scripts/install.sh              builds the games (in build/, as play.sh does), installs
#     bash scripts/install.sh --uninstall  removes the games, the entries and the icons; the
#                                          records stay where they are
#
# Environment: KIRDAM_BUILD_DIR, the build to install from (default build/; made when missing);
# KIRDAM_NO_BUILD=1 installs that build as it is. Building needs the packages of
# scripts/setup.sh, which installs them as root.
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE=$PWD
BUILD=${KIRDAM_BUILD_DIR:-$SOURCE/build}

# Relative values are to be ignored, says the XDG base directory rule.
DATA=$HOME/.local/share
[[ ${XDG_DATA_HOME:-} == /* ]] && DATA=$XDG_DATA_HOME
ROOT=$DATA/kirdam
GAME_DIR=$ROOT/dual_task
LOGS=$ROOT/session_logs
REPORT=$LOGS/velmora_40_dual_task_switching_report.html
APPS=$DATA/applications
GAME_ENTRY=$APPS/kirdam.desktop
RECORDS_ENTRY=$APPS/kirdam-records.desktop
ICONS=$DATA/icons/hicolor/scalable/apps
ICON=$ICONS/kirdam.svg
CHECKUP_DIR=$ROOT/checkup
CHECKUP_ENTRY=$APPS/kirdam-checkup.desktop
CHECKUP_ICON=$ICONS/kirdam-checkup.svg

# shellcheck source=scripts/lib/log.sh
source scripts/lib/log.sh
log_as ""

# The menu entries name the game by its title, from its catalogue.
# shellcheck source=scripts/lib/catalogue.sh
source scripts/lib/catalogue.sh
TITLE=$(catalogue_text GAME_TITLE)
[[ -n $TITLE ]] || { log "error: no GAME_TITLE line in dual_task/language.cpp"; exit 1; }
CHECKUP_TITLE=$(catalogue_text CHECKUP_TITLE checkup/language.cpp)
[[ -n $CHECKUP_TITLE ]] || { log "error: no CHECKUP_TITLE line in checkup/language.cpp"; exit 1; }

# A path as one argument of an Exec line: in double quotes with the characters that quoting
# reserves escaped, "%" doubled, then every backslash doubled for the file's own escapes.
exec_arg() {
    local s=$1
    s=${s//\\/\\\\}
    s=${s//\"/\\\"}
    s=${s//\`/\\\`}
    s=${s//\$/\\\$}
    s=${s//%/%%}
    s="\"$s\""
    printf '%s' "${s//\\/\\\\}"
}

refresh_menus() {
    # Menus notice new entries by themselves; the cache only makes it quicker where it is used.
    if command -v update-desktop-database >/dev/null; then
        update-desktop-database -q "$APPS" 2>/dev/null || true
    fi
}

uninstall_game() {
    rm -rf "$GAME_DIR" "$CHECKUP_DIR"
    rm -f "$GAME_ENTRY" "$RECORDS_ENTRY" "$CHECKUP_ENTRY" "$ICON" "$CHECKUP_ICON"
    refresh_menus
    rmdir "$ROOT" 2>/dev/null || true
    log "$TITLE and $CHECKUP_TITLE removed."
    if [[ -d $LOGS ]]; then
        log "The records stay in $LOGS"
    fi
}

build_game() {
    if [[ ! -f $BUILD/CMakeCache.txt ]]; then
        cmake -S "$SOURCE" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DDUAL_TASK_TESTS=OFF >/dev/null ||
            { log "could not configure the build: run 'bash scripts/setup.sh' as root first"; exit 1; }
    fi
    cmake --build "$BUILD" --target dual_task checkup -j2 >/dev/null ||
        { log "the build failed: run 'bash scripts/setup.sh' as root first, or see 'cmake --build $BUILD'"; exit 1; }
}

install_game() {
    [[ ${KIRDAM_NO_BUILD:-} == 1 ]] || build_game
    # A fresh copy, so that no file of an older version stays behind; session_logs is not in it.
    rm -rf "$GAME_DIR" "$CHECKUP_DIR"
    # CMake reads a backslash in a path as an escape, and a home folder may hold one: the game
    # is installed into a folder of our own making, then copied into place.
    local stage
    stage=$(mktemp -d /tmp/kirdam-install.XXXXXX)
    cmake --install "$BUILD" --prefix "$stage" --component game >/dev/null ||
        { rm -rf "$stage"; log "the build could not be installed"; exit 1; }
    mkdir -p "$ROOT"
    cp -R "$stage/dual_task" "$GAME_DIR"
    [[ ! -d $stage/checkup ]] || cp -R "$stage/checkup" "$CHECKUP_DIR"
    rm -rf "$stage"
    [[ -x $GAME_DIR/dual_task ]] || { log "the build installed no program"; exit 1; }
    [[ -x $CHECKUP_DIR/checkup ]] || { log "the build installed no check-up"; exit 1; }

    # The records entry opens the report; before the first game that is this page, which the
    # game's first report replaces. A report that is there already is kept.
    mkdir -p "$LOGS"
    [[ -e $REPORT ]] || cp "$SOURCE/packaging/no_records.html" "$REPORT"

    mkdir -p "$APPS" "$ICONS"
    cp "$SOURCE/packaging/kirdam.svg" "$ICON"
    cp "$SOURCE/packaging/kirdam-checkup.svg" "$CHECKUP_ICON"
    cat >"$GAME_ENTRY" <<EOF
[Desktop Entry]
Type=Application
Name=$TITLE
Comment=큰 글씨로 하는 인지 훈련 게임
Exec=$(exec_arg "$GAME_DIR/dual_task")
Icon=kirdam
Terminal=false
Categories=Game;LogicGame;
EOF
    cat >"$RECORDS_ENTRY" <<EOF
[Desktop Entry]
Type=Application
Name=$TITLE 기록
Comment=$TITLE 연습 기록을 웹 브라우저로 봅니다
Exec=xdg-open $(exec_arg "$REPORT")
Icon=kirdam
Terminal=false
Categories=Game;LogicGame;
EOF
    cat >"$CHECKUP_ENTRY" <<EOF
[Desktop Entry]
Type=Application
Name=$CHECKUP_TITLE
Comment=일주일에 한 번쯤 하는 7분 규칙 바꾸기 점검
Exec=$(exec_arg "$CHECKUP_DIR/checkup")
Icon=kirdam-checkup
Terminal=false
Categories=Game;LogicGame;
EOF
    refresh_menus
    log "$TITLE installed in $GAME_DIR, $CHECKUP_TITLE in $CHECKUP_DIR"
    log "menu entries: $GAME_ENTRY, $RECORDS_ENTRY, $CHECKUP_ENTRY"
    log "records: $LOGS"
}

case ${1:-} in
    "") install_game ;;
    --uninstall) uninstall_game ;;
    *) log "usage: bash scripts/install.sh [--uninstall]"; exit 2 ;;
esac
