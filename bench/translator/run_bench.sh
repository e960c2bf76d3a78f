#!/usr/bin/env bash
# Translation and compile time of a synthetic module of the game's size
# (about 19,000 routines and 35,000 entry points, and a JMP into 64 KB of
# zero-filled padding), the compile time of its largest file alone, then the
# rebuild after one new root. Usage: bench/translator/run_bench.sh [BUILD_DIR] [FILES]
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
# Compiles the files in parallel; each one's own time goes to $work/times.
compile() {
    : > "$work/times"
    printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c 'a=$(date +%s.%N)
        g++ -std=c++20 -O1 -g0 -Wall -Wextra -I"$1" -c "$2" -o "$2.o" || exit 255
        echo "$(date +%s.%N) $a $(stat -c %s "$2") $(basename "$2")" >> "$3"' sh "$root" {} "$work/times"
}
# The file that took longest, and the largest routine file compiled alone.
report_files() {
    awk '{ t = $1 - $2; if (t > worst) { worst = t; name = $4; kb = int($3 / 1024) } }
        END { printf "slowest file (of those compiled side by side): %s, %d KB, %.1f s\n", name, kb, worst }' "$work/times"
    local largest
    largest="$(ls -S "$work"/out/*.cpp | grep -v _table.cpp | head -n 1)"
    local a b
    a=$(now)
    compile "$largest"
    b=$(now)
    echo "largest routine file: $(basename "$largest"), $(($(stat -c %s "$largest") / 1024)) KB, compiled alone in $(elapsed "$a" "$b") s"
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
report_files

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
