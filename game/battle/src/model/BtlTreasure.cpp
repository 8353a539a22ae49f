// The battle's treasure.
#include "battle/model/BtlTreasure.h"

#include <algorithm>
#include <climits>

#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlFormula.h"
#include "save/systemdata/SystemDataOption.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataKnowledge.h"
#include "vxgl/math/Random.h"
#include "vxgl/math/ScalarMath.h"

// Gathers the items a battle yields in m_items, from the drops a monster rolls and from bonus
// items won on a percent chance. commit then writes them to the save data and leaves the list
// filled, so each further call would add the same items again.
void BtlTreasure::addMonster(BtlChara* monster, BtlChara*) {
    if (monster == nullptr || monster->getSide() != BTL_SIDE_MONSTER)
        return;
    for (int32_t drop = 0; drop < 3; ++drop)
        monster->rollDrop(drop, m_items);
}

void BtlTreasure::addBonusItem(int32_t itemId, int32_t chance) {
    if (itemId < 0)
        return;
    // The fraction is cut before the sum: a chance of 10 with a bonus of 5.9 rolls at 15.
    const int32_t bonus = truncToInt32(btlformula::dropBonusForDifficulty(SystemDataOption::getGameOptionLevel()));
    // The chance comes from the encounter table: saturate rather than wrap.
    const int64_t sum = int64_t(chance) + bonus;
    if (randPercent(int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX))))
        addItem(itemId);
}

void BtlTreasure::commit() const {
    // An item listed twice is counted twice.
    for (int32_t item : m_items) {
        UserDataItem::addCount(item, 1);
        UserDataKnowledge::setItemLevel(item, kKnownLevel, false);
    }
}
