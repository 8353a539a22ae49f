// Whether the main menu was opened since start-up or the last load.
#include "menu/mainmenu/MainMenuSeen.h"

namespace {

bool g_menuSeen = false;

} // namespace

bool isMenuSeen() { return g_menuSeen; }

void setMenuSeen() { g_menuSeen = true; }

void clearMenuSeenFlag() { g_menuSeen = false; }
