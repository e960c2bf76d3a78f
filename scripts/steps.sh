# Sourced by the build scripts: runs each step quietly, one line a step.
# A failing step prints its whole output (a test step only its failures)
# and ends the script; every step's output is kept in $logs/<name>.log.

# step <log name> <description> <command...>
step() {
  local log="$logs/$1.log" what="$2" t0=$SECONDS
  shift 2
  printf '%-52s' "$what..." >&2
  if "$@" > "$log" 2>&1; then
    printf ' ok (%ds)\n' $((SECONDS - t0)) >&2
  else
    printf ' FAILED\n' >&2
    if [[ "$log" == *tests*.log ]]; then
      # The passing tests' lines hide the failures' output.
      grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +' "$log" >&2
    else
      cat "$log" >&2
    fi
    echo "full output: $log" >&2
    exit 1
  fi
}

# The line in which CTest counts the tests, e.g. "100% tests passed, 0 tests failed out of 666".
tests_line() { grep -E 'tests passed|tests failed' "$logs/$1.log" | tail -n 1; }
