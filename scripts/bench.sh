#!/usr/bin/env bash
# Sets up the machine, builds the benchmark programs (the test command leaves them out) and runs
# them. Usage: scripts/bench.sh [name...] [-- benchmark options]
#   With no names every program in bench/ runs, one after the other; options after "--" go to each
#   program (for example --benchmark_filter=Lookup or --benchmark_min_time=0.1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

names=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  names+=("$1")
  shift
done
[ "${1:-}" = "--" ] && shift

bash "$root/scripts/setup.sh"
if [ ${#names[@]} -eq 0 ]; then
  build_dir=$(bash "$root/scripts/build.sh" benchmarks)
  for source in "$root"/bench/*_bench.cpp; do
    names+=("$(basename "$source" .cpp)")
  done
else
  build_dir=$(bash "$root/scripts/build.sh" "${names[@]}")
fi

for name in "${names[@]}"; do
  echo "bench: $name"
  "$build_dir/bench/$name" "$@"
done
