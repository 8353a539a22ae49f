#!/usr/bin/env bash
# Sets up the machine, builds the game and runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh"
build_dir=$(bash "$root/scripts/build.sh" nerith )
cd "$root"
exec "$build_dir/game/nerith"
