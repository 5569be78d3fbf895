#!/usr/bin/env bash
# Builds SDL2, SDL2_image and libcsv (for Windows also freetype and SDL2_ttf)
# as static libraries for a cross target from Debian's source packages and
# prints the install prefix as the last line of stdout:
#
#     PREFIX=$(scripts/build_deps.sh wasm | tail -1)    # WebAssembly (emscripten)
#     PREFIX=$(scripts/build_deps.sh mingw | tail -1)   # 64-bit Windows (mingw-w64)
#
# Emscripten's own ports download from the internet at link time, which we do
# not allow, and Debian ships no Windows builds of these libraries, so they come
# from Debian's sources (with Debian's patches) instead. The finished prefix is
# cached outside the repository, keyed by the exact source package versions,
# the toolchain version and the build recipe; when the key is already built the
# script only prints the path.
#
# Environment:
#   DEPS_CACHE    cache root (default: $HOME/.cache/dual-task-<target>-deps)
#   DEPS_REFRESH  1 = refresh the deb-src index even if one is cached
#   DEPS_JOBS     parallel make jobs (default: 2)
# (WASM_DEPS_CACHE, WASM_DEPS_REFRESH and WASM_DEPS_JOBS are still read.)
#
# Needs root only when packages are missing (apt-get install). /etc/apt is
# only read, never written.
set -euo pipefail

# Everything but the final path goes to stderr, so callers can take stdout.
exec 3>&1 1>&2

TARGET=${1:-}
case $TARGET in
    wasm | mingw) ;;
    *) echo "usage: $0 wasm|mingw" >&2; exit 2 ;;
esac
readonly TARGET
ROOT=$(cd "$(dirname "$0")/.." && pwd)
readonly MINGW_TOOLCHAIN=$ROOT/cmake/mingw-w64-x86_64.cmake

if [[ $TARGET == wasm ]]; then
    # The browser build has no font engine (the page draws every text), so no
    # freetype and no SDL2_ttf.
    readonly SRC_PACKAGES=(libsdl2 libsdl2-image libcsv)
    readonly HOST_PACKAGES=(emscripten cmake build-essential dpkg-dev xz-utils)
else
    readonly SRC_PACKAGES=(libsdl2 freetype libsdl2-ttf libsdl2-image libcsv)
    readonly HOST_PACKAGES=(g++-mingw-w64-x86-64 mingw-w64-tools cmake build-essential dpkg-dev
                            xz-utils)
fi

CACHE_ROOT=${DEPS_CACHE:-}
[[ $TARGET == wasm && -z $CACHE_ROOT ]] && CACHE_ROOT=${WASM_DEPS_CACHE:-}
CACHE_ROOT=${CACHE_ROOT:-${HOME:?HOME is not set; set DEPS_CACHE}/.cache/dual-task-$TARGET-deps}
JOBS=${DEPS_JOBS:-${WASM_DEPS_JOBS:-2}}
REFRESH=${DEPS_REFRESH:-${WASM_DEPS_REFRESH:-0}}
export NODE_PATH=/usr/share/nodejs   # Debian's node does not look here; emcc needs acorn at -O2+
# Debian's emcc runs whatever python3 comes first on PATH. A version-manager
# shim there (pyenv) doubles the start-up of each of the hundreds of emcc calls
# SDL's configure makes, so use the interpreter the package was built for.
if [[ -z ${EMSDK_PYTHON:-} && -x /usr/bin/python3 ]]; then
    export EMSDK_PYTHON=/usr/bin/python3
fi
export DEBIAN_FRONTEND=noninteractive

# Flags shared by every library. CMAKE_FIND_ROOT_PATH matters: the cross
# toolchains otherwise search only their own sysroot and miss the prefix.
common_flags() {
    local prefix=$1
    [[ $TARGET == mingw ]] && printf '%s\n' "-DCMAKE_TOOLCHAIN_FILE=$MINGW_TOOLCHAIN"
    printf '%s\n' \
        -DCMAKE_BUILD_TYPE=Release \
        "-DCMAKE_INSTALL_PREFIX=$prefix" \
        "-DCMAKE_PREFIX_PATH=$prefix" \
        "-DCMAKE_FIND_ROOT_PATH=$prefix" \
        -DCMAKE_INSTALL_LIBDIR=lib \
        -DBUILD_SHARED_LIBS=OFF
}

if [[ $TARGET == wasm ]]; then
    # Only what the game uses: video (window surface), events, timers, files. No audio, game
    # controllers, sensors or renderer (the window surface is presented directly), which would
    # each bring their JavaScript and wasm along.
    readonly SDL2_FLAGS=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
                         -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF
                         -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF
                         -DSDL_RENDER=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF)
