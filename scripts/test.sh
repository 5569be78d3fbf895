#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything with warnings as errors and
# runs every test: the unit and program tests, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer and with clang++ and libc++, the progress report page in headless
# Chromium, the browser build with its end-to-end test, and the Windows program with its
# installer under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

bash scripts/setup.sh

echo "== formatting (.clang-format)" >&2
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== desktop build and tests" >&2
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUAL_TASK_BENCH=ON \
  -DDUAL_TASK_WERROR=ON >/dev/null
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer" >&2
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDUAL_TASK_SANITIZE=ON \
  -DDUAL_TASK_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs" --target unit_tests dual_task
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== portability: the suite with clang++ and libc++" >&2
bash scripts/libcxx_test.sh

echo "== progress report page in headless Chromium" >&2
bash scripts/report_web_test.sh build-test

if [ -f scripts/web_test.sh ]; then
  echo "== browser build and end-to-end test" >&2
  bash scripts/web_test.sh
fi
echo "== Windows program and installer under wine" >&2
bash scripts/windows_test.sh

echo "all tests passed" >&2
