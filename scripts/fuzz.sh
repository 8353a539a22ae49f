#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz and runs them within a fixed budget of
# target time that does not grow with the number of targets (NERITH_FUZZ_BUDGET seconds, default
# 240), as many targets at once as there are cores (NERITH_FUZZ_JOBS). Half the budget is shared
# by all targets: each starts, reads its whole seed corpus and runs at least one second, so a
# crash on a seed is always caught. The other half goes in equal parts to a quarter of the targets,
# a different quarter each hour (NERITH_FUZZ_TURN picks one), so every target gets its longer runs
# in turn. Each target starts from a seed corpus of valid inputs that nerith-fuzzseeds (built with
# the main build) writes afresh for the run, so the time goes past the header checks. Exits
# non-zero when a target finds a crash, after every target has run. All targets are built into one
# program, build-fuzz/fuzz/nerith-fuzz, which fuzzes the target NERITH_FUZZ_TARGET names (so
# `NERITH_FUZZ_TARGET=bank_file_fuzz build-fuzz/fuzz/nerith-fuzz crash-file` runs a kept input
# again). With --configure it only configures build-fuzz and prints its path; with --build
# [target...] it only builds the fuzz program and the named targets of that tree, in one go (CI
# adds the sanitizer playthrough's game).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build-fuzz"
budget=${NERITH_FUZZ_BUDGET:-240}
jobs=${NERITH_FUZZ_JOBS:-$(nproc)}
turn=${NERITH_FUZZ_TURN:-$(($(date +%s) / 3600))}

# -O0 and line tables only: a crash report still names files and lines. With both sanitizers,
# clang takes about twice as long at -O1 (the interpreter's dispatch loop alone eight times as
# long), and the fuzzing has a fixed budget of time either way; the sanitizer playthrough runs
# about a third slower at -O0, far less than the compile time saved. Every library is compiled
# with AddressSanitizer and UndefinedBehaviorSanitizer (and the framework heaps can be served by
# the system allocator), so the same tree also builds the game for the sanitizer playthrough
# (scripts/sanitize-run.sh --fuzz-tree) without compiling the sources a third time.
flags="-O0 -gline-tables-only -DNDEBUG"
# CI builds this tree once from cold, in unity batches of 16 sources as the main build does there.
options=()
if [ "${CI:-}" = true ]; then
  options+=(-DCMAKE_UNITY_BUILD_BATCH_SIZE=16)
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DNERITH_FUZZ=ON \
  -DNERITH_SANITIZE=ON -DNERITH_SYSTEM_HEAPS=ON "${options[@]}" \
  -DNERITH_BUILD_TESTS=OFF -DNERITH_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" >/dev/null
if [ "${1:-}" = --configure ]; then
  echo "$build_dir"
  exit 0
fi
build_only=0
extra_targets=()
if [ "${1:-}" = --build ]; then
  build_only=1
  shift
  extra_targets=("$@")
fi

targets=()
for source in "$root"/fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
count=${#targets[@]}
# Only the fuzz program and the libraries it links are built here (and what --build names).
build_log="$build_dir/fuzz-build.log"
started=$SECONDS
if ! cmake --build "$build_dir" --target nerith-fuzz "${extra_targets[@]}" >"$build_log" 2>&1; then
  grep -E -B2 -A6 'error|FAILED' "$build_log" | head -n 60
  echo "fuzz: building the targets FAILED (whole log: $build_log)"
  exit 1
fi
echo "fuzz: $count targets${extra_targets:+ and ${extra_targets[*]}} built in $((SECONDS - started))s"
[ "$build_only" = 0 ] || exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
main_build=$(bash "$root/scripts/build.sh" nerith-fuzzseeds)
"$main_build/tools/fuzzseeds/nerith-fuzzseeds" "$work/seeds" >/dev/null

# Seconds of each target: the even share (at least 1, since 0 would mean no limit), plus the long
# turn for the quarter starting at this turn's place in the list. The long ones start first, so
# the short ones fill in behind them.
short=$((budget / 2 / count))
[ "$short" -ge 1 ] || short=1
long_count=$(((count + 3) / 4))
long=$((short + (budget - budget / 2) / long_count))
first=$(((turn * long_count) % count))
order=()
seconds=()
for ((i = 0; i < count; i++)); do
  order+=("${targets[(first + i) % count]}")
  if [ "$i" -lt "$long_count" ]; then seconds+=("$long"); else seconds+=("$short"); fi
done
echo "fuzz: $count targets, ${budget}s shared, $jobs at a time; ${long}s each for ${order[*]:0:long_count}, ${short}s for the others"

# One target in a folder of its own (new inputs and any crash file go there; the seeds are read
# from the second folder). Its status and log stay in that folder.
run_target() {
  local target=$1 seconds=$2 dir="$work/$1"
  local inputs=("$dir/corpus") seed_count=0
  mkdir -p "$dir/corpus"
  if [ -d "$work/seeds/$target" ]; then
    inputs+=("$work/seeds/$target")
    seed_count=$(find "$work/seeds/$target" -type f | wc -l)
  fi
  local status=0
  (cd "$dir" && NERITH_FUZZ_TARGET="$target" "$build_dir/fuzz/nerith-fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -print_final_stats=0 "${inputs[@]}" >"$dir/log" 2>&1) || status=$?
  # libFuzzer says INITED once every seed has run; a target that ended before that did not.
  if [ "$status" = 0 ] && ! grep -q $'\tINITED ' "$dir/log"; then
    echo "fuzz: $target ended before it had run all its seeds" >>"$dir/log"
    status=1
  fi
  echo "$status" >"$dir/status"
  echo "fuzz: $target ran ${seconds}s from $seed_count seeds:" \
    "$([ "$status" = 0 ] && echo ok || echo "FAILED ($status)")"
}

started=$SECONDS
running=0
for ((i = 0; i < count; i++)); do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "${order[i]}" "${seconds[i]}" &
  running=$((running + 1))
done
wait
echo "fuzz: all targets ran in $((SECONDS - started))s"

# A failed target's folder (its log and the input that crashed it) is kept in build-fuzz/failed.
failed=()
rm -rf "$build_dir/failed"
for target in "${targets[@]}"; do
  if [ "$(cat "$work/$target/status" 2>/dev/null)" != 0 ]; then
    tail -n 40 "$work/$target/log" 2>/dev/null || true
    mkdir -p "$build_dir/failed"
    rm -rf "$work/$target/corpus"
    mv "$work/$target" "$build_dir/failed/"
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: FAILED: ${failed[*]} (logs and crashing inputs in $build_dir/failed)"
  exit 1
fi
