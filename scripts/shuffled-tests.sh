#!/usr/bin/env bash
# Runs every GoogleTest program of a build folder once more, whole, its cases in an order shuffled
# by one seed (--gtest_shuffle): a case that passes only in the state the cases before it happened
# to leave fails here. CTest runs each suite in a process of its own, in the order of its source,
# so it sees little of this. The seed is printed first; a failure names the program and the
# command that repeats its order.
#
# Usage: scripts/shuffled-tests.sh <build folder>
#   NERITH_TEST_SEED=N    shuffles with seed N (1 to 99999) instead of a new one
#   NERITH_TEST_REPEAT=N  runs the shuffled cases N times in each process (--gtest_repeat; default
#                         1), each time in a new order: a case must also pass after itself
#   NERITH_TEST_JOBS=N    programs run at once (default: the number of cores)
set -euo pipefail
build_dir=$(cd "${1:?usage: shuffled-tests.sh <build folder>}" && pwd)
seed=${NERITH_TEST_SEED:-$((RANDOM % 99999 + 1))}
repeat=${NERITH_TEST_REPEAT:-1}
jobs=${NERITH_TEST_JOBS:-$(nproc)}
log_dir=$(mktemp -d)
trap 'rm -rf "$log_dir"' EXIT

# The programs and their working folders, as CTest runs them (one test per suite of a program).
programs=$(cd "$build_dir" && ctest -N --show-only=json-v1 | python3 -c '
import json, sys
seen = {}
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command", [])
    if len(command) < 2 or not command[1].startswith("--gtest_filter="):
        continue
    folder = [p["value"] for p in test.get("properties", []) if p["name"] == "WORKING_DIRECTORY"]
    seen.setdefault(command[0], folder[0] if folder else ".")
for program, folder in sorted(seen.items()):
    print(program + "\t" + folder)
')
[ -n "$programs" ] || { echo "shuffled tests: no test programs listed in $build_dir"; exit 1; }
echo "shuffled tests: $(wc -l <<<"$programs") programs, seed $seed (NERITH_TEST_SEED=$seed repeats the order)," \
  "each case $repeat time(s)"

export seed repeat log_dir
run_one() {
  local program=${1%%$'\t'*} folder=${1#*$'\t'}
  local log="$log_dir/$(basename "$program").log"
  if ! (cd "$folder" && NERITH_DEBUG_OUTPUT=${NERITH_DEBUG_OUTPUT:-off} timeout 300 "$program" \
        --gtest_shuffle --gtest_repeat="$repeat" --gtest_random_seed="$seed" --gtest_brief=1) > "$log" 2>&1; then
    {
      echo "shuffled tests: FAILED $(basename "$program") with seed $seed; to repeat:"
      echo "    cd $folder && $program --gtest_shuffle --gtest_repeat=$repeat --gtest_random_seed=$seed"
      grep -E '^\[  FAILED  \] [^ ]+\.[^ ]+ \(' "$log" | sort -u || true
      echo "---- its last lines"
      tail -n 20 "$log"
    } > "$log.failed"
  fi
}
export -f run_one
status=0
tr '\n' '\0' <<<"$programs" | xargs -0 -P "$jobs" -I{} bash -c 'run_one "$1"' _ {} || status=1
for failed in "$log_dir"/*.failed; do
  [ -e "$failed" ] || continue
  cat "$failed"
  status=1
done
[ "$status" = 0 ] && echo "shuffled tests: every program passed, seed $seed"
exit "$status"
