// The table chat's id tables, built once from the chat counts of every chat list.
#include "freespace/tables/ChatIdTables.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <string>
#include <vector>

#include "data/tags/TagForwarders.h"
#include "save/archive/SaveSectionServices.h"

namespace {

// Names fit in a fixed buffer: the tables are built once and never freed (the game's heaps are
// gone before the process's static objects are destroyed).
constexpr size_t kNameBytes = 32;

// Builds the names and ids of the table chats, chat lists and chats in memory and answers lookups
// by row, id or name. The first use of idTables runs build once; from then on the tables only
// serve reads. Table chats and chat lists get their row as id, while chats get a few fixed ids and
// fill the gaps with the rest. The public functions are thin wrappers over four shared searches,
// and installChatIdTables hands some of them to the tag lookups and the save code.
struct IdRow {
    char name[kNameBytes];
    int32_t id;
};

// Chats per chat list of each private table chat; the lists not given hold one chat each (35
// lists per private table chat).
constexpr std::array<std::initializer_list<int32_t>, 14> kPrivateChats = {{
    {12, 7, 14, 10, 14, 10, 9, 10},
    {21, 6, 8, 11, 13, 10, 9, 10},
    {10, 2, 13, 9, 9, 10, 16},
    {12, 3, 14, 11, 8, 11, 5, 14},
    {9, 2, 11, 9, 10, 13, 18},
    {9, 3, 10, 14, 16, 14, 20},
    {11, 3, 13, 10, 17, 10, 19},
    {10, 4, 12, 11, 18, 17, 16, 41},
    {11, 3, 8, 8, 15, 15, 14},
    {8, 3, 10, 10, 11, 14, 13},
    {11, 3, 14, 11, 18, 13, 17},
    {12, 3, 9, 9, 11, 10, 10},
    {8, 3, 12, 12, 13, 14, 15},
    {8, 5, 1, 1, 10, 12},
}};
// Together with the group lists this gives 14 * 35 + 11 + 1 = 502 chat lists, with ids 0 to 501.
constexpr int32_t kPrivateLists = 35;
constexpr int32_t kGroup01Chats[] = {10, 11, 14, 12, 11, 10, 10, 12, 11, 11, 1};
constexpr int32_t kGroup05Chats = 11;
// The one chat list whose chats are numbered rather than lettered.
constexpr const char* kNumberedList = "CHAT_PRIVATE_08_008";

// The chat ids fixed by name; every other chat takes the lowest id not yet used, in row order.
struct FixedId {
    const char* name;
    int32_t id;
};
// Ids must be below the number of chats and must not repeat, because build uses them as indices
// and marks each as taken.
constexpr FixedId kFixedChatIds[] = {
    {"CHAT_TEST00_00", 0},          {"CHAT_PRIVATE_01_001_A", 1},  {"CHAT_PRIVATE_01_001_B", 2},
    {"CHAT_PRIVATE_01_001_C", 3},   {"CHAT_PRIVATE_01_001_D", 4},  {"CHAT_PRIVATE_01_001_E", 5},
    {"CHAT_PRIVATE_01_001_F", 6},   {"CHAT_PRIVATE_01_001_G", 7},  {"CHAT_PRIVATE_01_001_H", 8},
    {"CHAT_PRIVATE_01_001_I", 9},   {"CHAT_PRIVATE_01_001_J", 10}, {"CHAT_PRIVATE_01_001_K", 11},
    {"CHAT_PRIVATE_01_001_L", 12},  {"CHAT_PRIVATE_01_002_A", 13}, {"CHAT_PRIVATE_01_003_A", 14},
    {"CHAT_PRIVATE_01_002_B", 650}, {"CHAT_PRIVATE_13_007_O", 1612}, {"CHAT_END", 1613},
};

std::string twoDigits(int32_t n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}
std::string threeDigits(int32_t n) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", n);
    return text;
}

// Appends into a fixed array without a bounds check, so N must cover each row that build adds.
// Names over 31 characters would be cut off.
template <size_t N>
struct IdTable {
    IdRow rows[N];
    size_t count = 0;
    void add(const std::string& name, int32_t id) {
        IdRow& row = rows[count++];
        std::snprintf(row.name, kNameBytes, "%s", name.c_str());
        row.id = id;
    }
    const IdRow* begin() const { return rows; }
    const IdRow* end() const { return rows + count; }
    size_t size() const { return count; }
    const IdRow& operator[](size_t i) const { return rows[i]; }
};

