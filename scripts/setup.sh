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
[ ${#missing[@]} -eq 0 ] && exit 0

install="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  bash -c "$install"
elif command -v sudo > /dev/null; then
  sudo bash -c "$install"
elif [ -t 0 ] && command -v su > /dev/null; then
  # A Debian install with a root password has no sudo; su asks for that password.
  echo "setup: installing ${missing[*]} as root (su asks for the root password)" >&2
  su -c "$install" root
else
  echo "setup: these Debian packages are missing: ${missing[*]}" >&2
  echo "setup: install them as root, e.g.: su -c 'apt-get install ${missing[*]}'" >&2
  exit 1
fi
