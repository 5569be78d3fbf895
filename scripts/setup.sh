#!/usr/bin/env bash
# Installs what the desktop game needs on Debian 12 (run as root); with --with-tools, also what
# its tests drive it with: a virtual X display and keys, libfiu's fault injection, libfaketime
# and the shell script checker.
# Quick and silent when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib/packages.sh
source scripts/lib/packages.sh

packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libfontconfig-dev libx11-dev
  fonts-noto-cjk fonts-nanum fonts-liberation
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libcsv-dev
  clang-format
)
if [ "${1:-}" = "--with-tools" ]; then
  packages+=(xvfb xdotool fiu-utils faketime shellcheck python3 desktop-file-utils)
fi
ensure_packages "${packages[@]}"
