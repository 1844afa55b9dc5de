#!/usr/bin/env bash
# Sets up what is missing, builds Morvale and runs the whole test suite: formatting, the Debian
# package made from the release build and checked unpacked, the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the build without the window, fuzzing (a fixed number of runs from
# a fixed seed), a soak of the real window (a fixed number of rounds), and last the suite in the
# release build. No step's verdict depends on the machine's speed or load.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

step() { printf '\n==== %s\n' "$*"; }

# The build without the window compiles mostly what the release build compiled already, with the
# same flags: both go through a compiler cache kept inside this checkout's build folder, so the
# second is mostly cache hits and a fresh checkout starts from an empty cache.
export CCACHE_DIR="$PWD/build/.ccache" CCACHE_BASEDIR="$PWD"
cached=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

step "formatting"
scripts/check-format.sh

step "release build"
cmake --preset release -DMORVALE_WERROR=ON "${cached[@]}" >/dev/null
cmake --build --preset release

step "Debian package: build, unpack, run the unpacked programs, desktop-file-validate, lintian"
scripts/check-package.sh build/release

step "sanitizer build and suite"
cmake --preset asan-ubsan -DMORVALE_WERROR=ON >/dev/null
cmake --build --preset asan-ubsan
ctest --preset asan-ubsan -j2

step "picture loading under valgrind memcheck (no uninitialised pixel may be read)"
cmake --build --preset release --target morvale_picture_tests
# The picture tests need no suppressions today; should Qt's or fontconfig's own start-up noise
# ever show here, suppress it by a file in scripts/, never our own frames.
valgrind --tool=memcheck --error-exitcode=1 --track-origins=yes -q \
  build/release/tests/morvale_picture_tests --gtest_brief=1

step "ThreadSanitizer: the threaded sweep tests"
cmake --preset tsan -DMORVALE_WERROR=ON >/dev/null
cmake --build --preset tsan
ctest --preset tsan -j2

step "build without the window (no Qt Widgets)"
cmake --preset headless -DMORVALE_WERROR=ON -DMORVALE_BUILD_BENCHMARKS=OFF "${cached[@]}" >/dev/null
cmake --build --preset headless

step "fuzzing: a fixed number of runs from a fixed seed per target"
scripts/fuzz.sh

step "soak of the window"
MORVALE_BINARY=build/release/src/morvale scripts/soak.sh --rounds 6

step "Python module: pip install into a fresh virtual environment, its tests against that install"
scripts/check-pip-install.sh build/release/cli/morvale-cli

step "release suite"
ctest --preset release -j2
