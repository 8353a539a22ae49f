// Whether the main menu was opened since start-up or the last load, read by the state manager as
// it makes the bottom state and the top menu and set by the top menu's state.
#pragma once

// Whether the menu was opened since start-up or the last load: the openings of the background and
// the top menu then start at their end frames. The top menu's state sets it when it enters.
bool isMenuSeen();
void setMenuSeen();
void clearMenuSeenFlag();
