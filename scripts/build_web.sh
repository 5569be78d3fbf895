#!/usr/bin/env bash
# Builds the browser version of the game and assembles a servable directory, an installable app
# that plays offline:
#
#     build-web/site/  index.html, the first game's page, and a page for each other game of the
#                      family (checkup.html), each with the page's style in it;
#                      manifest.webmanifest, sw.js (the service worker), the icons, and each
#                      game's program and the page's script (its modules joined into one, the
#                      same for every page) under names that carry their content hash
#                      (dual_task.3f9a2c1e.wasm, page.5b0e77d2.js), so a host can let browsers
#                      keep them for a year; a brotli and a gzip -9 copy of every text and
#                      program file beside it (NAME.br, NAME.gz)
#
# The page names the program in its head, so the browser fetches it from the start, alongside
# the page's script, and nothing but the page itself stands before the start screen's first paint.
#
# Serve it with scripts/serve_web.py, which sends the compressed copies and the right cache
# headers:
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
# draws the icons (packaging/make_icon.sh), esbuild joins the page's modules into one script,
# brotli and gzip write the compressed copies.
ensure_packages emscripten cmake make imagemagick esbuild brotli gzip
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

# The site's games, one line each (cmake/choice_game.cmake writes them from add_choice_game's
# PAGE calls): target, page, catalogue, the catalogue's names of the title and the lead line, and
# the page its link button goes to.
GAMES_FILE=$BUILD_DIR/site_games.txt
mapfile -t games <"$GAMES_FILE"
((${#games[@]} > 0)) || { log "error: no game with a page in $GAMES_FILE"; exit 1; }
targets=()
for line in "${games[@]}"; do targets+=("${line%%$'\t'*}"); done

log "building ${targets[*]}"
cmake --build "$BUILD_DIR" --target "${targets[@]}" -j"$JOBS"

log "assembling $SITE"
WEB=$ROOT/page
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
# The names are made from the bottom up: each program before the page that names it.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
declare -A wasm_of program_of
for target in "${targets[@]}"; do
    out=$BUILD_DIR/$target
    wasm_of[$target]=$(hashed "$target.wasm" "$out/$target.wasm")
    cp "$out/$target.js" "$tmp/$target.js"
    rewrite "$tmp/$target.js" "$target.wasm" "${wasm_of[$target]}"
    program_of[$target]=$(hashed "$target.js" "$tmp/$target.js")
done

# The page's modules go out as one script, the same for every game's page (each page's head
# names its program): a browser learns what a module imports only once it has it, so separate
# modules cost a round trip per level of imports, and on HTTP/1 their many requests queue for the
# few connections a browser opens to one host. esbuild runs in the folder of the copies, so the
# paths it writes into the script are the modules' names.
mkdir "$tmp/page"
cp "$WEB"/*.js "$tmp/page/"
if ! bundled=$(cd "$tmp/page" && esbuild page.js --bundle --format=esm --charset=utf8 \
    --log-level=warning --outfile="$tmp/page.js" 2>&1) || [[ -n $bundled ]]; then
    printf '%s\n' "$bundled" >&2
    log "error: the page's modules do not make one script (above)"
    exit 1
fi
script=$(hashed page.js "$tmp/page.js")

# The style goes into the page itself, so the start screen paints as soon as the page arrives;
# a stylesheet of its own would hold that first paint back by another round trip.
stylesheet='^  <link rel="stylesheet" href="page\.css">$'
if [[ $(grep -c "$stylesheet" "$WEB/index.html") != 1 ]] || grep -qi '</style' "$WEB/page.css"; then
    log "error: index.html must link page.css once, on a line of its own, and page.css hold no </style"
    exit 1
fi
{
    printf '  <style>\n'
    cat "$WEB/page.css"
    printf '  </style>\n'
} >"$tmp/style.html"

# The start screen and the installed app name the game before the program runs: its words are
# written in from the game's catalogue, where they are one line each.
# shellcheck source=scripts/lib/catalogue.sh
source scripts/lib/catalogue.sh
# fill FILE CATALOGUE NAME=CATALOGUE_NAME...: writes each catalogue text into FILE's {{NAME}}.
fill() {
    local file=$1 catalogue=$2 pair name text script=""
    shift 2
    for pair in "$@"; do
        name=${pair%%=*}
        text=$(catalogue_text "${pair#*=}" "$catalogue")
        if [[ -z $text || $text == *[\<\>\&\|]* ]]; then
            log "error: ${catalogue#"$ROOT"/} must give ${pair#*=} one line, without < > & |"
            exit 1
        fi
        script+="s|{{$name}}|$text|g;"
    done
    sed -i "$script" "$file"
}
unhashed="dual_task\.(js|wasm)|page\.(js|css)"
for target in "${targets[@]}"; do unhashed+="|$target\.(js|wasm)"; done
manifest_filled=""
for line in "${games[@]}"; do
    IFS=$'\t' read -r target page catalogue title_name subtitle_name link <<<"$line"
    sed -e "/$stylesheet/{r $tmp/style.html" -e 'd}' "$WEB/index.html" >"$SITE/$page"
    sed -i -e "s|{{PROGRAM}}|$target|g" -e "s|{{PAGE_LINK_HREF}}|$link|g" "$SITE/$page"
    fill "$SITE/$page" "$catalogue" GAME_TITLE="$title_name" GAME_SUBTITLE="$subtitle_name" \
        PAGE_DESCRIPTION=PAGE_DESCRIPTION PAGE_ABOUT=PAGE_ABOUT PAGE_KEYS=PAGE_KEYS PAGE_LINK=PAGE_LINK
    # The installed app is the site's, named after the game of the page it opens on.
    if [[ $page == index.html ]]; then
        cp "$WEB/manifest.webmanifest" "$SITE/"
        fill "$SITE/manifest.webmanifest" "$catalogue" GAME_TITLE="$title_name" \
            GAME_SUBTITLE="$subtitle_name"
        manifest_filled=yes
    fi
    if grep -n '{{[A-Z_]*}}' "$SITE/$page"; then
        log "error: a name is left unfilled in $page (above)"
        exit 1
    fi
    rewrite "$SITE/$page" "$target.js" "${program_of[$target]}" "$target.wasm" "${wasm_of[$target]}" \
        page.js "$script"
    if grep -n 'rel="stylesheet"' "$SITE/$page"; then
        log "error: $page still waits for a stylesheet (above)"
        exit 1
    fi
done
[[ -n $manifest_filled ]] || { log "error: no game has the page index.html"; exit 1; }
if grep -n '{{[A-Z_]*}}' "$SITE/manifest.webmanifest"; then
    log "error: a name is left unfilled in the manifest (above)"
    exit 1
fi
# A plain name left in quotes would be a file the site does not have.
if grep -En "[\"'\`](\./[a-z_]+\.js|$unhashed)[\"'\`]" "$SITE"/*.html "$SITE/$script" \
    "${program_of[@]/#/$SITE/}"; then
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

# serve_web.py sends the .br copy to a browser that accepts brotli and the .gz copy to one that
# accepts only gzip; a PNG is compressed already.
for f in "$SITE"/*; do
    [[ $f == *.png ]] && continue
    gzip -9 -n -k -f "$f"
    brotli --best --keep --force "$f"
done
log "done: $SITE (version $version)"