struct IdTables {
    IdTable<size_t(TableChat::kCount)> tableChats;
    IdTable<size_t(ChatList::kCount)> chatLists;
    IdTable<size_t(Chat::kCount)> chats;
    // The save data's master lists.
    int16_t tableChatIds[TableChat::kCount];
    int16_t chatIds[Chat::kCount];

    // Must run only once on a table, since each add appends. The chat lists come before the chats
    // because their names and counts produce the chat rows.
    void build() {
        for (int32_t p = 1; p <= 14; ++p)
            tableChats.add("TABLE_CHAT_PRIVATE_" + twoDigits(p), int32_t(tableChats.size()));
        for (int32_t g = 1; g <= 5; ++g)
            tableChats.add("TABLE_CHAT_GROUP_" + twoDigits(g), int32_t(tableChats.size()));

        std::vector<int32_t> chatCounts;
        for (int32_t p = 1; p <= 14; ++p) {
            const std::initializer_list<int32_t>& given = kPrivateChats[size_t(p - 1)];
            for (int32_t n = 1; n <= kPrivateLists; ++n) {
                chatLists.add("CHAT_L_PRIVATE_" + twoDigits(p) + "_" + threeDigits(n), int32_t(chatLists.size()));
                // Lists past the given counts have one chat: the first private table chat gives
                // eight counts, so its lists 9 to 35 hold one each.
                chatCounts.push_back(n <= int32_t(given.size()) ? given.begin()[n - 1] : 1);
            }
        }
        for (int32_t n = 1; n <= int32_t(std::size(kGroup01Chats)); ++n) {
            chatLists.add("CHAT_L_GROUP_01_" + threeDigits(n), int32_t(chatLists.size()));
            chatCounts.push_back(kGroup01Chats[n - 1]);
        }
        chatLists.add("CHAT_L_GROUP_05_001", int32_t(chatLists.size()));
        chatCounts.push_back(kGroup05Chats);

        // -1 marks a row that has no id yet; the passes below replace each one.
        chats.add("CHAT_TEST00_00", -1);
        for (size_t l = 0; l < chatLists.size(); ++l) {
            // The chat list's name without "L_".
            const std::string base = "CHAT_" + std::string(chatLists[l].name + 7);
            // This list has 41 chats, more than the letters A to Z could name, so its chats end in
            // _1 to _41. The longest lettered list has 21 and ends at U.
            const bool numbered = base == kNumberedList;
            for (int32_t c = 0; c < chatCounts[l]; ++c)
                chats.add(base + "_" + (numbered ? std::to_string(c + 1) : std::string(1, char('A' + c))), -1);
        }
        chats.add("CHAT_END", -1);

        // Fixed ids are reserved in a first pass, before any free id is given out, so a row early
        // in the table cannot take an id that belongs to a later one.
        std::vector<bool> used(chats.size(), false);
        for (const FixedId& fixed : kFixedChatIds)
            for (size_t r = 0; r < chats.size(); ++r)
                if (std::strcmp(chats.rows[r].name, fixed.name) == 0) {
                    chats.rows[r].id = fixed.id;
                    used[size_t(fixed.id)] = true;
                }
        // next only moves up, since lower ids are all used by then. Ids 0 to 14 are fixed, so
        // CHAT_PRIVATE_01_002_C gets 15 and its list runs to G with 19; CHAT_PRIVATE_01_003_A is
        // fixed at 14, and its B gets 20.
        size_t next = 0;
        for (size_t r = 0; r < chats.size(); ++r) {
            if (chats.rows[r].id >= 0)
                continue;
            while (used[next])
                ++next;
            chats.rows[r].id = int32_t(next);
            used[next] = true;
        }
        // The master lists keep row order, so the chat ids in them are not ascending: 650 follows
        // 13.
        for (size_t r = 0; r < tableChats.size(); ++r)
            tableChatIds[r] = int16_t(tableChats[r].id);
        for (size_t r = 0; r < chats.size(); ++r)
            chatIds[r] = int16_t(chats[r].id);
    }
};
// Keeps the static tables free of a destructor at exit, so a std::string or std::vector member
// would not compile.
static_assert(std::is_trivially_destructible_v<IdTables>);

