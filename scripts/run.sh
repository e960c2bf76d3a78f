#!/usr/bin/env bash
# Sets the machine up, builds the Zarvenhold program and runs it. Arguments
# are passed to the program, e.g. --rom-path DIR. Without a display the run
# is headless and stops after 600 frames.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j "$(nproc)" --target zarv2

args=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  args=(--headless --frames 600)
fi
exec "$root/build/recompiled/zarv2/zarv2" "${args[@]}" "$@"
