// The chat id tables: sizes and rows, the ids fixed by name, a permutation of 0..1613 for the
// chats pinned by a golden sample (the ids are stored in saves), look-ups outside the tables, the
// face numbers, and the look-ups installed behind the tag forwarders and the save data.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/tags/TagForwarders.h"
#include "freespace/tables/ChatIdTables.h"
#include "save/archive/SaveSectionServices.h"

namespace {

// Checks each id table in both directions: name to id, id to row, and back to the name. Table
// chats and chat lists use the row number as the id, while chats keep a separate numbering, so
// their tests state row and id apart. The last test installs the look-ups for the whole process
// and has to remove them again, since it also expects to find none installed at its start.
TEST(ChatTagTablesTest, TableChatsAndChatListsAreNumberedByRow) {
    struct Case {
        const char* name;
        int32_t id;
    };
    // The 14 private table chats take 0 to 13 and the 5 group ones 14 to 18, so 19 is the first
    // row outside.
    for (const Case& c : {Case{"TABLE_CHAT_PRIVATE_01", 0}, Case{"TABLE_CHAT_PRIVATE_14", 13},
                          Case{"TABLE_CHAT_GROUP_01", 14}, Case{"TABLE_CHAT_GROUP_05", 18}}) {
        EXPECT_EQ(TableChat::findChatTag(c.name), c.id) << c.name;
        EXPECT_EQ(TableChat::getSlotOfChatId(c.id), c.id);
        EXPECT_STREQ(TableChat::getChatTagName(c.id), c.name);
    }
    // Group 01 ends at 500 and the next id already belongs to group 05, whose only list is the
    // last row, 501.
    for (const Case& c : {Case{"CHAT_L_PRIVATE_01_001", 0}, Case{"CHAT_L_PRIVATE_03_007", 76},
                          Case{"CHAT_L_PRIVATE_14_035", 489}, Case{"CHAT_L_GROUP_01_001", 490},
                          Case{"CHAT_L_GROUP_01_011", 500}, Case{"CHAT_L_GROUP_05_001", 501}}) {
        EXPECT_EQ(ChatList::findTag(c.name), c.id) << c.name;
        EXPECT_EQ(ChatList::getIdOfSlot(c.id), c.id);
        EXPECT_STREQ(ChatList::getTagName(c.id), c.name);
    }
    EXPECT_EQ(TableChat::getTableChatIdOfRow(19), -1);
    EXPECT_EQ(ChatList::getIdOfSlot(502), -1);
    EXPECT_EQ(ChatList::getIdOfSlot(-1), -1);
    EXPECT_EQ(ChatList::findTag("CHAT_L_GROUP_02_001"), -1) << "group 02 has no chat lists";
}

TEST(ChatTagTablesTest, ChatIdsFixedByNameAndEveryOtherIdOnceInRowOrder) {
    struct Case {
        const char* name;
        int32_t row;
        int32_t id;
    };
    // Row 14 holds id 650, which leaves id 14 free for row 20. From there on row and id can
    // differ, so code must not use one for the other.
    const Case fixed[] = {
        {"CHAT_TEST00_00", 0, 0},          {"CHAT_PRIVATE_01_001_A", 1, 1},   {"CHAT_PRIVATE_01_001_L", 12, 12},
        {"CHAT_PRIVATE_01_002_A", 13, 13}, {"CHAT_PRIVATE_01_002_B", 14, 650}, {"CHAT_PRIVATE_01_003_A", 20, 14},
        {"CHAT_END", 1613, 1613},
    };
    for (const Case& c : fixed) {
        EXPECT_EQ(Chat::findTag(c.name), c.id) << c.name;
        EXPECT_EQ(Chat::getSlotOfId(c.id), c.row) << c.name;
        EXPECT_STREQ(Chat::getTagName(c.id), c.name);
    }
    // The pinned id 1612 lies far from its neighbours in the golden list, where _N has 1393 and
    // the next chat 1394: the numbering passes over this row.
    EXPECT_EQ(Chat::findTag("CHAT_PRIVATE_13_007_O"), 1612);
    // The numbered list and the last group.
    EXPECT_NE(Chat::findTag("CHAT_PRIVATE_08_008_41"), -1);
    EXPECT_EQ(Chat::findTag("CHAT_PRIVATE_08_008_A"), -1);
    EXPECT_NE(Chat::findTag("CHAT_GROUP_05_001_K"), -1);
    EXPECT_EQ(Chat::findTag("CHAT_GROUP_05_001_L"), -1);

    // As many distinct ids as rows, with 0 the lowest and 1613 the highest, leave no room for a
    // gap or a repeat.
    std::set<int32_t> ids;
    for (int32_t row = 0; row < Chat::kCount; ++row)
        ids.insert(Chat::getIdOfSlot(row));
    EXPECT_EQ(ids.size(), size_t(Chat::kCount));
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), 1613);
    EXPECT_EQ(Chat::getIdOfSlot(1614), -1);
}