else
    readonly SDL2_FLAGS=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF)
fi
# The font engine (Windows only): fonts are plain TTF/OTF; none of the optional codecs is needed.
readonly FREETYPE_FLAGS=(-DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE
                         -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE)
readonly SDL2_TTF_FLAGS=(-DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF)
# VENDORED=ON keeps the installed config from demanding JPEG/PNG packages; with
# the stb backend nothing vendored is actually built.
# The same PNG decoder on every target: stb, not Windows' own WIC.
readonly SDL2_IMAGE_FLAGS=(-DSDL2IMAGE_VENDORED=ON -DSDL2IMAGE_BACKEND_STB=ON
                           -DSDL2IMAGE_BACKEND_WIC=OFF
                           -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF
                           -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF
                           -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF)

# shellcheck source=scripts/lib/log.sh
source "$ROOT/scripts/lib/log.sh"
log_as "$TARGET-deps"
die() { log "error: $*"; exit 1; }

# shellcheck source=scripts/lib/packages.sh
source "$ROOT/scripts/lib/packages.sh"

# --- private deb-src index -------------------------------------------------
# The machine has no deb-src entries and /etc/apt must stay untouched, so a
# source list is derived from the machine's own one into a private apt state.
APT_DIR=$CACHE_ROOT/apt
APT_OPTS=()

setup_private_apt() {
    mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"

    local deb822=/etc/apt/sources.list.d/debian.sources legacy=/etc/apt/sources.list
    local out=$APT_DIR/sources.list.d
    rm -f "$out"/*
    if [[ -f $deb822 ]]; then
        sed 's/^Types:.*/Types: deb-src/' "$deb822" >"$out/src.sources"
    elif [[ -f $legacy ]]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$legacy" >"$out/src.list"
    else
        die "no Debian source list found under /etc/apt"
    fi

    # The update hooks in apt.conf.d (PackageKit, AppStream) concern the
    # system's package index, not this private one. The private directories
    # usually sit under a home the _apt user cannot enter, so download as the
    # caller directly instead of letting apt fall back with a warning.
    cat >"$APT_DIR/apt.conf" <<'EOF'
APT::Sandbox::User "root";
#clear APT::Update::Pre-Invoke;
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
EOF
    APT_OPTS=(-c "$APT_DIR/apt.conf"
              -o Dir::Etc::SourceList=/dev/null
              -o "Dir::Etc::SourceParts=$APT_DIR/sources.list.d"
              -o "Dir::State::Lists=$APT_DIR/lists"
              -o "Dir::Cache=$APT_DIR/cache")
}

refresh_source_index() {
    if [[ $REFRESH == 1 ]] || ! compgen -G "$APT_DIR/lists/*Sources*" >/dev/null; then
        log "updating private deb-src index"
        apt-get "${APT_OPTS[@]}" -q update
    fi
}

# "name size hash" of every file apt-get source would fetch; pins exact versions.
source_manifest() {
    apt-get "${APT_OPTS[@]}" -qq source --print-uris "${SRC_PACKAGES[@]}" |
        awk '/^'\''/ { print $2, $3, $4 }' | sort
}

# --- build recipe ----------------------------------------------------------
configure_build_install() {
    local name=$1 src=$2 prefix=$3
    shift 3
    local build=$WORK/build/$name
    local -a flags
    mapfile -t flags < <(common_flags "$prefix")
    mkdir -p "$build"
    local -a wrap=()
    [[ $TARGET == wasm ]] && wrap=(emcmake)
    # Chained with && because set -e does not apply inside a tested subshell.
    (
        cd "$build" &&
        "${wrap[@]}" cmake "$src" "${flags[@]}" "$@" &&
        make -j"$JOBS" &&
        make install
    ) >>"$WORK/$name.log" 2>&1 || {
        tail -n 60 "$WORK/$name.log"
        cp "$WORK/$name.log" "$CACHE_ROOT/failed-$name.log" 2>/dev/null || true
        die "$name failed; full log: $CACHE_ROOT/failed-$name.log"
    }
}

# libcsv is one C file; its autotools build would only add a slow configure step.
build_libcsv() {
    local src=$1 prefix=$2 cc ar
    if [[ $TARGET == wasm ]]; then
        cc=emcc ar=emar
    else
        cc=x86_64-w64-mingw32-gcc-posix ar=x86_64-w64-mingw32-ar
    fi
    mkdir -p "$prefix/include" "$prefix/lib" "$WORK/build/libcsv"
    (
        "$cc" -O2 -I"$src" -c "$src/libcsv.c" -o "$WORK/build/libcsv/libcsv.o" &&
        "$ar" rcs "$prefix/lib/libcsv.a" "$WORK/build/libcsv/libcsv.o" &&
        cp "$src/csv.h" "$prefix/include/csv.h"
    ) >>"$WORK/libcsv.log" 2>&1 || { cat "$WORK/libcsv.log"; die "libcsv failed"; }
}

