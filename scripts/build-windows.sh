#!/usr/bin/env bash
# Builds the native 64-bit Windows programs on this Debian machine, runs
# every test under wine, and leaves a folder a Windows user can unzip and
# run: build-windows/dist/.
#
# SDL2 (from Debian's source package) and GoogleTest (from /usr/src) are
# built for Windows once into build-windows/deps/ and reused; remove that
# directory to build them again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-windows"
deps="$out/deps"
jobs="$(nproc)"

bash "$root/scripts/setup.sh"

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 dpkg-dev xdotool)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# SDL2 for Windows is not packaged; its Debian source is, once a deb-src
# entry exists. Add one beside the machine's own entries only if none is there.
sdl_prefix="$deps/sdl2"
if [ ! -f "$sdl_prefix/.done" ]; then
  if ! grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    tmp="$(mktemp)"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$tmp"
      $sudo install -m 644 "$tmp" /etc/apt/sources.list.d/varnix-deb-src.sources
    else
      cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' >"$tmp"
      $sudo install -m 644 "$tmp" /etc/apt/sources.list.d/varnix-deb-src.list
    fi
    rm -f "$tmp"
    $sudo apt-get update
  fi
  rm -rf "$deps/sdl2-src" "$sdl_prefix"
  mkdir -p "$deps/sdl2-src"
  (cd "$deps/sdl2-src" && apt-get source --download-only libsdl2 >/dev/null &&
     dpkg-source -x --skip-patches ./libsdl2_*.dsc sdl2 >/dev/null)
  cmake -S "$deps/sdl2-src/sdl2" -B "$deps/sdl2-build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$sdl_prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_STATIC_PIC=OFF >/dev/null
  cmake --build "$deps/sdl2-build" -j "$jobs" >/dev/null
  cmake --install "$deps/sdl2-build" >/dev/null
  rm -rf "$deps/sdl2-build" "$deps/sdl2-src"
  touch "$sdl_prefix/.done"
fi

gtest_prefix="$deps/gtest"
if [ ! -f "$gtest_prefix/.done" ]; then
  rm -rf "$gtest_prefix" "$deps/gtest-build"
  cmake -S /usr/src/googletest -B "$deps/gtest-build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS=-gdwarf-4 -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -DBUILD_GMOCK=OFF >/dev/null
  cmake --build "$deps/gtest-build" -j "$jobs" >/dev/null
  cmake --install "$deps/gtest-build" >/dev/null
  rm -rf "$deps/gtest-build"
  touch "$gtest_prefix/.done"
fi

# A wine prefix of our own, made before the build starts anything in it.
export WINEPREFIX="$out/wine"
"$root/cmake/wine-run.sh" cmd /c exit >/dev/null 2>&1 || true

cmake -S "$root" -B "$out/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH="$sdl_prefix;$gtest_prefix"
cmake --build "$out/build" -j "$jobs"
ctest --test-dir "$out/build" --output-on-failure -j "$jobs"

rm -rf "$out/dist"
cmake --install "$out/build" --prefix "$out/dist" --component dist >/dev/null

# The tour through the folder gives the very bytes the Linux build gives,
# when there is one to compare with.
linux="$root/build/recompiled/testcart/testcart"
if [ -x "$linux" ]; then
  cmp_dir="$out/tour-check"
  rm -rf "$cmp_dir" && mkdir -p "$cmp_dir"
  tour=(--headless --frames 1220 --input "$root/testroms/tour.input")
  "$root/cmake/wine-run.sh" "$out/dist/testcart.exe" --rom-path "$out/dist/roms" "${tour[@]}" \
    --screenshot "90:$cmp_dir/win.png" --wav "$cmp_dir/win.wav" 2>/dev/null
  "$linux" --rom-path "$root/build/testroms/roms" "${tour[@]}" \
    --screenshot "90:$cmp_dir/linux.png" --wav "$cmp_dir/linux.wav" 2>/dev/null
  cmp "$cmp_dir/win.png" "$cmp_dir/linux.png"
  cmp "$cmp_dir/win.wav" "$cmp_dir/linux.wav"
  echo "the tour under wine gives the Linux build's PNG and WAV bytes" >&2
fi
echo "build-windows/dist/ is ready" >&2
