#!/usr/bin/env bash
# Lighthouse 12.2.3 (mobile: a mid-range phone, 4x slower processor, slow 4G) over the browser
# build, before and after in one run: builds this tree's site and, when a git revision is given,
# that revision's site too; serves each as the README says (scripts/serve_web.py: the .br or .gz
# copies, long caching for hashed names) and, for comparison, with Python's plain server;
# runs Lighthouse RUNS times on each and prints the median of each figure.
#
#     bash bench/lighthouse.sh [BASELINE_REV]
#
# Run it on an idle machine: Lighthouse's processor slowdown multiplies whatever else is running.
# Environment: RUNS (default 3). Needs Chromium (scripts/web_test.sh installs it) and npm.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
RUNS=${RUNS:-3}

# shellcheck source=scripts/lib/log.sh
source scripts/lib/log.sh
log_as lighthouse

bash scripts/build_web.sh
sites=("after=$ROOT/build-web/site")

if [[ $# -ge 1 ]]; then
    rev=$1
    BASE=$(mktemp -d "${TMPDIR:-/tmp}/dual-task-lighthouse.XXXXXX")
    trap 'rm -rf "$BASE"' EXIT
    log "building $rev in $BASE"
    git archive "$rev" | tar -x -C "$BASE"
    WEB_BUILD_DIR="$BASE/build-web" bash "$BASE/scripts/build_web.sh"
    sites=("before=$BASE/build-web/site" "${sites[@]}")
fi

# shellcheck source=scripts/lib/npm.sh
source scripts/lib/npm.sh
ensure_npm_packages --say "installing lighthouse (npm, pinned in bench/lighthouse/package-lock.json)" \
    bench/lighthouse lighthouse
export CHROME_PATH=/usr/bin/chromium

PY=python3
[[ -x /usr/bin/python3 ]] && PY=/usr/bin/python3

# Starts a server for $1 in mode $2 (plain or readme); sets SERVER_PID and PORT.
serve() {
    local site=$1 mode=$2 out
    out=$(mktemp)
    if [[ $mode == plain ]]; then
        "$PY" -u -m http.server 0 --bind 127.0.0.1 --directory "$site" >"$out" 2>&1 &
    else
        "$PY" -u scripts/serve_web.py --port 0 --bind 127.0.0.1 "$site" >"$out" 2>&1 &
    fi
    SERVER_PID=$!
    PORT=""
    for _ in $(seq 1 100); do
        PORT=$(grep -o ':[0-9][0-9]*' "$out" | head -n 1 | tr -d ':' || true)
        [[ -z $PORT ]] && PORT=$(sed -n 's/.* port \([0-9][0-9]*\).*/\1/p' "$out" | head -n 1)
        [[ -n $PORT ]] && break
        sleep 0.1
    done
    rm -f "$out"
    [[ -n $PORT ]] || { log "error: no port from the $mode server"; exit 1; }
}

printf '%-7s %-7s %5s %5s %5s %9s %9s %7s %7s\n' site server perf a11y bp "FCP ms" "LCP ms" "TBT ms" CLS
for entry in "${sites[@]}"; do
    name=${entry%%=*}
    site=${entry#*=}
    for mode in readme plain; do
        serve "$site" "$mode"
        reports=()
        for run in $(seq 1 "$RUNS"); do
            report=$(mktemp --suffix=.json)
            bench/lighthouse/node_modules/.bin/lighthouse "http://127.0.0.1:$PORT/" --quiet \
                --only-categories=performance,accessibility,best-practices \
                --chrome-flags="--headless=new --no-sandbox --disable-gpu" \
                --output=json --output-path="$report" >/dev/null 2>&1 ||
                log "run $run of $name ($mode) failed"
            reports+=("$report")
        done
        kill "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
        node bench/lighthouse/summary.mjs "$name" "$mode" "${reports[@]}"
        rm -f "${reports[@]}"
    done
done
