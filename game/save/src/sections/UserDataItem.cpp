// Held item counts.
#include "save/sections/UserDataItem.h"

#include <cstring>

#include "save/archive/AchievementUpdater.h"

namespace {
uint8_t g_counts[UserDataItem::kItemCount] = {};
}

int32_t UserDataItem::getCount(int32_t itemId) { return isValidItem(itemId) ? g_counts[itemId] : 0; }

int32_t UserDataItem::addCount(int32_t itemId, int32_t delta) {
    if (!isValidItem(itemId))
        return 0;
    if (delta > 0)
        AchievementUpdater::notifyItemObtained(itemId, delta);
    const int64_t sum = int64_t(g_counts[itemId]) + delta;
    g_counts[itemId] = uint8_t(sum > kMaxCount - 1 ? kMaxCount : sum <= 0 ? 0 : sum);
    return g_counts[itemId];
}

int32_t UserDataItem::setCount(int32_t itemId, int32_t count) {
    if (!isValidItem(itemId))
        return 0;
    const int32_t old = g_counts[itemId];
    if (old < count)
        AchievementUpdater::notifyItemObtained(itemId, count - old);
    g_counts[itemId] = uint8_t(count >= kMaxCount ? kMaxCount : count >= 1 ? count : 0);
    return g_counts[itemId];
}

void UserDataItem::reset() { std::memset(g_counts, 0, sizeof g_counts); }

void UserDataItem::write() { writeArray("UserDataItem::m_item_num", g_counts, sizeof g_counts, 1); }

bool UserDataItem::read() {
    // readArray zeroes the counts the file does not hold; counts above 99 are brought back, also
    // those a blob cut short by its record has reached.
    readArray("UserDataItem::m_item_num", g_counts, sizeof g_counts, 1, nullptr);
    for (uint8_t& count : g_counts)
        if (count > kMaxCount)
            count = kMaxCount;
    return true;
}
