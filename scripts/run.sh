#!/usr/bin/env bash
# Sets up the machine, builds the game and its demo data generator, writes the demo data set into
# the build folder when it is missing or older than the generator or the project's source data
# (data/), and runs the game with that
# folder as its current directory (the game's ROOT:).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh"
build_dir=$(bash "$root/scripts/build.sh" nerith nerith-demodata)
data_dir="$build_dir/demodata"
generator="$build_dir/tools/demodata/nerith-demodata"
if [ ! -f "$data_dir/demodata.stamp" ] || [ "$generator" -nt "$data_dir/demodata.stamp" ] ||
   [ -n "$(find "$root/data" -newer "$data_dir/demodata.stamp" -print -quit)" ]; then
  rm -rf "$data_dir"
  "$generator" "$data_dir"
fi
cd "$data_dir"
exec "$build_dir/game/nerith"
