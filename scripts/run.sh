#!/usr/bin/env bash
# Sets the machine up, builds the test cartridge's program and our own ROM
# set, and runs it in a window. Without a display it runs headless through
# the input script that visits every screen, writing a screenshot and a WAV
# file to build/testcart-run/. Further arguments are passed to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j "$(nproc)" --target testcart vx_testroms

args=(--rom-path "$root/build/testroms/roms")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  out="$root/build/testcart-run"
  mkdir -p "$out"
  args+=(--headless --frames 1220 --input "$root/testroms/tour.input"
         --screenshot "90:$out/sprites.png" --wav "$out/tour.wav")
  echo "no display: running headless; writing $out/sprites.png and $out/tour.wav" >&2
fi
exec "$root/build/recompiled/testcart/testcart" "${args[@]}" "$@"
