#!/usr/bin/env bash
# Builds the browser version of the game and assembles a servable directory:
#
#     build-web/site/  index.html, page.js, page.css, dual_task.js, dual_task.wasm
#                      and a gzip -9 copy of each (NAME.gz) for hosts that serve precompressed files
#
# Serve it with any static server, for example
#     python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web/site
#
# Installs what is missing through apt (run as root on a fresh Debian 12); quick and quiet when
# everything is already there. The wasm libraries (SDL2, SDL2_image, libcsv for the progress
# report) come from scripts/build_deps.sh, which caches them outside the repository.
#
# Environment: WEB_BUILD_JOBS (default 2), WEB_BUILD_DIR (default build-web).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${WEB_BUILD_JOBS:-2}
BUILD_DIR=${WEB_BUILD_DIR:-$ROOT/build-web}
SITE=$BUILD_DIR/site

log() { printf '[build-web] %s\n' "$*" >&2; }

# shellcheck source=scripts/lib/packages.sh
source scripts/lib/packages.sh

# cmake and make drive the build, emscripten compiles, nodejs runs emcc's optimiser.
ensure_packages emscripten nodejs cmake make
# Some nodejs packages bring their own npm; Debian's npm is needed only when there is none.
command -v npm >/dev/null 2>&1 || ensure_packages npm

# Debian's emcc runs the first python3 on PATH; a version-manager shim there slows every call.
if [[ -z ${EMSDK_PYTHON:-} && -x /usr/bin/python3 ]]; then
    export EMSDK_PYTHON=/usr/bin/python3
fi
export NODE_PATH=/usr/share/nodejs

log "wasm libraries"
PREFIX=$(bash scripts/build_deps.sh wasm | tail -n 1)
[[ -d $PREFIX/lib/cmake ]] || { log "error: no library prefix from build_deps.sh"; exit 1; }
log "libraries: $PREFIX"

log "configuring $BUILD_DIR"
mkdir -p "$BUILD_DIR"
emcmake cmake -S "$ROOT" -B "$BUILD_DIR" \
    -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_PREFIX_PATH=$PREFIX" \
    "-DCMAKE_FIND_ROOT_PATH=$PREFIX" \
    -DLIBCSV_SOURCE_DIR= \
    -DDUAL_TASK_TESTS=OFF -DDUAL_TASK_BENCH=OFF >"$BUILD_DIR/configure.log" 2>&1 ||
    { cat "$BUILD_DIR/configure.log" >&2; exit 1; }

log "building"
cmake --build "$BUILD_DIR" --target dual_task -j"$JOBS"

log "assembling $SITE"
OUT=$BUILD_DIR/dual_task
rm -rf "$SITE"
mkdir -p "$SITE"
cp "$ROOT"/dual_task/web/index.html "$ROOT"/dual_task/web/page.js "$ROOT"/dual_task/web/page.css "$SITE"/
cp "$OUT"/dual_task.js "$OUT"/dual_task.wasm "$SITE"/
# Plain servers (python3 -m http.server) serve the files as they are; a host that serves
# precompressed files finds the .gz copies beside them.
for f in "$SITE"/*; do
    gzip -9 -n -k -f "$f"
done
log "done: $SITE"
