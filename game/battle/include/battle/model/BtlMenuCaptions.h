// The captions the battle's menus leave for the button-help bar: the shared menu words of the text
// table (moving the cursor, deciding, going back).
#pragma once

#include <cstdint>

namespace btlcaption {

inline constexpr int32_t kMove = 0x40003E;
inline constexpr int32_t kDecide = 0x40003F;
inline constexpr int32_t kBack = 0x400040;

} // namespace btlcaption
