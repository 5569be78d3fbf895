#!/usr/bin/env bash
# Builds the browser version of the game and assembles a servable directory, an installable app
# that plays offline:
#
#     build-web/site/  index.html, manifest.webmanifest, sw.js (the service worker), the icons,
#                      and the program and the page's modules and style under names that carry
#                      their content hash (dual_task.3f9a2c1e.wasm, page.5b0e77d2.js, ...), so a
#                      host can let browsers keep them for a year; a gzip -9 copy of every text
#                      and program file beside it (NAME.gz)
#
# Serve it with scripts/serve_web.py, which sends the .gz copies and the right cache headers:
#     python3 scripts/serve_web.py --port 8000 build-web/site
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

# shellcheck source=scripts/lib/log.sh
source scripts/lib/log.sh
log_as build-web

# shellcheck source=scripts/lib/packages.sh
source scripts/lib/packages.sh

# cmake and make drive the build, emscripten compiles, nodejs runs emcc's optimiser, ImageMagick
# draws the icons (packaging/make_icon.sh).
ensure_packages emscripten cmake make imagemagick
ensure_node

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
WEB=$ROOT/dual_task/web
rm -rf "$SITE"
mkdir -p "$SITE"

# hashed NAME FILE: copies FILE into the site as NAME with a hash of its bytes before the
# extension (dual_task.wasm -> dual_task.3f9a2c1e.wasm); prints the new name.
hashed() {
    local name=$1 file=$2 hash new
    hash=$(sha256sum "$file" | cut -c1-8)
    new="${name%.*}.$hash.${name##*.}"
    cp "$file" "$SITE/$new"
    printf '%s\n' "$new"
}
# rewrite FILE OLD NEW...: replaces each "OLD" (with its double quotes) by "NEW".
rewrite() {
    local file=$1 script=""
    shift
    while (($# >= 2)); do
        script+="s|\"${1//./\\.}\"|\"$2\"|g;"
        shift 2
    done
    sed -i "$script" "$file"
}
# imports FILE: the page's modules that FILE imports (from "./NAME.js"), one a line.
imports() {
    sed -n 's|^.*from "\./\([a-z_]*\.js\)";$|\1|p' "$1" | LC_ALL=C sort -u
}
# module NAME: copies the page's module NAME into the site under its hashed name, kept in
# modules[NAME], after the modules it imports, whose hashed names it then carries; a module's
# hash so covers everything it loads.
declare -A modules=()
module() {
    local name=$1 dep args=()
    if [[ ${modules[$name]:-} == pending ]]; then
        log "error: $name imports itself through other modules; no name can carry the hash"
        exit 1
    fi
    [[ -z ${modules[$name]:-} ]] || return 0
    [[ -f $WEB/$name ]] || { log "error: no module $name in $WEB"; exit 1; }
    modules[$name]=pending
    for dep in $(imports "$WEB/$name"); do
        module "$dep"
        args+=("./$dep" "./${modules[$dep]}")
    done
    cp "$WEB/$name" "$tmp/$name"
    rewrite "$tmp/$name" dual_task.js "$program" dual_task.wasm "$wasm" "${args[@]}"
    modules[$name]=$(hashed "$name" "$tmp/$name")
}
# The names are made from the bottom up: the program before the modules that name it, each
# module after those it imports, and the page last, which names them all.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
wasm=$(hashed dual_task.wasm "$OUT/dual_task.wasm")
cp "$OUT/dual_task.js" "$tmp/dual_task.js"
rewrite "$tmp/dual_task.js" dual_task.wasm "$wasm"
program=$(hashed dual_task.js "$tmp/dual_task.js")
style=$(hashed page.css "$WEB/page.css")
module page.js
script=${modules[page.js]}
cp "$WEB/index.html" "$WEB/manifest.webmanifest" "$SITE/"
rewrite "$SITE/index.html" dual_task.js "$program" dual_task.wasm "$wasm" page.js "$script" \
    page.css "$style"
# A plain name left in quotes would be a file the site does not have.
hashed_modules=()
for name in "${!modules[@]}"; do hashed_modules+=("$SITE/${modules[$name]}"); done
if grep -En "[\"'\`](\./[a-z_]+\.js|dual_task\.(js|wasm)|page\.(js|css))[\"'\`]" \
    "$SITE/index.html" "${hashed_modules[@]}" "$SITE/$program"; then
    log "error: a file is still named without its hash (above)"
    exit 1
fi

# The app icons, drawn like the program's Windows icon.
bash packaging/make_icon.sh --png 192 "$SITE/icon-192.png"
bash packaging/make_icon.sh --png 512 "$SITE/icon-512.png"
bash packaging/make_icon.sh --png 512 "$SITE/icon-maskable-512.png" maskable

# The service worker keeps exactly these files, each with its digest; its version comes from
# them all, so any change of any file makes a new cache.
files=$(cd "$SITE" && find . -maxdepth 1 -type f -printf '%P\n' | LC_ALL=C sort)
list=""
for f in $files; do
    list+="\"$f\": \"$(sha256sum "$SITE/$f" | cut -d' ' -f1)\", "
done
version=$(printf '%s' "$list" | sha256sum | cut -c1-16)
sed -e "s/^const VERSION = \"unbuilt\";$/const VERSION = \"$version\";/" \
    -e "s/^const FILES = {};$/const FILES = {${list%, }};/" "$WEB/sw.js" >"$SITE/sw.js"
if ! grep -q "^const VERSION = \"$version\";" "$SITE/sw.js" || ! grep -q '^const FILES = {"' "$SITE/sw.js"; then
    log "error: sw.js has no VERSION or FILES line to fill in"
    exit 1
fi

# serve_web.py sends the .gz copy to a browser that accepts gzip; a PNG is compressed already.
for f in "$SITE"/*; do
    [[ $f == *.png ]] || gzip -9 -n -k -f "$f"
done
log "done: $SITE (version $version)"
