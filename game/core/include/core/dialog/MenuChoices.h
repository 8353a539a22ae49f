// The answers a selection menu gives its owner each frame, and the yes/no rows of choice group 0
// that the confirmations fill their menus with.
#pragma once

#include <cstdint>

class SimpleMenuCtrl;

inline constexpr int32_t kMenuNothing = -1;
inline constexpr int32_t kMenuDecided = 0;
inline constexpr int32_t kMenuCancelled = 1;
inline constexpr int32_t kMenuMoved = 2;

// The texts of choice group 0: yes, then no.
inline constexpr int32_t kTextChoiceYes = 0x400047;
inline constexpr int32_t kTextChoiceNo = 0x400048;

// Fills the menu with the yes/no rows under a heading (-1 none), replacing what it held.
void setYesNoChoices(SimpleMenuCtrl& menu, int32_t headingTextId);
