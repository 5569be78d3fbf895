#!/usr/bin/env bash
# Browser build figures, before and after in one run: builds this tree's site and, when a git
# revision is given, that revision's site too, then measures both cold in headless Chromium
# (bench/web_bench.mjs: download size, time to the first payload, the start on slow 4G with a
# slower processor, cost of a still question).
#
#     bash bench/web_bench.sh [BASELINE_REV]
#
# Environment: RUNS (cold loads per site, default 5), STILL_SECONDS (default 5), PHASES (default
# load,slow,still).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

# shellcheck source=scripts/lib/log.sh
source scripts/lib/log.sh
log_as web-bench

bash scripts/build_web.sh
sites=("after=$ROOT/build-web/site")

if [[ $# -ge 1 ]]; then
    rev=$1
    BASE=$(mktemp -d "${TMPDIR:-/tmp}/dual-task-baseline.XXXXXX")
    trap 'rm -rf "$BASE"' EXIT
    log "building $rev in $BASE"
    git archive "$rev" | tar -x -C "$BASE"
    WEB_BUILD_DIR="$BASE/build-web" bash "$BASE/scripts/build_web.sh"
    sites=("before=$BASE/build-web/site" "${sites[@]}")
fi

# playwright-core drives the system's Chromium (scripts/web_test.sh installs both).
# shellcheck source=scripts/lib/npm.sh
source scripts/lib/npm.sh
ensure_npm_packages tests/web playwright-core
node bench/web_bench.mjs "${sites[@]}"