const IdTables& idTables() {
    static IdTables built;
    // Initializing this static runs build exactly once, on the first call, even if several threads
    // arrive together. build must not call idTables itself.
    static const bool ready = (built.build(), true);
    (void)ready;
    return built;
}

template <class Rows>
int32_t idOfRow(const Rows& rows, int32_t row) {
    // A row outside the table gives -1, the same value that the searches below return for no
    // match.
    return row >= 0 && row < int32_t(rows.size()) ? rows[size_t(row)].id : -1;
}
template <class Rows>
int32_t rowOfId(const Rows& rows, int32_t id) {
    // Searches by id instead of indexing, because a chat's row and id can differ.
    if (id < 0)
        return -1;
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].id == id)
            return int32_t(r);
    return -1;
}
template <class Rows>
int32_t idOfName(const Rows& rows, const char* name) {
    // Null and empty names are treated as not found before strcmp is reached.
    if (name == nullptr || name[0] == '\0')
        return -1;
    for (const IdRow& row : rows)
        if (std::strcmp(row.name, name) == 0)
            return row.id;
    return -1;
}
template <class Rows>
const char* nameOfId(const Rows& rows, int32_t id) {
    // An unknown id gives an empty string, never null, so the result can be used as text directly.
    const int32_t row = rowOfId(rows, id);
    return row >= 0 ? rows[size_t(row)].name : "";
}

// Character ids with a face in the table-chat windows, by face number.
constexpr int32_t kFaceCharaIds[] = {0, 1, 2, 21, 26, 31, 36, 41, 46, 51, 56, 61, 66, 71, 76};

// The returned array is part of the static tables, so it stays valid for the whole run and must
// not be freed.
const int16_t* masterTableChats(int32_t& count) {
    count = TableChat::kCount;
    return idTables().tableChatIds;
}
const int16_t* masterChats(int32_t& count) {
    count = Chat::kCount;
    return idTables().chatIds;
}

} // namespace

int32_t TableChat::getTableChatIdOfRow(int32_t row) { return idOfRow(idTables().tableChats, row); }
int32_t TableChat::getSlotOfChatId(int32_t id) { return rowOfId(idTables().tableChats, id); }
int32_t TableChat::findChatTag(const char* name) { return idOfName(idTables().tableChats, name); }
const char* TableChat::getChatTagName(int32_t id) { return nameOfId(idTables().tableChats, id); }

// The face number is the position in the table: character 21 gives 3, and one not listed gives -1.
int32_t TableChat::getFaceNo(int32_t charaId) {
    for (size_t face = 0; face < std::size(kFaceCharaIds); ++face)
        if (kFaceCharaIds[face] == charaId)
            return int32_t(face);
    return -1;
}

int32_t ChatList::getIdOfSlot(int32_t row) { return idOfRow(idTables().chatLists, row); }
int32_t ChatList::getSlotOfId(int32_t id) { return rowOfId(idTables().chatLists, id); }
int32_t ChatList::findTag(const char* name) { return idOfName(idTables().chatLists, name); }
const char* ChatList::getTagName(int32_t id) { return nameOfId(idTables().chatLists, id); }

int32_t Chat::getIdOfSlot(int32_t row) { return idOfRow(idTables().chats, row); }
int32_t Chat::getSlotOfId(int32_t id) { return rowOfId(idTables().chats, id); }
int32_t Chat::findTag(const char* name) { return idOfName(idTables().chats, name); }
const char* Chat::getTagName(int32_t id) { return nameOfId(idTables().chats, id); }

// Without install, lookups keeps its default members and the save services are set to null, which
// detaches both users of the tables.
void installChatIdTables(bool install) {
    TableChatTagLookups lookups;
    if (install) {
        lookups.findGroup = &TableChat::findChatTag;
        lookups.groupName = &TableChat::getChatTagName;
        lookups.findLine = &ChatList::findTag;
        lookups.lineName = &ChatList::getTagName;
        lookups.findChat = &Chat::findTag;
        lookups.chatName = &Chat::getTagName;
    }
    setTableChatTagLookups(lookups);
    SaveSectionServices& save = saveServices();
    save.chatGroupTags = install ? &masterTableChats : nullptr;
    save.chatLineTags = install ? &masterChats : nullptr;
    // Searches the chat lists, whereas the chatLineTags callback above returns the ids of the
    // chats.
    save.chatLineIndexOf = install ? &ChatList::getSlotOfId : nullptr;
}
