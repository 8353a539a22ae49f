#!/usr/bin/env bash
# Configures and builds the tree into a build folder (reused between runs, compiled through
# ccache when present). Usage: scripts/build.sh [target...]
#   NERITH_SANITIZE=1  builds into build-asan with AddressSanitizer and UndefinedBehaviorSanitizer,
#                    the framework heaps served by the system allocator so the tools see every block.
#   NERITH_TSAN=1      builds into build-tsan with ThreadSanitizer, the heaps served the same way.
#   CI=true            leaves out debug information, which nothing in CI reads and which slows the
#                    compiles and links of a cold build, and compiles in unity batches of 16 sources
#                    instead of 8: a cold build parses the common headers half as often, while a
#                    local build keeps the small batches that a one-file change recompiles quickly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build_dir="$root/build"
options=()
if [ "${NERITH_SANITIZE:-0}" = 1 ]; then
  build_dir="$root/build-asan"
  options+=(-DNERITH_SANITIZE=ON -DNERITH_SYSTEM_HEAPS=ON -DCMAKE_BUILD_TYPE=Debug)
elif [ "${NERITH_TSAN:-0}" = 1 ]; then
  build_dir="$root/build-tsan"
  options+=(-DNERITH_TSAN=ON -DNERITH_SYSTEM_HEAPS=ON -DCMAKE_BUILD_TYPE=Debug)
fi
if [ "${CI:-}" = true ]; then
  options+=(-DNERITH_DEBUG_INFO=OFF -DCMAKE_UNITY_BUILD_BATCH_SIZE=16)
fi

cmake -S "$root" -B "$build_dir" -G Ninja "${options[@]}" >&2
cmake --build "$build_dir" -- "$@" >&2
echo "$build_dir"
