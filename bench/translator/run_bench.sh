#!/usr/bin/env bash
# Translation and compile time of a synthetic module of the game's size
# (about 19,000 routines and 35,000 entry points), then the rebuild after
# one new root. Usage: bench/translator/run_bench.sh [BUILD_DIR] [FILES]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
files="${2:-128}"
jobs=8

cmake --build "$build" --target vxtranslate_synthetic -j "$jobs" > /dev/null
tool="$build/bench/translator/vxtranslate_synthetic"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"
python3 "$here/gen_synthetic.py" "$work/roms" 19000 1

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }
compile() {
    printf '%s\n' "$@" | xargs -P "$jobs" -I{} g++ -std=c++20 -O1 -g0 -Wall -Wextra -I"$root" -c {} -o {}.o
}
translate() {
    "$tool" --rom-path "$work/roms" --roots "$work/roms/roots.txt" --out "$work/out" --name synthetic \
        --files "$files"
}

t0=$(now)
translate
t1=$(now)
compile "$work"/out/*.cpp
t2=$(now)
echo "translate: $(elapsed "$t0" "$t1") s"
echo "compile ($files files and the table, $jobs jobs): $(elapsed "$t1" "$t2") s"
echo "total: $(elapsed "$t0" "$t2") s"

# A new root inside a function; only the files that change are compiled
# again.
touch "$work/stamp"
sleep 1
cat "$work/roms/extra_root.txt" >> "$work/roms/roots.txt"
t3=$(now)
translate
changed=$(find "$work/out" -name '*.cpp' -newer "$work/stamp")
compile $changed
t4=$(now)
echo "one new root: $(echo "$changed" | wc -l) files rewritten, rebuilt in $(elapsed "$t3" "$t4") s"
