// The item reward table and the picks over it.
#include "core/rules/RewardTable.h"

#include <array>
#include <cstddef>

#include "vxgl/math/Random.h"

namespace {

// Compact form of a giving row; rows() widens it into a RewardRow.
struct GivingRow {
    int16_t key;
    int16_t item;
    int16_t count;
};

// The rows that give an item, by key; every other row gives nothing. (The table's further
// columns are not read by anything.)
constexpr GivingRow kGivingRows[] = {
    {0, 2, 1}, {1, 2, 1}, {2, 10, 1}, {3, 13, 1}, {4, 19, 1}, {5, 28, 1}, {11, 3, 1}, {12, 4, 1},
    {13, 16, 1}, {14, 25, 1}, {15, 28, 1}, {21, 3, 1}, {22, 10, 1}, {23, 13, 1}, {24, 22, 1}, {25, 31, 1},
    {31, 2, 1}, {32, 4, 1}, {33, 16, 1}, {34, 25, 1}, {35, 28, 1}, {41, 3, 1}, {42, 10, 1}, {43, 19, 1},
    {44, 22, 1}, {45, 31, 1}, {51, 5, 1}, {52, 11, 1}, {53, 23, 1}, {54, 29, 1}, {55, 34, 1}, {61, 6, 1},
    {62, 17, 1}, {63, 26, 1}, {64, 32, 1}, {65, 35, 1}, {71, 5, 1}, {72, 7, 1}, {73, 14, 1}, {74, 20, 1},
    {75, 34, 1}, {81, 5, 1}, {82, 11, 1}, {83, 17, 1}, {84, 26, 1}, {85, 32, 1}, {91, 6, 1}, {92, 14, 1},
    {93, 23, 1}, {94, 29, 1}, {95, 35, 1}, {101, 8, 1}, {102, 12, 1}, {103, 21, 1}, {104, 27, 1},
    {105, 30, 1}, {111, 9, 1}, {112, 15, 1}, {113, 18, 1}, {114, 24, 1}, {115, 33, 1}, {121, 8, 1},
    {122, 9, 1}, {123, 18, 1}, {124, 21, 1}, {125, 27, 1}, {131, 12, 1}, {132, 18, 1}, {133, 24, 1},
    {134, 33, 1}, {135, 245, 1}, {141, 252, 1}, {142, 11, 1}, {143, 8, 1}, {144, 6, 1}, {145, 17, 1},
    {146, 23, 1}, {147, 26, 1}, {148, 32, 1}, {149, 26, 1}, {150, 29, 1}, {151, 20, 1}, {152, 5, 1},
    {153, 15, 1}, {155, 3, 1}, {156, 4, 1}, {157, 5, 1}, {158, 6, 1}, {159, 8, 1}, {160, 9, 1},
    {161, 34, 1}, {162, 35, 1}, {163, 10, 1}, {164, 13, 1}, {165, 16, 1}, {166, 19, 1}, {167, 22, 1},
    {168, 25, 1}, {169, 28, 1}, {170, 31, 1}, {171, 11, 1}, {172, 14, 1}, {173, 17, 1}, {174, 20, 1},
    {175, 23, 1}, {176, 26, 1}, {177, 29, 1}, {178, 32, 1}, {179, 12, 1}, {180, 15, 1}, {181, 18, 1},
    {182, 21, 1}, {183, 24, 1}, {184, 27, 1}, {185, 30, 1}, {186, 33, 1}, {187, 245, 1}, {188, 252, 2},
    {189, 36, 1}, {190, 43, 1}, {191, 44, 1}, {192, 42, 1}, {193, 245, 1}, {194, 64, 10}, {195, 70, 10},
    {196, 68, 10}, {197, 49, 10}, {198, 54, 10}, {199, 245, 1}, {200, 245, 1}, {201, 245, 1},
    {202, 245, 1}, {203, 245, 1}, {204, 245, 1}, {205, 245, 1}, {206, 245, 1}, {207, 245, 1},
};

// The defaults describe a row that gives nothing: item -1 is the mark the functions below test
// for, with a count of 0.
struct RewardRow {
    int32_t key = 0;
    int32_t item = -1;
    int32_t count = 0;
};

// Expands the sparse list into a table where the index equals the key, so a lookup needs no
// search. It is built once, on the first call, and shared by reference afterwards.
const std::array<RewardRow, kRewardRowCount>& rows() {
    static const std::array<RewardRow, kRewardRowCount> table = [] {
        std::array<RewardRow, kRewardRowCount> built{};
        // Every row gets its key, even one that gives nothing. Key 154, for example, is not in the
        // list above and stays {154, -1, 0}.
        for (int32_t i = 0; i < kRewardRowCount; ++i)
            built[static_cast<size_t>(i)].key = i;
        // The key is used as an index without a check, so each key must be from 0 to
        // kRewardRowCount - 1; the largest is 207. If a key were listed twice, the later entry
        // would win.
        for (const GivingRow& row : kGivingRows)
            built[static_cast<size_t>(row.key)] = RewardRow{row.key, row.item, row.count};
        return built;
    }();
    return table;
}

bool isRow(int32_t row) { return row >= 0 && row < kRewardRowCount; }

} // namespace

// Returns the row to give for key, or -1 when the key is out of range or its row has no item. Keys
// are unique in the table, so at most one candidate is found and the row returned equals the key:
// 188 gives 188, 154 gives -1.
int32_t pickRewardRow(int32_t key) {
    if (!isRow(key))
        return -1;
    std::vector<int32_t> candidates;
    for (const RewardRow& row : rows())
        if (row.key == key && row.item != -1)
            candidates.push_back(row.key);
    if (candidates.empty())
        return -1;
    // The list is known not to be empty here; otherwise the upper bound would be -1.
    const int32_t pick = randRangeInt(0, static_cast<int>(candidates.size()) - 1);
    return candidates[static_cast<size_t>(pick)];
}

// True means that the row exists, not that something was added: row 154 returns true and leaves
// the list as it was, while row -1 returns false.
bool appendReward(int32_t row, std::vector<RewardEntry>& list) {
    if (!isRow(row))
        return false;
    const RewardRow& entry = rows()[static_cast<size_t>(row)];
    if (entry.item != -1)
        list.push_back(RewardEntry{entry.item, entry.count, 0, 1, 1});
    return true;
}

// Stricter than appendReward, since pickRewardRow already refuses rows without an item: true here
// means that one entry was appended.
bool addRewardToList(int32_t key, std::vector<RewardEntry>& list) {
    const int32_t row = pickRewardRow(key);
    return row != -1 && appendReward(row, list);
}

// An invalid row and a row without an item both read as -1 here, and as 0 in getRewardRowCount.
int32_t getRewardRowItem(int32_t row) { return isRow(row) ? rows()[static_cast<size_t>(row)].item : -1; }
int32_t getRewardRowCount(int32_t row) { return isRow(row) ? rows()[static_cast<size_t>(row)].count : 0; }
