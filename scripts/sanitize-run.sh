#!/usr/bin/env bash
# Builds the game and the demo-data writer with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan, a Debug build, or with --fuzz-tree the fuzz targets' build) and plays the seeded
# playthrough (docs/runs.md) on a fresh demo data set. Any sanitizer report ends the run with a
# non-zero status, and so does a missed milestone, an error-looking line on standard error or a
# block left in a framework heap (run-game.sh).
# Usage: scripts/sanitize-run.sh [--engine-heaps] [--fuzz-tree] [ninja option...]
#   --engine-heaps  runs over the framework's own heaps (NERITH_REAL_HEAPS=1) instead of heaps
#                   served by the system allocator, where the sanitizers see every block
#   --fuzz-tree     builds the game in the fuzz targets' clang tree (build-fuzz, configured by
#                   scripts/fuzz.sh with both sanitizers and system-served heaps) instead of
#                   build-asan, so a run after scripts/fuzz.sh (as in CI) compiles only what the
#                   fuzz targets did not link
#   --built         with --fuzz-tree: that tree is already built (scripts/fuzz.sh --build nerith
#                   nerith-demodata), so the run neither configures nor builds it and can play
#                   while other steps use the tree
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

heaps=(--system-heaps)
fuzz_tree=0
built=0
while [ $# -gt 0 ]; do
  case "$1" in
    --engine-heaps) heaps=() ;;
    --fuzz-tree) fuzz_tree=1 ;;
    --built) built=1 ;;
    *) break ;;
  esac
  shift
done

if [ $fuzz_tree = 1 ] && [ $built = 1 ]; then
  build_dir="$root/build-fuzz"
elif [ $fuzz_tree = 1 ]; then
  build_dir=$(bash "$root/scripts/fuzz.sh" --configure)
  cmake --build "$build_dir" --target nerith nerith-demodata -- "$@" >&2
else
  build_dir=$(NERITH_SANITIZE=1 bash "$root/scripts/build.sh" "$@" nerith nerith-demodata)
fi
data_dir="$build_dir/demodata"
rm -rf "$data_dir"
"$build_dir/tools/demodata/nerith-demodata" "$data_dir" > /dev/null

# A Debug build under both sanitizers runs several times slower than the normal build.
bash "$root/tests/game/run/run-game.sh" --game "$build_dir/game/nerith" --data "$data_dir" \
  --seed 7 --fps 0 --timeout 1200 "${heaps[@]}" --input "$root/data/scenario/playthrough.txt" \
  --expect-match "^nerith: playthrough: 20 of 20 milestones reached$"
