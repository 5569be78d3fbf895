#!/usr/bin/env bash
# Draws every native screen anew into docs/screenshots: the README's screenshots and the
# golden images the tests compare against. Run it after an intended change to the drawing and
# review the changed images. The pictures other tools take (web_*.png, report.png,
# windows_*.png) are left as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUAL_TASK_BENCH=ON >/dev/null
cmake --build build-test -j"$(nproc)" --target make_screenshots
build-test/tests/make_screenshots docs/screenshots
