#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz and runs each for a short, bounded time
# (NERITH_FUZZ_SECONDS, default 10). Each target starts from a seed corpus of valid inputs that
# nerith-fuzzseeds (built with the main build) writes afresh for the run, so the time goes past the
# header checks. Exits non-zero when a target finds a crash.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build-fuzz"
seconds=${NERITH_FUZZ_SECONDS:-10}

# Line tables only: a crash report still names files and lines, for less compile time than full
# debug information.
flags="-O2 -gline-tables-only -DNDEBUG"
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DNERITH_FUZZ=ON \
  -DNERITH_BUILD_TESTS=OFF -DNERITH_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" >/dev/null

targets=()
for source in "$root"/fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
# Only the fuzz targets and the libraries they link are built here.
build_log="$build_dir/fuzz-build.log"
if ! cmake --build "$build_dir" --target "${targets[@]}" >"$build_log" 2>&1; then
  grep -E -B2 -A6 'error|FAILED' "$build_log" | head -n 60
  echo "fuzz: building the targets FAILED (whole log: $build_log)"
  exit 1
fi

seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
main_build=$(bash "$root/scripts/build.sh" nerith-fuzzseeds)
"$main_build/tools/fuzzseeds/nerith-fuzzseeds" "$seeds" >/dev/null

for target in "${targets[@]}"; do
  corpus=$(mktemp -d)
  # New inputs go into the first folder; the seeds are read from the second.
  inputs=("$corpus")
  if [ -d "$seeds/$target" ]; then
    inputs+=("$seeds/$target")
  fi
  echo "fuzz: $target for ${seconds}s ($(find "${inputs[@]}" -type f | wc -l) seeds)"
  if ! (cd "$corpus" && "$build_dir/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -print_final_stats=0 "${inputs[@]}" >"$corpus/log" 2>&1); then
    tail -n 40 "$corpus/log"
    echo "fuzz: $target FAILED"
    exit 1
  fi
  rm -rf "$corpus"
done
