#!/usr/bin/env bash
# Portability check: the desktop program and its whole test suite built with clang++ and libc++
# (the compiler and standard library family of macOS), then run. GoogleTest is compiled from
# Debian's source in the same build, so it uses libc++ too. Installs what is missing (root).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${LIBCXX_BUILD_DIR:-build-libcxx}
JOBS=${LIBCXX_BUILD_JOBS:-2}

installed() { [[ $(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null) == installed ]]; }
missing=()
for pkg in clang libc++-dev libc++abi-dev googletest; do installed "$pkg" || missing+=("$pkg"); done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update -q
    apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ \
    -DDUAL_TASK_GTEST_SOURCE=/usr/src/googletest -DDUAL_TASK_WERROR=ON >/dev/null
cmake --build "$BUILD" -j"$JOBS" --target dual_task unit_tests make_screenshots
# Our programs must use libc++ alone: libstdc++ among their own libraries would mean a C++
# library built for the other one. (C libraries such as SDL2_image may use it inside.)
for program in "$BUILD/dual_task/dual_task" "$BUILD/tests/unit_tests"; do
    needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    if grep -q '^libstdc++' <<<"$needed" || ! grep -q '^libc++\.' <<<"$needed"; then
        echo "$program does not use libc++ alone: $(echo $needed)" >&2
        exit 1
    fi
done
# The golden images show trials drawn from a seeded std::mt19937 through the standard library's
# distributions and shuffles, whose algorithms libc++ and libstdc++ do not share: the same seed
# gives other questions here. Those images are checked by the libstdc++ builds; every other test
# runs here.
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" -E '^GoldenImages\.'


# The macOS platform file is plain C++ against SDL: at least it must compile here.
clang++ -std=c++17 -stdlib=libc++ -Wall -Wextra -Werror -fsyntax-only \
    $(pkg-config --cflags sdl2 SDL2_ttf) -Idual_task -I. dual_task/platform_macos.cpp
echo "libc++ build passed; dual_task/platform_macos.cpp compiles" >&2
