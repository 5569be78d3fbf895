#!/usr/bin/env bash
# Writes every progress report page that a fixed set of inputs makes into OUT_DIR, so that a
# change that must not change the pages can be checked byte for byte (cmp -r / diff -r):
#   cli/    the command-line program over made-up players' folders (a short history with a
#           broken row, a long one, an empty one, copies gathered twice, a care centre's folder
#           with its index);
#   tests/  every page and index the unit tests render from their own records, caught by a copy
#           of the tests linked with bench/report_bytes_capture.cpp (the tests' temporary folder
#           names made fixed; the suites that play games on today's clock left out).
# The program's pages are each made a second time from the ranges the first build kept beside the
# records; a second page that differs from the first is named and the script fails.
# Usage: bench/report_bytes.sh OUT_DIR [BUILD_DIR]   (BUILD_DIR default build-test, configured)
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=$(realpath -m "${1:?usage: bench/report_bytes.sh OUT_DIR [BUILD_DIR]}")
BUILD=$(realpath "${2:-build-test}")
SRC=$PWD

cmake --build "$BUILD" -j2 --target dual_task_report make_report_sample unit_tests >/dev/null
sample=$BUILD/tests/make_report_sample
report=$BUILD/dual_task/dual_task_report

rm -rf "$OUT"
mkdir -p "$OUT/cli" "$OUT/tests"

# A fixed folder: the pages name the folder they were made from. Two runs at once (two work
# trees) would share it, so the second waits for the first.
IN=/tmp/dual_task_report_bytes_input
exec 9>"$IN.lock"
flock 9
rm -rf "$IN"
trap 'rm -rf "$IN"' EXIT

one() {  # name sessions seed
    "$sample" "$IN/$1" "$2" "$3"
}
one short 14 11
printf 'not,a,"row\r\n' >>"$IN/short/velmora_40_dual_task_switching_trials.csv"
one long 730 5
one empty 0 11
one single 1 3
one twice/a 30 7
cp -r "$IN/twice/a" "$IN/twice/b"
# Each page is made twice: the second build takes the ranges the first kept beside the records,
# and must give the same bytes.
warm_differs=0
for case in short long empty single twice; do
    "$report" "$IN/$case" "$OUT/cli/$case.html" >/dev/null 2>&1
    "$report" "$IN/$case" "$IN/$case.warm.html" >/dev/null 2>&1
    cmp -s "$OUT/cli/$case.html" "$IN/$case.warm.html" || { echo "cli/$case.html: the second build differs" >&2; warm_differs=1; }
done
sessions=12
for person in 김영희 박철수 이순자; do
    "$sample" "$IN/centre/$person/session_logs" "$sessions" "$sessions"
    sessions=$((sessions + 9))
done
"$report" "$IN/centre" >/dev/null 2>&1
cp "$IN/centre/index.html" "$OUT/cli/centre_index.html"
for person in 김영희 박철수 이순자; do
    cp "$IN/centre/$person/velmora_40_dual_task_switching_report.html" "$OUT/cli/centre_$person.html"
done
"$report" "$IN/centre" >/dev/null 2>&1
cmp -s "$IN/centre/index.html" "$OUT/cli/centre_index.html" || { echo "cli/centre_index.html: the second build differs" >&2; warm_differs=1; }
for person in 김영희 박철수 이순자; do
    cmp -s "$IN/centre/$person/velmora_40_dual_task_switching_report.html" "$OUT/cli/centre_$person.html" ||
        { echo "cli/centre_$person.html: the second build differs" >&2; warm_differs=1; }
done

# The unit tests' pages.
(
    cd "$BUILD/tests"
    c++ -std=c++17 -O1 -I"$SRC" \
        -c "$SRC/bench/report_bytes_capture.cpp" -o report_bytes_capture.o
    link=$(sed -e 's/ -o unit_tests / -o unit_tests_report_bytes report_bytes_capture.o /' \
        CMakeFiles/unit_tests.dir/link.txt)
    for symbol in _ZN9dual_task22render_progress_reportB5cxx11ERKNS_10ReportDataE \
        _ZN9dual_task19render_centre_indexB5cxx11ERKNS_10CentreDataE; do
        link+=" -Wl,--wrap=$symbol"
    done
    eval "$link"
)
# Suites that play whole games, or write records on the clock, make pages of today's date and
# time: left out.
played='RandomStreams.*:EngineTest.*:StudyTest.*:TrialRecordGame.*:ReportWorker.*'
played+=':ReportFromTheGame.*:GoldenImages.*:SessionFailures.*:StalledRecords.*:FamilyEntry.*'
played+=':EngineRecords.TheListenerHearsEachRowOnceItIsOnDisk'
if ! SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy REPORT_BYTES_DIR="$OUT/tests" \
    "$BUILD/tests/unit_tests_report_bytes" --gtest_brief=1 --gtest_filter="-$played" \
    >"$BUILD/tests/report_bytes.log" 2>&1; then
    echo "some unit tests failed (see $BUILD/tests/report_bytes.log); their pages are kept all the same" >&2
fi
# Temporary folders of the tests carry random names.
find "$OUT/tests" -name '*.html' -exec \
    sed -i -E 's/dual_task_test_[0-9]+_[0-9]+/dual_task_test_N/g' {} +
echo "$(find "$OUT" -name '*.html' | wc -l) pages in $OUT" >&2
exit "$warm_differs"
