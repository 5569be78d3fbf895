#!/usr/bin/env bash
# Opens the progress report page in headless Chromium (tests/web/report.mjs): a made-up
# player's files with one broken row and ten weekly check-ups, made into the report by the
# command-line program, must load with no requests, show its charts and its check-up section,
# keep every text at 24 px or more and print on A4.
# Usage: scripts/report_web_test.sh [BUILD_DIR] [SCREENSHOT_PNG]   (BUILD_DIR default build-test)
# INDEX_SHOT=PNG also saves a picture of the care centre index it makes; NARROW_SHOT=PNG and
# INDEX_NARROW_SHOT=PNG save both at a phone's width (390 px). Both pages are then read zoomed
# to 400 % and by keyboard alone, and axe-core checks them (tests/web/report_reach.mjs);
# REACH_SHOTS=DIR saves both whole at 320, 390 and 1280 px. Last, the charts' own texts are
# measured at 320, 390 and 1280 px (tests/web/report_chart_text.mjs).
# Installs Chromium (apt) and playwright-core (npm ci) when missing; needs root on a fresh
# Debian 12.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-test}
SHOT=${2:-}

# shellcheck source=scripts/lib/log.sh
source scripts/lib/log.sh
log_as report-test

cmake --build "$BUILD" -j"$(nproc)" --target dual_task_report make_report_sample \
    make_checkup_sample >/dev/null

# shellcheck source=scripts/lib/npm.sh
source scripts/lib/npm.sh
ensure_packages chromium
ensure_npm_packages --say "installing playwright-core and axe-core" tests/web playwright-core axe-core

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$BUILD"/tests/make_report_sample "$WORK/logs" 14
printf 'not,a,"row\r\n' >>"$WORK/logs/velmora_40_dual_task_switching_trials.csv"
"$BUILD"/tests/make_checkup_sample "$WORK/logs" 10 7 -20
"$BUILD"/dual_task/dual_task_report "$WORK/logs" "$WORK/report.html"
EXPECT_MALFORMED=1 EXPECT_CHECKUPS=10 node tests/web/report.mjs "$WORK/report.html" "$SHOT" ${NARROW_SHOT:+"$NARROW_SHOT"}

# A care centre's folder: a report in each person's folder and an index linking them.
sessions=12
for person in 김영희 박철수 이순자; do
    "$BUILD"/tests/make_report_sample "$WORK/centre/$person/session_logs" "$sessions" "$sessions"
    sessions=$((sessions + 9))
done
"$BUILD"/tests/make_checkup_sample "$WORK/centre/김영희/session_logs" 6 3
"$BUILD"/dual_task/dual_task_report "$WORK/centre"
EXPECT_CHECKUPS=1 node tests/web/report.mjs "$WORK/centre/index.html" "${INDEX_SHOT:-}" ${INDEX_NARROW_SHOT:+"$INDEX_NARROW_SHOT"}

# The person's page and the index zoomed to 400 %, by keyboard alone, and through axe-core.
SHOT_DIR=${REACH_SHOTS:-} node tests/web/report_reach.mjs "$WORK/report.html" "$WORK/centre/index.html"

# The charts' own texts at 24 px or more on a phone too, each chart scrolled in a box of its own.
node tests/web/report_chart_text.mjs "$WORK/report.html"
