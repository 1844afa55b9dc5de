#!/usr/bin/env bash
# Sets up what is missing, builds Morvale and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# Formatting is part of the suite: every C++ file must be as clang-format writes it.
scripts/check-format.sh

cmake --preset release -DMORVALE_WERROR=ON >/dev/null
cmake --build --preset release
ctest --preset release
