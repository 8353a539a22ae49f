// The battle's treasure.
#include "battle/data/BtlTreasure.h"

#include "vxgl/math/Random.h"

// Adds a bonus item on a percentage roll, skipping the roll for negative ids.
void BtlTreasure::addBonusItem(int32_t itemId, int32_t chance) {
    if (itemId >= 0 && randPercent(chance))
        addItem(itemId);
}
