#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh"
build_dir=$(bash "$root/scripts/build.sh" )

# CI also plays the sanitizer playthrough with the game built in the fuzz targets' tree, which is
# already compiled with both sanitizers. The playthrough keeps about one core busy for minutes, so
# it plays in the background beside the fuzzing (a fixed budget of time) and the tests, and its
# log is shown when it has ended.
playthrough_pid=
playthrough_log=
if [ "${CI:-}" = true ]; then
  bash "$root/scripts/fuzz.sh" --build nerith nerith-demodata
  playthrough_log=$(mktemp)
  trap 'rm -f "$playthrough_log"; [ -z "$playthrough_pid" ] || kill "$playthrough_pid" 2>/dev/null || true' EXIT
  started=$SECONDS
  (
    played=0
    bash "$root/scripts/sanitize-run.sh" --fuzz-tree --built || played=$?
    echo "sanitizer playthrough: ended ${SECONDS}s into the test command, $((SECONDS - started))s after it started"
    exit "$played"
  ) >"$playthrough_log" 2>&1 &
  playthrough_pid=$!
fi

status=0
# In CI every fuzz target also runs for a short, bounded time (scripts/fuzz.sh).
if [ "${CI:-}" = true ] || [ "${NERITH_FUZZ_SMOKE:-0}" = 1 ]; then
  bash "$root/scripts/fuzz.sh" || status=1
fi
# Diagnostics of the code under test go to the test log only when a test fails. One test more
# than there are cores: several game runs are paced by what they check (the display's pace, a
# slow frame rate, an open that stalls) and hold a slot for tens of seconds while their core
# idles; on two cores the tests took 467 s so against 515 s with one test a core.
rm -f "$build_dir/Testing/Temporary/LastTestsFailed.log"
(cd "$build_dir" &&
  NERITH_DEBUG_OUTPUT=${NERITH_DEBUG_OUTPUT:-off} ctest --output-on-failure -j "$(($(nproc) + 1))" --timeout 300) ||
  status=1

if [ -n "$playthrough_pid" ]; then
  playthrough_status=0
  wait "$playthrough_pid" || playthrough_status=$?
  playthrough_pid=
  cat "$playthrough_log"
  if [ "$playthrough_status" = 0 ]; then
    echo "sanitizer playthrough: passed"
  else
    echo "sanitizer playthrough: FAILED ($playthrough_status)"
    status=1
  fi
fi
# The unit test programs once more, each whole with its cases in a shuffled order: a case that
# passes only in the state the cases CTest ran before it left fails here, with the seed that
# repeats the order (scripts/shuffled-tests.sh).
bash "$root/scripts/shuffled-tests.sh" "$build_dir" || status=1
# The CI's record keeps only the end of the log, so each failed test's last lines come again here.
failed_list="$build_dir/Testing/Temporary/LastTestsFailed.log"
if [ "$status" != 0 ] && [ -s "$failed_list" ]; then
  while IFS=: read -r _ name; do
    echo "---- the end of the output of the failed test $name"
    output=$(awk -v name="$name" '
      $0 ~ "^[0-9]+/[0-9]+ Test: " && $3 == name { inside = 1; next }
      inside && /^<end of output>$/ { exit }
      inside { print }' "$build_dir/Testing/Temporary/LastTest.log")
    # The scripts' own verdicts (what failed, the lines two runs differ in) first, then the end.
    grep -E -m 20 '^(run-game|run-twice|[<>]) |Failure|FAILED' <<<"$output" || true
    echo "---- (its last lines)"
    tail -n 15 <<<"$output"
  done < "$failed_list"
fi
exit "$status"
