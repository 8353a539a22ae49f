// Pane names of the monster-raising window: printed with the index plus one.
#include <gtest/gtest.h>

#include <string>

#include "freespace/MonsterRaisingPanes.h"

namespace {

// Each case fills a caller-owned buffer with a kind and index and compares the text; index 41
// gives star0042 padded to four digits.
TEST(MonsterRaisingPanesTest, PaneOfIndexIIsNumberedIPlusOne) {
    const struct {
        int kind, index;
        const char* name;
    } cases[] = {{freespace::kPaneStar, 0, "star0001"},
                 {freespace::kPaneStar, 41, "star0042"},
                 {freespace::kPaneText, 9, "17_text_n02_10"},
                 {freespace::kPaneText, 99, "17_text_n02_100"},
                 {freespace::kPaneKindCount, 0, ""},
                 {-1, 0, ""}};
    for (const auto& c : cases) {
        // Starting from junk, the two rejected kinds pass only if the call itself writes an empty
        // string.
        char name[freespace::kPaneNameBytes] = "junk";
        freespace::monsterRaisingPaneName(name, c.kind, c.index);
        EXPECT_STREQ(name, c.name) << c.kind << " " << c.index;
    }
}

} // namespace
