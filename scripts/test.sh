#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything with warnings as errors and
# runs every test: the unit and program tests, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer and with clang++ and libc++, the progress report page in headless
# Chromium, the report's per-session figures in SQL (DuckDB) against the report's own, the browser
# build with its end-to-end test, the Windows program with its installer under wine, and the real
# desktop program's records under faults.
#
#   scripts/test.sh [stage ...]     (no stage: all of them, in this order)
#
# Stages: format desktop asan libcxx report sql web windows program
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
ALL_STAGES=(format desktop asan libcxx report sql web windows program)

if (($# > 0)); then
  stages=("$@")
else
  stages=("${ALL_STAGES[@]}")
fi
for stage in "${stages[@]}"; do
  case " ${ALL_STAGES[*]} " in
    *" $stage "*) ;;
    *)
      echo "unknown stage: $stage (stages: ${ALL_STAGES[*]})" >&2
      exit 2
      ;;
  esac
done

bash scripts/setup.sh --with-tools

# The desktop build the report, sql and program stages run; the desktop stage also tests it.
# Arguments go to the build (--target NAME ...).
desktop_build() {
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUAL_TASK_BENCH=ON \
    -DDUAL_TASK_WERROR=ON >/dev/null
  cmake --build build-test -j"$jobs" "$@"
}

stage_format() {
  echo "== formatting (.clang-format), shell scripts (shellcheck), markdown links, Korean texts only in the catalogues" >&2
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
  git ls-files -z '*.sh' | xargs -0 shellcheck -x
  bash scripts/check_links.sh
  bash scripts/check_texts.sh
}

stage_desktop() {
  echo "== desktop build and tests" >&2
  desktop_build
  ctest --test-dir build-test --output-on-failure -j"$jobs"
}

stage_asan() {
  echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer" >&2
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDUAL_TASK_SANITIZE=ON \
    -DDUAL_TASK_WERROR=ON >/dev/null
  cmake --build build-asan -j"$jobs" --target unit_tests dual_task
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
}

stage_libcxx() {
  echo "== portability: the suite with clang++ and libc++" >&2
  bash scripts/libcxx_test.sh
}

stage_report() {
  echo "== progress report page in headless Chromium" >&2
  desktop_build
  bash scripts/report_web_test.sh build-test
}

stage_sql() {
  echo "== the report's per-session and per-check-up figures in SQL (DuckDB) against the report" >&2
  desktop_build --target report_figures make_report_sample checkup_figures make_checkup_sample
  # shellcheck source=scripts/lib/npm.sh
  source scripts/lib/npm.sh
  ensure_npm_packages tests/sql @duckdb/node-api
  BUILD_DIR=build-test node --test tests/sql/session_figures.test.mjs
  BUILD_DIR=build-test node --test tests/sql/session_figures_rows.test.mjs
  BUILD_DIR=build-test node --test tests/sql/checkup_figures.test.mjs
  BUILD_DIR=build-test node --test tests/sql/checkup_figures_rows.test.mjs
}

stage_web() {
  echo "== browser build and end-to-end test" >&2
  bash scripts/web_test.sh
}

stage_windows() {
  echo "== Windows program and installer under wine" >&2
  bash scripts/windows_test.sh
}

stage_program() {
  echo "== the desktop program's records: hang-up, lost display, faults, full disk" >&2
  desktop_build
  bash tests/program/run.sh build-test
}

for stage in "${stages[@]}"; do
  "stage_$stage"
done
echo "all tests passed: ${stages[*]}" >&2
