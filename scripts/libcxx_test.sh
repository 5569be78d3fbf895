#!/usr/bin/env bash
# Portability check: the desktop program and its whole test suite built with clang++ and libc++
# (the compiler and standard library family of macOS), then run. GoogleTest is compiled from
# Debian's source in the same build, so it uses libc++ too. Installs what is missing (root).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${LIBCXX_BUILD_DIR:-build-libcxx}
JOBS=${LIBCXX_BUILD_JOBS:-2}

# shellcheck source=scripts/lib/packages.sh
source scripts/lib/packages.sh
ensure_packages clang libc++-dev libc++abi-dev googletest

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
        echo "$program does not use libc++ alone: ${needed//$'\n'/ }" >&2
        exit 1
    fi
done
# The golden images show trials drawn from a seeded std::mt19937 through the standard library's
# distributions and shuffles, whose algorithms libc++ and libstdc++ do not share: the same seed
# gives other questions here. Those images are checked by the libstdc++ builds; every other test
# runs here.
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" -E '^GoldenImages\.'


# The macOS platform files are plain C++ against SDL and POSIX: at least they must compile here.
read -ra sdl_flags <<<"$(pkg-config --cflags sdl2 SDL2_ttf)"
macos_sources=(platform/macos/platform_macos.cpp platform/posix/stop_signals_posix.cpp
    platform/none/display_loss_none.cpp)
for source in "${macos_sources[@]}"; do
    clang++ -std=c++17 -stdlib=libc++ -Wall -Wextra -Werror -fsyntax-only \
        "${sdl_flags[@]}" -I. "$source"
done
echo "libc++ build passed; ${macos_sources[*]} compile" >&2
