#!/usr/bin/env bash
# Makes the Debian package from a configured build tree (default build/release): builds what
# is missing, then cpack -G DEB, whose dependencies dpkg-shlibdeps reads from the binaries.
# Prints the path of the .deb on its last line.
# Usage: scripts/package.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
if [[ ! -f $build/CPackConfig.cmake ]]; then
    echo "package.sh: $build is not a configured build tree (run cmake --preset release)" >&2
    exit 1
fi
cmake --build "$build" >/dev/null
rm -rf "$build/packages"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/packages" >/dev/null
debs=("$build"/packages/*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
    echo "package.sh: expected one .deb in $build/packages" >&2
    exit 1
fi
echo "${debs[0]}"
