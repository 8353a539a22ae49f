#!/usr/bin/env bash
# The core library's layers: the event manager and its events sit below the game-mode manager that
# owns them. They tell and ask the modes through the host that manager hands in, include no
# game-mode manager and call none of its members. One running event (Event.cpp and its command
# file EventStateCommands.cpp) sits below the event manager that queues it: it asks the queue
# through the host the manager hands it (EventQueueHost.h), includes no event manager and names
# none. Each crossing found is printed.
#
# Usage: check-layers.sh <source root>
set -uo pipefail
cd "$1/game/core" || exit 2

found=$({
  grep -rHnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"core/gamemode/GameModeManager\.h' src/event include/core/event
  grep -rHnE -- 'GameModeManager::|(getModeManager|modeManager)\(\)->|m_modeManager->' src/event include/core/event
  event_files="src/event/Event.cpp src/event/EventStateCommands.cpp include/core/event/Event.h include/core/event/EventQueueHost.h"
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"core/event/EventManager\.h' $event_files
  grep -HnE -- '\bEventManager\b' $event_files
})
if [ -n "$found" ]; then
  echo "check-layers: a core source reaches a layer above its own:"
  echo "$found"
  exit 1
fi
echo "check-layers: the events stay below the game-mode manager, and one event below its queue"
