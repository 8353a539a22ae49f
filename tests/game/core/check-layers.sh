#!/usr/bin/env bash
# The core library's layers: the event manager and its events sit below the game-mode manager that
# owns them. They tell and ask the modes through the host that manager hands in, include no
# game-mode manager and call none of its members. Each crossing found is printed.
#
# Usage: check-layers.sh <source root>
set -uo pipefail
cd "$1/game/core" || exit 2

found=$({
  grep -rHnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"core/gamemode/GameModeManager\.h' src/event include/core/event
  grep -rHnE -- 'GameModeManager::|(getModeManager|modeManager)\(\)->|m_modeManager->' src/event include/core/event
})
if [ -n "$found" ]; then
  echo "check-layers: a core source reaches a layer above its own:"
  echo "$found"
  exit 1
fi
echo "check-layers: the events stay below the game-mode manager"
