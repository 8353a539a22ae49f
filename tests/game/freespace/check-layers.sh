#!/usr/bin/env bash
# The free-time library's layers: the monster-raising window asks the app it runs in through the
# host it is handed and includes no raising app. Each crossing found is printed.
#
# Usage: check-layers.sh <source root>
set -uo pipefail
cd "$1/game/freespace" || exit 2

found=$({
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"freespace/raising/FreeSpaceGrowManager\.h|\bFreeSpaceGrowManager\b' \
    src/raising/FreeSpaceGrowWin*.cpp include/freespace/raising/FreeSpaceGrowWin*.h \
    include/freespace/raising/FreeSpaceGrowHost.h
})
if [ -n "$found" ]; then
  echo "check-layers: a free-time source reaches a layer above its own:"
  echo "$found"
  exit 1
fi
echo "check-layers: the raising window stays below its app"
