// The item reward table: 208 rows keyed by their row number, each giving a count of one item or
// nothing. Events and speech balloons pick a row by key and add its item to a reward list.
#pragma once

#include <cstdint>
#include <vector>

struct RewardEntry {
    int32_t itemId = -1;
    int32_t count = 0;
    int32_t value = 0;
    int32_t flag = 1;
    int32_t extra = 1;
};

inline constexpr int32_t kRewardRowCount = 208;

// A row whose key is key and that gives an item, chosen uniformly among such rows; -1 for a key
// outside 0..207 or when no row gives anything.
int32_t pickRewardRow(int32_t key);
// Appends the row's item {item, count, 0, 1, 1} when the row gives one; false outside 0..207.
bool appendReward(int32_t row, std::vector<RewardEntry>& list);
// pickRewardRow then appendReward; false when no row was picked.
bool addRewardToList(int32_t key, std::vector<RewardEntry>& list);
// Column 1 (item, -1 none) and column 2 (count) of a row; -1 and 0 outside 0..207.
int32_t getRewardRowItem(int32_t row);
int32_t getRewardRowCount(int32_t row);
