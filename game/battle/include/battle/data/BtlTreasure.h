// The items a battle yields, in the order gained; filled as monsters fall and from the set-up
// record's bonus item.
#pragma once

#include <cstdint>
#include <vector>

class BtlTreasure {
public:
    void addItem(int32_t itemId) { m_items.push_back(itemId); }
    // Adds the item when it is an item (>= 0) and a roll of the chance (percent) succeeds.
    void addBonusItem(int32_t itemId, int32_t chance);
    const std::vector<int32_t>& getItems() const { return m_items; }

private:
    std::vector<int32_t> m_items;
};
