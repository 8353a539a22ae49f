#!/usr/bin/env bash
# The menu library's layers: the main menu's state manager makes the states below the menu mode and
# reads whether the menu was seen from its own unit, so it includes no main menu mode. The support
# equipment screen's windows that read the teams (background, formation, list, skill) read them
# through the team view the screen hands them, and include no screen. The extras model viewer and
# the pages' shared operations include no gallery, which creates the viewer. Each crossing found is
# printed.
#
# Usage: check-layers.sh <source root>
set -uo pipefail
cd "$1/game/menu" || exit 2

found=$({
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"menu/mainmenu/MainMenu\.h' \
    src/mainmenu/MainMenuStateManager.cpp include/menu/mainmenu/MainMenuStateManager.h \
    src/mainmenu/MainMenuSeen.cpp include/menu/mainmenu/MainMenuSeen.h
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"menu/extra/gallery/ExtraGalleryStates\.h' \
    src/extra/viewer/*.cpp include/menu/extra/viewer/*.h \
    src/extra/gallery/ExtraGalleryPages.cpp include/menu/extra/gallery/ExtraGalleryPages.h
  for w in BG Formation List Skill; do
    grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"menu/support/SupportEquipScreen\.h|\bSupportEquipScreen\b' \
      "src/support/SupportEquipWin$w.cpp" "include/menu/support/SupportEquipWin$w.h"
  done
})
if [ -n "$found" ]; then
  echo "check-layers: a menu source reaches a layer above its own:"
  echo "$found"
  exit 1
fi
echo "check-layers: the main menu's state manager stays below the menu mode, the support windows below their screen, the extras viewer below the galleries"
