#!/usr/bin/env bash
# Builds the browser version (scripts/build_web.sh), runs the unit tests of its scripts
# (tests/web/*.test.mjs, Node's own test runner), checks the download against its budget, serves
# the page on 127.0.0.1 and runs the end-to-end test tests/web/e2e.mjs in headless Chromium.
# Installs Chromium (apt) and playwright-core (npm ci, from tests/web/package-lock.json) when
# missing; needs root on a fresh Debian 12. Prints the sizes of the served files and exits
# non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SITE=${WEB_BUILD_DIR:-$ROOT/build-web}/site

log() { printf '[web-test] %s\n' "$*" >&2; }

bash scripts/build_web.sh

# After the build, which installs node and the emscripten whose optimiser the tests also run.
log "unit tests"
node --test tests/web/*.test.mjs

# shellcheck source=scripts/lib/packages.sh
source scripts/lib/packages.sh
ensure_packages chromium
command -v python3 >/dev/null 2>&1 || ensure_packages python3

# playwright-core drives the system's Chromium; it downloads no browser of its own.
if ! (cd tests/web && npm ls --silent playwright-core >/dev/null 2>&1); then
    log "installing playwright-core"
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi

log "sizes (bytes, raw and gzip -9)"
total_raw=0
total_gz=0
for f in index.html page.js page.css dual_task.js dual_task.wasm; do
    raw=$(stat -c %s "$SITE/$f")
    gz=$(gzip -9 -c "$SITE/$f" | wc -c)
    total_raw=$((total_raw + raw))
    total_gz=$((total_gz + gz))
    printf '  %-16s %9d %9d\n' "$f" "$raw" "$gz" >&2
done
printf '  %-16s %9d %9d\n' total "$total_raw" "$total_gz" >&2
# What a player waits for, compressed as a host that serves the .gz copies sends it: measured at
# 323 KiB (330442 bytes), with a quarter on top so that growth is a decision and not a drift.
limit=$((404 * 1024))
if ((total_gz > limit)); then
    log "error: the page downloads $total_gz bytes gzipped, over the $limit byte budget"
    exit 1
fi

# The system interpreter, not a version-manager shim; unbuffered so the port line arrives at once.
PY=python3
[[ -x /usr/bin/python3 ]] && PY=/usr/bin/python3
SERVER_LOG=$(mktemp)
"$PY" -u -m http.server 0 --bind 127.0.0.1 --directory "$SITE" >"$SERVER_LOG" 2>&1 &
SERVER_PID=$!
trap 'kill "$SERVER_PID" 2>/dev/null || true; rm -f "$SERVER_LOG"' EXIT

port=""
for _ in $(seq 1 100); do
    port=$(sed -n 's/.* port \([0-9][0-9]*\).*/\1/p' "$SERVER_LOG" | head -n 1)
    [[ -n $port ]] && break
    kill -0 "$SERVER_PID" 2>/dev/null || { cat "$SERVER_LOG" >&2; log "error: server did not start"; exit 1; }
    sleep 0.1
done
[[ -n $port ]] || { cat "$SERVER_LOG" >&2; log "error: no port from the server"; exit 1; }
log "serving $SITE on http://127.0.0.1:$port/"

node tests/web/e2e.mjs "http://127.0.0.1:$port/"
