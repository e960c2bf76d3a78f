#!/usr/bin/env bash
# Builds the native 64-bit Windows programs on this Debian machine, runs
# every test under wine, and leaves a folder a Windows user can unzip and
# run: build-windows/dist/.
#
# SDL2 (from Debian's source package) and GoogleTest (from /usr/src) are
# built for Windows once into build-windows/deps/ and reused; remove that
# directory to build them again.
# Quiet on success: one line a step; every step's output is kept in
# build-windows/logs/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-windows"
deps="$out/deps"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
jobs="$(nproc)"
logs="$out/logs"
mkdir -p "$logs"
started=$SECONDS
source "$root/scripts/steps.sh"

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo

install_packages() {
  bash "$root/scripts/setup.sh"
  local packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 wine dpkg-dev xdotool) missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# SDL2 for Windows is not packaged; its Debian source is, once a deb-src
# entry exists. One is added beside the machine's own entries only if none
# is there.
build_sdl2() {
  if ! grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    local tmp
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
  rm -rf "$deps/sdl2-src" "$deps/sdl2-build" "$deps/sdl2"
  mkdir -p "$deps/sdl2-src"
  (cd "$deps/sdl2-src" && apt-get source --download-only libsdl2 &&
     dpkg-source -x --skip-patches ./libsdl2_*.dsc sdl2)
  cmake -S "$deps/sdl2-src/sdl2" -B "$deps/sdl2-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/sdl2" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=OFF
  cmake --build "$deps/sdl2-build" -j "$jobs"
  cmake --install "$deps/sdl2-build"
  rm -rf "$deps/sdl2-build" "$deps/sdl2-src"
  touch "$deps/sdl2/.done"
}

# With DWARF 4 debug information, so that crash reports name its frames too.
build_gtest() {
  rm -rf "$deps/gtest" "$deps/gtest-build"
  cmake -S /usr/src/googletest -B "$deps/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-gdwarf-4 \
    -DCMAKE_INSTALL_PREFIX="$deps/gtest" -DBUILD_GMOCK=OFF
  cmake --build "$deps/gtest-build" -j "$jobs"
  cmake --install "$deps/gtest-build"
  rm -rf "$deps/gtest-build"
  touch "$deps/gtest/.done"
}

make_dist() {
  rm -rf "$out/dist"
  cmake --install "$out/build" --prefix "$out/dist" --component dist
}

# The tour through the folder gives the very bytes the Linux build gives.
compare_tour() {
  local cmp_dir="$out/tour-check" tour=(--headless --frames 1220 --input "$root/testroms/tour.input")
  rm -rf "$cmp_dir" && mkdir -p "$cmp_dir"
  "$root/cmake/wine-run.sh" "$out/dist/testcart.exe" --rom-path "$out/dist/roms" "${tour[@]}" \
    --screenshot "90:$cmp_dir/win.png" --wav "$cmp_dir/win.wav"
  "$root/build/recompiled/testcart/testcart" --rom-path "$root/build/testroms/roms" "${tour[@]}" \
    --screenshot "90:$cmp_dir/linux.png" --wav "$cmp_dir/linux.wav"
  cmp "$cmp_dir/win.png" "$cmp_dir/linux.png"
  cmp "$cmp_dir/win.wav" "$cmp_dir/linux.wav"
}

step packages "installing packages" install_packages
if [ ! -f "$deps/sdl2/.done" ]; then
  step sdl2 "building SDL2 for Windows (once)" build_sdl2
fi
if [ ! -f "$deps/gtest/.done" ]; then
  step gtest "building GoogleTest for Windows (once)" build_gtest
fi
# A wine prefix of our own, and one wine server kept up, with wine's own
# services started, for the whole build and test run: hundreds of programs
# start in parallel, and one that meets a server going down after a quiet
# spell fails, or one that starts with the services can hang.
export WINEPREFIX="$out/wine"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
prepare_wine() {
  [ -d "$WINEPREFIX" ] || "$root/cmake/wine-run.sh" cmd /c exit
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w
  "$wineserver" -p
  "$root/cmake/wine-run.sh" cmd /c exit
}
trap '"$wineserver" -k 2>/dev/null || true' EXIT
step wine "preparing wine" prepare_wine
step configure "configuring the Windows build" \
  cmake -S "$root" -B "$out/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_PREFIX_PATH="$deps/sdl2;$deps/gtest"
step build "building for Windows" cmake --build "$out/build" -j "$jobs"
# Under this load wine now and then loses one of the hundreds of processes
# as it starts (it ends with no output at all). The tests that failed are run
# once more, one at a time: a real fault fails again, and a rerun that
# passes is named in the summary.
run_tests() {
  rm -f "$logs/tests-first-failures.txt"
  ctest --test-dir "$out/build" --output-on-failure -j "$jobs" && return 0
  cp "$out/build/Testing/Temporary/LastTestsFailed.log" "$logs/tests-first-failures.txt"
  echo "running the failed tests again, one at a time:"
  ctest --test-dir "$out/build" --output-on-failure --rerun-failed
}
step tests "running the tests under wine" run_tests
step dist "making build-windows/dist/" make_dist
if [ -x "$root/build/recompiled/testcart/testcart" ]; then
  step tour "comparing the tour with the Linux build" compare_tour
fi

echo >&2
if [ -f "$logs/tests-first-failures.txt" ]; then
  echo "failed once under load and passed when run again alone (see $logs/tests.log):" >&2
  sed 's/^[0-9]*:/  /' "$logs/tests-first-failures.txt" >&2
fi
echo "Windows build under wine: $(grep -E 'tests passed|tests failed' "$logs/tests.log" | head -n 1)" >&2
echo "build-windows/dist/ is ready; all steps passed in $((SECONDS - started)) s; logs in $logs" >&2
