#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh"
build_dir=$(bash "$root/scripts/build.sh" )
# In CI every fuzz target also runs for a short, bounded time (scripts/fuzz.sh).
if [ "${CI:-}" = true ] || [ "${NERITH_FUZZ_SMOKE:-0}" = 1 ]; then
  bash "$root/scripts/fuzz.sh"
fi
# CI plays the sanitizer playthrough with the game built in the fuzz targets' tree, which is
# already compiled with both sanitizers.
if [ "${CI:-}" = true ]; then bash "$root/scripts/sanitize-run.sh" --fuzz-tree; fi
cd "$build_dir"
# Diagnostics of the code under test go to the test log only when a test fails.
NERITH_DEBUG_OUTPUT=${NERITH_DEBUG_OUTPUT:-off} ctest --output-on-failure -j "$(nproc)" --timeout 300
