// The table chat's allocation countdown that TableChatWndMgr.cpp keeps: the screen allocation
// that fails when it reaches 1 (0: none). Private to the free-space screens: the screens count it
// down, and the tests' control (tests/support/freespace) sets it.
#pragma once

#include <cstdint>

namespace freespace::tablechatwndrecords {

extern int32_t g_failCountdown;

} // namespace freespace::tablechatwndrecords
