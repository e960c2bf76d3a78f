#!/usr/bin/env bash
# Builds an optimised tree and prints every benchmark side by side: the
# test cartridge's headless frame rate recompiled and under --interp, the
# 68000 compute programs interpreted against the host, and the device
# throughputs. Ratios measured in one run are what to compare; absolute
# numbers depend on the machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VX_BENCH_BUILD:-$root/build-bench}"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

frames=1800
roms="$build/testroms/roms"
cart="$build/recompiled/testcart/testcart"
nanoseconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $((end - start))
}
echo "== test cartridge, $frames frames headless (tour input)"
for mode in "" "--interp"; do
  ns=$(nanoseconds "$cart" --rom-path "$roms" --headless --frames "$frames" --input "$root/testroms/tour.input" $mode)
  awk -v f="$frames" -v ns="$ns" -v m="${mode:-default}" \
    'BEGIN { r = f / (ns / 1e9); printf "%-10s %8.1f frames/s (%5.1f x real time)\n", m, r, r / 59.185606 }' 
done

echo "== 68000 compute program on the board: recompiled, interpreted, host C"
"$build/bench/compute/vx_bench_compute" "$build/testroms/cpu/compute"
echo "== 68000 compute programs in the interpreter alone, against the host"
"$build/bench/interp/vx_bench_interp"
echo "== devices"
"$build/bench/z80/vx_bench_z80"
"$build/bench/ym/vx_bench_ym"
"$build/bench/video/vx_bench_render"
for script in "$root"/bench/*/run_bench.sh; do
  [ -e "$script" ] || continue
  echo "== $(basename "$(dirname "$script")")"
  bash "$script" "$build"
done
