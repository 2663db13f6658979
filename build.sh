#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# ./build.sh play [zandrovia options]   install what is missing, build, play with the bundled stages
# ./build.sh test                       install what is missing, build with sanitizers, run every test
# ./build.sh bench                      build and run the benchmarks
# ./build.sh fuzz [SECONDS]             build the fuzzers with clang and run each for SECONDS
# ./build.sh web                        install what is missing, build the page into build/web/
# ./build.sh dist                       build the Debian package, the source tarball and the page's zip in build/dist/
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

# What playing needs, and what the tests, benchmarks and fuzzer need besides.
PLAY_PACKAGES=(g++ cmake make pkg-config libncurses-dev libsdl2-dev zlib1g-dev unifont libboost-dev libssl-dev)
TEST_PACKAGES=(libgtest-dev tmux xvfb xauth xdotool x11-apps evilwm xfonts-base chromium openssl
               lintian desktop-file-utils appstream groff-base dpkg-dev file haproxy python3 curl clang-format-19)
DIST_PACKAGES=(lintian dpkg-dev file git zip)
WEB_PACKAGES=(g++ cmake make unifont emscripten)
BENCH_PACKAGES=(libbenchmark-dev)
FUZZ_PACKAGES=(clang)

ensure_packages() {  # ensure_packages PACKAGE...
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        # A new machine often runs its own package updates just after boot: wait for them
        # to let go of the package database rather than fail at once.
        local wait=(-o DPkg::Lock::Timeout=600)
        apt-get install "${wait[@]}" -y -q "${missing[@]}" </dev/null ||
            { apt-get update "${wait[@]}" -q </dev/null && apt-get install "${wait[@]}" -y -q "${missing[@]}" </dev/null; }
    else
        echo "Some packages are missing. Run this, then try again:"
        echo "  sudo apt-get install -y ${missing[*]}"
        exit 1
    fi
}

jobs=$(nproc 2>/dev/null || echo 2)

build() {  # build DIR cmake-options...
    local dir=$1; shift
    cmake -S "$top" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

# The page: emscripten's compiler in a build folder of its own; the page itself is put
# together in build/web/. emcc runs its JavaScript tools with node, which finds them
# only through NODE_PATH when node is not Debian's own.
build_web() {
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    emcmake cmake -S "$top" -B build/web-cmake -DCMAKE_BUILD_TYPE=Release -DZANDROVIA_TESTS=OFF \
            -DZANDROVIA_WEB_OUTPUT="$top/build/web" >/dev/null
    cmake --build build/web-cmake -j "$jobs"
}

case "${1:-play}" in
    play)
        shift || true
        ensure_packages "${PLAY_PACKAGES[@]}"
        build build/release -DCMAKE_BUILD_TYPE=Release -DZANDROVIA_TESTS=OFF
        cd data
        exec "$top/build/release/zandrovia" "$@"
        ;;
    test)
        ensure_packages "${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
        build build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDROVIA_SANITIZE=ON
        build_web  # the browser tests play the page
        cd build/test
        ctest --output-on-failure -j "$jobs" --timeout 900
        ;;
    bench)
        ensure_packages "${PLAY_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" "${WEB_PACKAGES[@]}" chromium
        build build/bench -DCMAKE_BUILD_TYPE=Release -DZANDROVIA_TESTS=OFF -DZANDROVIA_BENCH=ON
        for b in build/bench/bench/*_bench; do "$b"; done
        build_web
        node bench/web_page_bench.mjs build/web
        node bench/web_idle_bench.mjs build/web
        ;;
    fuzz)
        ensure_packages "${PLAY_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
        build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
              -DZANDROVIA_TESTS=OFF -DZANDROVIA_FUZZ=ON
        for f in build/fuzz/fuzz/*_fuzz; do
            "$f" -max_total_time="${2:-60}" -max_len=131072 -artifact_prefix="$top/build/fuzz/" \
                 "$top/fuzz/corpus/$(basename "$f")" 2>&1 | tail -3
        done
        ;;
    web)
        ensure_packages "${WEB_PACKAGES[@]}"
        build_web
        echo "The page is in build/web/; serve it with: python3 -m http.server -d build/web"
        ;;
    dist)
        ensure_packages "${PLAY_PACKAGES[@]}" "${DIST_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
        build_web
        build build/dist-cmake -DCMAKE_BUILD_TYPE=Release -DZANDROVIA_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
        version=$(sed -n 's/^project(zandrovia VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
        rm -rf build/dist && mkdir -p build/dist
        (cd build/dist-cmake && cpack -G DEB -B "$top/build/dist" >/dev/null)
        rm -rf build/dist/_CPack_Packages
        git archive --format=tar.gz --prefix="zandrovia-$version/" -o "build/dist/zandrovia-$version.tar.gz" HEAD
        (cd build/web && zip -q -r -X "$top/build/dist/zandrovia-web-$version.zip" .)
        lintian --fail-on error build/dist/*.deb
        ls -l build/dist
        ;;
    *)
        echo "usage: ./build.sh play|test|bench|fuzz|web|dist" >&2
        exit 2
        ;;
esac
