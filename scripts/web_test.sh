#!/usr/bin/env bash
# Builds the browser version (scripts/build_web.sh), runs the unit tests of its scripts
# (tests/web/*.test.mjs, Node's own test runner), checks the download against its budget, serves
# the site on 127.0.0.1 through scripts/serve_web.py and runs the end-to-end tests
# tests/web/e2e.mjs, tests/web/hands.mjs, tests/web/access.mjs and tests/web/checkup.mjs (the
# check-up's page) in headless Chromium, then
# tests/web/offline.mjs on a copy of the site (the installed app with no network, its manifest, a
# new build taking over from the old).
# Installs Chromium (apt), playwright-core and axe-core (npm ci, from tests/web/package-lock.json)
# when missing; needs root on a fresh Debian 12. Prints the sizes of the served files and exits
# non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SITE=${WEB_BUILD_DIR:-$ROOT/build-web}/site

# shellcheck source=scripts/lib/log.sh
source scripts/lib/log.sh
log_as web-test

bash scripts/build_web.sh

# shellcheck source=scripts/lib/npm.sh
source scripts/lib/npm.sh
# After the build, which installs node and the emscripten whose optimiser the tests also run;
# the server's test runs scripts/serve_web.py.
command -v python3 >/dev/null 2>&1 || ensure_packages python3
log "unit tests"
node --test tests/web/*.test.mjs

ensure_packages chromium

# playwright-core drives the system's Chromium; it downloads no browser of its own.
ensure_npm_packages --say "installing playwright-core and axe-core" tests/web playwright-core axe-core

log "sizes (bytes: raw, gzip -9, brotli as the build wrote it)"
# The files a first visit loads before the game starts, then those that come after it (the
# service worker, which takes the same files again from the browser's cache, the manifest and
# the icons the worker keeps).
shopt -s nullglob
one() {
    (($# == 1)) || { log "error: the site has $# files where one belongs: $*"; exit 1; }
}
one "$SITE"/page.*.js
one "$SITE"/dual_task.*.js
one "$SITE"/dual_task.*.wasm
one "$SITE"/checkup.*.js
one "$SITE"/checkup.*.wasm
# A page, its program and the page's script. The page's style is in the page.
waited=("$SITE"/index.html "$SITE"/dual_task.*.wasm "$SITE"/dual_task.*.js "$SITE"/page.*.js)
checkup_waited=("$SITE"/checkup.html "$SITE"/checkup.*.wasm "$SITE"/checkup.*.js "$SITE"/page.*.js)
after=("$SITE"/sw.js "$SITE"/manifest.webmanifest "$SITE"/icon-*.png)
shopt -u nullglob
sizes() {
    local f raw gz br
    total_raw=0
    total_gz=0
    total_br=0
    for f in "$@"; do
        raw=$(stat -c %s "$f")
        gz=$raw
        br=$raw
        if [[ $f != *.png ]]; then
            gz=$(gzip -9 -c "$f" | wc -c)
            [[ -f $f.br ]] || { log "error: no brotli copy of ${f##*/}"; exit 1; }
            br=$(stat -c %s "$f.br")
        fi
        total_raw=$((total_raw + raw))
        total_gz=$((total_gz + gz))
        total_br=$((total_br + br))
        printf '  %-26s %9d %9d %9d\n' "${f##*/}" "$raw" "$gz" "$br" >&2
    done
}
sizes "${after[@]}"
printf '  %-26s %9d %9d %9d\n' "after the start" "$total_raw" "$total_gz" "$total_br" >&2
sizes "${checkup_waited[@]}"
printf '  %-26s %9d %9d %9d\n' "the check-up's page" "$total_raw" "$total_gz" "$total_br" >&2
checkup_gz=$total_gz
sizes "${waited[@]}"
printf '  %-26s %9d %9d %9d\n' total "$total_raw" "$total_gz" "$total_br" >&2
# What a player waits for, counted as gzip -9 would send it (a browser that takes brotli gets
# the smaller total in the last column): 323 KiB (330442 bytes) when this budget was set, with a
# quarter on top so that growth is a decision and not a drift (404 KiB). Raised to 440 KiB when
# each game's program took in the family's report with the check-up's part, which the record
# viewer shows (about 43 KB gzipped; 421.6 KiB, 431710 bytes, for the first game's page then).
# What comes after the start (printed above) is not counted.
limit=$((440 * 1024))
if ((total_gz > limit)); then
    log "error: the page downloads $total_gz bytes gzipped, over the $limit byte budget"
    exit 1
