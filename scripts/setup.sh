#!/usr/bin/env bash
# Installs the Debian packages that Morvale needs to build, run and test, if any is missing.
# As root it runs apt-get itself; otherwise it prints the exact command to run.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev libgl-dev libcli11-dev nlohmann-json3-dev
  libsndfile1-dev portaudio19-dev libasound2-dev
  fonts-comic-neue fonts-dejavu-core
  xvfb xauth xdotool imagemagick poppler-utils
  libopenmpi-dev openmpi-bin
  python3 python3-xlib
  libtomlplusplus-dev libsqlite3-dev sqlite3 libboost-dev libpagmo-dev
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev ffmpeg
  pybind11-dev python3-dev python3-pytest python3-numpy python3-pandas python3-matplotlib
  python3-nbclient python3-ipykernel
  python3-setuptools python3-wheel python3-pip python3-venv python3-tqdm
  python3-nbconvert chromium
  valgrind help2man lintian desktop-file-utils dpkg-dev fakeroot
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Morvale needs these Debian packages. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
