// The answers a selection menu gives its owner each frame, and the yes/no rows the confirmations
// fill their menus with.
#pragma once

#include <cstdint>

class SimpleMenuCtrl;

inline constexpr int32_t kMenuNothing = -1;
inline constexpr int32_t kMenuDecided = 0;
inline constexpr int32_t kMenuCancelled = 1;
inline constexpr int32_t kMenuMoved = 2;

// The text table's yes and no.
inline constexpr int32_t kTextChoiceYes = 0x400047;
inline constexpr int32_t kTextChoiceNo = 0x400048;
// The choice-text file's group of the confirmations' answers (yes, then no).
inline constexpr int32_t kYesNoChoiceGroup = 0;

// Fills the menu with the text table's yes and no under a heading (-1 none), replacing what it held.
void setYesNoChoices(SimpleMenuCtrl& menu, int32_t headingTextId);
// Fills the menu with the answers of the yes/no choice group under a heading (-1 none), replacing
// what it held. When the choice file gave that group no texts, the text table's yes and no stand
// in, so that the question can still be answered.
void setYesNoChoiceGroup(SimpleMenuCtrl& menu, int32_t headingTextId);
