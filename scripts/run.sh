#!/usr/bin/env bash
# Sets up what is missing, builds Morvale (release) and opens its window.
# Arguments are passed to the program (for example --mute).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/src/morvale "$@"
