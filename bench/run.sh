#!/usr/bin/env bash
# Builds an optimised tree and prints every benchmark. What is compared is
# measured interleaved in this one run (A B A B ...) and printed as medians
# and the median of the per-round ratios: the test cartridge's headless tour
# recompiled against --interp as whole processes (bench/pairs.py); the
# compute program on the board and the 68000 alone, each recompiled,
# interpreted and as host C, inside their own processes
# (bench/common/rounds.h). Then the interpreter on a flat memory, the
# devices and the translator. Ratios are what to compare; absolute figures
# depend on the machine and on what else it runs.
#
#     bench/run.sh [ROUNDS]      (VX_BENCH_BUILD: the build tree, VX_BENCH_JOBS: build jobs)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VX_BENCH_BUILD:-$root/build-bench}"
rounds="${1:-7}"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${VX_BENCH_JOBS:-$(nproc)}" >/dev/null

frames=1800
roms="$build/testroms/roms"
cart="$build/recompiled/testcart/testcart"
compute="$build/testroms/cpu/compute"
tour=("$cart" --rom-path "$roms" --headless --frames "$frames" --input "$root/testroms/tour.input")
python3 "$root/bench/pairs.py" --title "test cartridge, $frames frames headless (tour input), whole processes" \
  --rounds "$rounds" --work "$frames" frames \
  "translated=$(printf '%q ' "${tour[@]}")" "interp=$(printf '%q ' "${tour[@]}" --interp)"
echo
"$build/bench/compute/vx_bench_compute" "$compute" "$((rounds + 2))"
echo
"$build/bench/m68k/vx_bench_m68k" "$compute" "$((2 * rounds + 1))"
echo
echo "== 68000 programs in the interpreter alone on a flat memory, against the host"
"$build/bench/interp/vx_bench_interp"
echo
echo "== devices"
"$build/bench/z80/vx_bench_z80"
"$build/bench/ym/vx_bench_ym"
"$build/bench/video/vx_bench_render"
for script in "$root"/bench/*/run_bench.sh; do
  [ -e "$script" ] || continue
  echo
  echo "== $(basename "$(dirname "$script")")"
  bash "$script" "$build"
done
