#!/usr/bin/env bash
# The menu library's layers: the main menu's state manager makes the states below the menu mode and
# reads whether the menu was seen from its own unit, so it includes no main menu mode. Each
# crossing found is printed.
#
# Usage: check-layers.sh <source root>
set -uo pipefail
cd "$1/game/menu" || exit 2

found=$({
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"menu/mainmenu/MainMenu\.h' \
    src/mainmenu/MainMenuStateManager.cpp include/menu/mainmenu/MainMenuStateManager.h \
    src/mainmenu/MainMenuSeen.cpp include/menu/mainmenu/MainMenuSeen.h
})
if [ -n "$found" ]; then
  echo "check-layers: a menu source reaches a layer above its own:"
  echo "$found"
  exit 1
fi
echo "check-layers: the main menu's state manager stays below the menu mode"
