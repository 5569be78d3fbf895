#!/usr/bin/env bash
# Installs what is missing, builds the desktop game (and the weekly check-up beside it) and starts
# the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DDUAL_TASK_TESTS=OFF >/dev/null
cmake --build build --target dual_task checkup -j"$(nproc)"
exec ./build/dual_task/dual_task
