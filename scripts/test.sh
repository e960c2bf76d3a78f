#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test: the full build
# with its unit and integration tests, then the unit tests under the
# address and undefined-behaviour sanitizers.
# Quiet on success: one line a step, then a summary. A failing step prints
# its whole output; every step's output is kept in build/test-logs/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
logs="$root/build/test-logs"
mkdir -p "$logs"
summary=()
started=$SECONDS

source "$root/scripts/steps.sh"

step setup "installing packages" bash "$root/scripts/setup.sh"

step configure "configuring the build" \
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
step build "building" cmake --build "$root/build" -j "$jobs"
step tests "running the tests" \
  ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
summary+=("build: $(tests_line tests)")

step configure-sanitize "configuring the sanitizer build" \
  cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON -DVX_UNIT_TESTS_ONLY=ON
step build-sanitize "building under the sanitizers" cmake --build "$root/build-sanitize" -j "$jobs"
step tests-sanitize "running the unit tests under the sanitizers" \
  env UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs" -L unit
summary+=("sanitizer build, unit tests: $(tests_line tests-sanitize)")

echo >&2
for line in "${summary[@]}"; do echo "$line" >&2; done
echo "all steps passed in $((SECONDS - started)) s; logs in $logs" >&2
