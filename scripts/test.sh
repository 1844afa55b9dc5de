#!/usr/bin/env bash
# Sets up what is missing, builds Morvale and runs the whole test suite: formatting, the Debian
# package made from the release build and checked unpacked, the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the build without the window, short fuzz runs, a one-minute soak
# of the real window, and last the suite in the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

step() { printf '\n==== %s\n' "$*"; }

step "formatting"
scripts/check-format.sh

step "release build"
cmake --preset release -DMORVALE_WERROR=ON >/dev/null
cmake --build --preset release

step "Debian package: build, unpack, run the unpacked programs, desktop-file-validate, lintian"
scripts/check-package.sh build/release

step "sanitizer build and suite"
cmake --preset asan-ubsan -DMORVALE_WERROR=ON >/dev/null
cmake --build --preset asan-ubsan
ctest --preset asan-ubsan -j2

step "build without the window (no Qt Widgets)"
cmake --preset headless -DMORVALE_WERROR=ON -DMORVALE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build --preset headless

step "fuzzing, a few seconds per target"
scripts/fuzz.sh 5

step "soak of the window"
MORVALE_BINARY=build/release/src/morvale scripts/soak.sh 60

step "release suite"
ctest --preset release -j2
