#!/usr/bin/env bash
# Installs the Python module with pip into a fresh virtual environment under build/ and runs the
# whole Python test suite against that install (not the build tree), with the release build's
# morvale-cli to compare against. Offline: the environment sees Debian's NumPy, pandas, tqdm and
# build tools (--system-site-packages, --no-build-isolation). Run from the checkout's root.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$(realpath "${1:-build/release/cli/morvale-cli}")
venv=$PWD/build/pip-venv
rm -rf "$venv"
/usr/bin/python3 -m venv --system-site-packages "$venv"
# CMake reads the compiler launcher from the environment: the same cache as the other builds.
CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache \
  "$venv/bin/pip" install --quiet --no-build-isolation --no-deps .
cd build
env -u PYTHONPATH "$venv/bin/python" - <<'PY'
import sys, morvale
if not morvale.__file__.startswith(sys.prefix):
    sys.exit(f"morvale was imported from {morvale.__file__}, not from the environment {sys.prefix}")
PY
env -u PYTHONPATH MORVALE_CLI="$cli" PYTHONDONTWRITEBYTECODE=1 \
  "$venv/bin/python" -m pytest -q -p no:cacheprovider ../python/tests