fi
# The check-up's page, opened from the first game's, is held to the same budget.
if ((checkup_gz > limit)); then
    log "error: the check-up's page downloads $checkup_gz bytes gzipped, over the $limit byte budget"
    exit 1
fi

# The system interpreter, not a version-manager shim; its output unbuffered so the address
# arrives at once.
PY=python3
[[ -x /usr/bin/python3 ]] && PY=/usr/bin/python3
WORK=$(mktemp -d)
PIDS=()
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT

# serve DIR NAME: serves DIR with scripts/serve_web.py on a free port; sets $port.
serve() {
    local log=$WORK/$2.log
    "$PY" -u scripts/serve_web.py --port 0 "$1" >"$log" 2>&1 &
    PIDS+=("$!")
    port=""
    for _ in $(seq 1 100); do
        port=$(sed -n 's|^serving .* on http://127\.0\.0\.1:\([0-9][0-9]*\)/$|\1|p' "$log" | head -n 1)
        [[ -n $port ]] && break
        kill -0 "${PIDS[-1]}" 2>/dev/null || { cat "$log" >&2; log "error: server did not start"; exit 1; }
        sleep 0.1
    done
    [[ -n $port ]] || { cat "$log" >&2; log "error: no port from the server"; exit 1; }
    log "serving $1 on http://127.0.0.1:$port/"
}

serve "$SITE" e2e
# Each file runs whatever the one before it found; the script fails at the end if any failed.
failed=()
# Named scenarios under Node's test runner, which passes no arguments to a test file: the
# address goes in the environment. One scenario alone, with the site served as above:
#   WEB_TEST_URL=http://127.0.0.1:PORT/ node --test --test-name-pattern "guide" tests/web/e2e.mjs
WEB_TEST_URL="http://127.0.0.1:$port/" node --test --test-reporter=spec tests/web/e2e.mjs || failed+=(e2e)
# A shaky hand, a press across questions, zoom, a screen reader, blocked storage, the arrow keys
# and the frame loop's wake contract, each from a browser with nothing stored.
WEB_TEST_URL="http://127.0.0.1:$port/" node --test --test-reporter=spec tests/web/hands.mjs || failed+=(hands)
# Tab on every screen, the feedback at 200-400 % zoom and with a 24 px default font, the focus and
# names after an answer, and what the page says when storage is lost.
WEB_TEST_URL="http://127.0.0.1:$port/" node --test --test-reporter=spec tests/web/access.mjs || failed+=(access)
# The check-up's page: reached from the first game's start screen, played whole by keys, a click
# and a touch, its records stored, reloaded and downloaded, its notices, and its page offline.
WEB_TEST_URL="http://127.0.0.1:$port/" node --test --test-reporter=spec tests/web/checkup.mjs || failed+=(checkup)

# The offline test writes a new build's worker into its site, so it gets a copy.
cp -a "$SITE" "$WORK/site"
serve "$WORK/site" offline
WEB_TEST_URL="http://127.0.0.1:$port/" WEB_TEST_SITE="$WORK/site" \
    node --test --test-reporter=spec tests/web/offline.mjs || failed+=(offline)

if ((${#failed[@]} > 0)); then
    log "error: failed: ${failed[*]}"
    exit 1
fi
