#!/usr/bin/env bash
# Installs the Debian packages that the build, the test ROM set and the tests need.
set -euo pipefail
packages=(
  cmake g++ make python3 pkg-config
  libgtest-dev libsdl2-dev
  gcc-m68k-linux-gnu binutils-m68k-linux-gnu sdcc
  ffmpeg xvfb xauth
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