// Saved ids: these may never change.
TEST(ChatTagTablesTest, GoldenChatIds) {
    struct Golden {
        const char* name;
        int32_t id;
    };
    // Samples on both sides of the pinned rows, so a row added, removed or moved shifts at least
    // the ids after it. The numbered run is checked at both ends: 844 + 40 = 884.
    const Golden golden[] = {
        {"CHAT_PRIVATE_01_002_C", 15},   {"CHAT_PRIVATE_01_002_G", 19},   {"CHAT_PRIVATE_01_003_B", 20},
        {"CHAT_PRIVATE_01_009_A", 86},   {"CHAT_PRIVATE_02_001_A", 113},  {"CHAT_PRIVATE_05_007_R", 501},
        {"CHAT_PRIVATE_06_001_A", 530},  {"CHAT_PRIVATE_07_005_Q", 698},  {"CHAT_PRIVATE_08_008_1", 844},
        {"CHAT_PRIVATE_08_008_41", 884}, {"CHAT_PRIVATE_10_035_A", 1110}, {"CHAT_PRIVATE_13_007_N", 1393},
        {"CHAT_PRIVATE_13_008_A", 1394}, {"CHAT_PRIVATE_14_035_A", 1487}, {"CHAT_GROUP_01_001_A", 1488},
        {"CHAT_GROUP_01_011_A", 1600},   {"CHAT_GROUP_05_001_K", 1611},
    };
    for (const Golden& g : golden)
        EXPECT_EQ(Chat::findTag(g.name), g.id) << g.name;
}

TEST(ChatTagTablesTest, MissingNamesAndIdsAndFaces) {
    EXPECT_EQ(Chat::findTag(nullptr), -1);
    EXPECT_EQ(Chat::findTag(""), -1);
    EXPECT_EQ(Chat::findTag("chat_end"), -1) << "case-sensitive";
    EXPECT_EQ(TableChat::findChatTag("TABLE_CHAT_GROUP_06"), -1);
    // An unknown id yields an empty string and not null, so callers can use the result as text
    // directly.
    EXPECT_STREQ(Chat::getTagName(-1), "");
    EXPECT_STREQ(ChatList::getTagName(502), "");
    EXPECT_EQ(Chat::getSlotOfId(1614), -1);
    struct Face {
        int32_t chara;
        int32_t face;
    };
    // Face numbers follow no simple rule from the character number, and -1 means the character has
    // no face.
    for (const Face& f : {Face{0, 0}, Face{2, 2}, Face{21, 3}, Face{76, 14}, Face{3, -1}, Face{-1, -1}, Face{654, -1}})
        EXPECT_EQ(TableChat::getFaceNo(f.chara), f.face) << f.chara;
}

TEST(ChatTagTablesTest, InstalledLookupsServeTheForwardersAndTheSaveData) {
    EXPECT_EQ(findChatTag("CHAT_END"), -1) << "nothing installed";
    installChatIdTables(true);
    EXPECT_EQ(findChatTag("CHAT_END"), 1613);
    EXPECT_EQ(findChatLineTag("CHAT_L_GROUP_05_001"), 501);
    EXPECT_EQ(findTableChatTag(""), -1);
    EXPECT_STREQ(getChatTagName(650), "CHAT_PRIVATE_01_002_B");
    int32_t count = 0;
    // The array is indexed by row and holds ids, so entry 14 is 650. count is an output that each
    // of these calls overwrites.
    const int16_t* chats = saveServices().chatLineTags(count);
    ASSERT_EQ(count, 1614);
    EXPECT_EQ(chats[14], 650);
    const int16_t* groups = saveServices().chatGroupTags(count);
    ASSERT_EQ(count, 19);
    EXPECT_EQ(groups[18], 18);
    // Despite the similar name this look-up covers the 502 chat lists, not the 1614 chats that
    // chatLineTags returns.
    EXPECT_EQ(saveServices().chatLineIndexOf(501), 501);
    EXPECT_EQ(saveServices().chatLineIndexOf(502), -1);
    // Removing the tables must also clear the save services' pointers, or later tests would start
    // with look-ups installed.
    installChatIdTables(false);
    EXPECT_EQ(findChatTag("CHAT_END"), -1);
    EXPECT_EQ(saveServices().chatLineTags, nullptr);
}

} // namespace
