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
program="$root/build/recompiled/testcart/testcart"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "${args[@]}" "$@"
fi

out="$root/build/testcart-run"
outputs=("$out/sprites.png" "$out/tour.wav")
mkdir -p "$out"
# A file left by an earlier run would pass for this run's output.
rm -f "${outputs[@]}"
args+=(--headless --frames 1220 --input "$root/testroms/tour.input"
       --screenshot "90:$out/sprites.png" --wav "$out/tour.wav")
echo "no display: running headless through testroms/tour.input" >&2
status=0
"$program" "${args[@]}" "$@" || status=$?
for f in "${outputs[@]}"; do
  [ -f "$f" ] && echo "wrote $f" >&2
done
exit $status
