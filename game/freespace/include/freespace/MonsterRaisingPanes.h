// Pane names of the monster-raising window of the free-time apps: each kind of pane is numbered
// from 1, so the pane of index i is its format printed with i + 1.
#pragma once

#include <cstddef>
#include <cstdio>

namespace freespace {

inline constexpr size_t kPaneNameBytes = 64;

enum MonsterRaisingPane : int {
    kPaneStar = 0,
    kPaneText = 1,
    kPaneKindCount = 2,
};

inline constexpr const char* kMonsterRaisingPaneFormats[kPaneKindCount] = {"star%04d", "17_text_n02_%02d"};

// Prints the name of pane index of a kind into out; an unknown kind gives an empty name.
inline void monsterRaisingPaneName(char (&out)[kPaneNameBytes], int kind, int index) {
    out[0] = '\0';
    if (kind < 0 || kind >= kPaneKindCount)
        return;
    std::snprintf(out, kPaneNameBytes, kMonsterRaisingPaneFormats[kind], index + 1);
}

} // namespace freespace
