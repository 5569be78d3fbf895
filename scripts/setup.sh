#!/usr/bin/env bash
# Installs what the desktop game and its tests need on Debian 12 (run as root).
# Quick and silent when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libfontconfig-dev
  fonts-noto-cjk fonts-nanum fonts-liberation
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libcsv-dev
  clang-format
)
if [ "${1:-}" = "--with-tools" ]; then
  packages+=(xvfb xdotool)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
