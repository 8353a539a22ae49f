// The table chat group selects' shared rows that TableChatGroupSelect.cpp keeps. Private to the
// free-space screens: every group select moves them, and the tests' readers
// (tests/support/freespace) look at them.
#pragma once

#include <cstdint>

namespace freespace::tablechatrecords {

// Shared by every group select: the cursor row and the first shown row.
extern int32_t g_cursor;
extern int32_t g_top;

} // namespace freespace::tablechatrecords