build_all() {
    local prefix=$1 t0
    local -A dir
    local pkg dsc
    mkdir -p "$WORK/dl" "$WORK/src"
    (cd "$WORK/dl" && apt-get "${APT_OPTS[@]}" -q source --download-only "${SRC_PACKAGES[@]}")
    for pkg in "${SRC_PACKAGES[@]}"; do
        dsc=$(compgen -G "$WORK/dl/${pkg}_*.dsc" | head -n1) || die "no .dsc for $pkg"
        dir[$pkg]=$WORK/src/$pkg
        dpkg-source -q -x "$dsc" "${dir[$pkg]}" >>"$WORK/$pkg.log" 2>&1 ||
            { cat "$WORK/$pkg.log"; die "unpacking $pkg failed"; }
    done

    t0=$SECONDS; log "building SDL2"
    configure_build_install sdl2 "${dir[libsdl2]}" "$prefix" "${SDL2_FLAGS[@]}"
    log "SDL2 done in $((SECONDS - t0)) s"

    # The font engine only where SRC_PACKAGES asks for it (not in the browser).
    if [[ -n ${dir[freetype]:-} ]]; then
        t0=$SECONDS; log "building freetype"
        configure_build_install freetype "${dir[freetype]}" "$prefix" "${FREETYPE_FLAGS[@]}"
        log "freetype done in $((SECONDS - t0)) s"

        t0=$SECONDS; log "building SDL2_ttf"
        configure_build_install sdl2_ttf "${dir[libsdl2-ttf]}" "$prefix" "${SDL2_TTF_FLAGS[@]}"
        log "SDL2_ttf done in $((SECONDS - t0)) s"
    fi

    t0=$SECONDS; log "building SDL2_image"
    configure_build_install sdl2_image "${dir[libsdl2-image]}" "$prefix" "${SDL2_IMAGE_FLAGS[@]}"
    log "SDL2_image done in $((SECONDS - t0)) s"

    build_libcsv "${dir[libcsv]}" "$prefix"
}

# --- main ------------------------------------------------------------------
ensure_packages "${HOST_PACKAGES[@]}"
mkdir -p "$CACHE_ROOT"

# One build at a time per cache; a second caller waits and then finds the result.
exec 9>"$CACHE_ROOT/.lock"
flock 9

# Holding the lock, any leftover work directory is from a killed run.
rm -rf "$CACHE_ROOT"/.work.*

setup_private_apt
refresh_source_index
MANIFEST=$(source_manifest)
[[ -n $MANIFEST ]] || die "apt-get source found nothing; try DEPS_REFRESH=1"

toolchain_version() {
    if [[ $TARGET == wasm ]]; then
        dpkg-query -W -f='emscripten ${Version}\n' emscripten
    else
        dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
        cat "$MINGW_TOOLCHAIN"
    fi
}

KEY=$(
    {
        echo "$TARGET"
        echo "$MANIFEST"
        toolchain_version
        declare -p SRC_PACKAGES SDL2_FLAGS FREETYPE_FLAGS SDL2_TTF_FLAGS SDL2_IMAGE_FLAGS
        declare -f common_flags configure_build_install build_libcsv build_all
    } | sha256sum | cut -c1-16
)
FINAL=$CACHE_ROOT/$KEY

if [[ -d $FINAL ]]; then
    log "cached: $FINAL"
    echo "$FINAL" >&3
    exit 0
fi

WORK=$(mktemp -d "$CACHE_ROOT/.work.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# Turn signals into a normal exit so the EXIT trap removes the half-built tree.
trap 'exit 130' INT
trap 'exit 143' TERM HUP
# Staged next to the final directory so the last step is one atomic rename.
STAGE=$WORK/prefix
started=$SECONDS
log "building into $FINAL (key $KEY)"
build_all "$STAGE"

# pkg-config files, sdl2-config and some CMake files hold absolute paths.
{ grep -rlIF "$STAGE" "$STAGE" || true; } | while IFS= read -r f; do
    sed -i "s|$STAGE|$FINAL|g" "$f"
done

mkdir -p "$STAGE/share/dual-task-deps"
{
    echo "key $KEY"
    echo "$MANIFEST" | grep '\.dsc '
    toolchain_version
} >"$STAGE/share/dual-task-deps/build-info.txt"

mv -T "$STAGE" "$FINAL"
rm -f "$CACHE_ROOT"/failed-*.log
log "built in $((SECONDS - started)) s"
echo "$FINAL" >&3
