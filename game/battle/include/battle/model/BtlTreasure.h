// The items a battle yields, in the order gained; filled as monsters fall and from the set-up
// record's bonus item, and put into the inventory once by the result screen. Items only: no money
// passes through it.
#pragma once

#include <cstdint>
#include <vector>

class BtlChara;

class BtlTreasure {
public:
    // A fallen monster rolls its drop entries 0, 1 and 2 in that order; other sides give nothing.
    // The killer does not change the rolls.
    void addMonster(BtlChara* monster, BtlChara* killer);
    void addItem(int32_t itemId) { m_items.push_back(itemId); }
    // Adds the item when it is an item (>= 0) and a roll of the chance (percent, raised by the
    // difficulty's drop bonus) succeeds; a chance over 100 always succeeds.
    void addBonusItem(int32_t itemId, int32_t chance);
    const std::vector<int32_t>& getItems() const { return m_items; }
    // Every item into the inventory, one at a time, and known at the full level.
    void commit() const;

    static constexpr int32_t kKnownLevel = 10;

private:
    std::vector<int32_t> m_items;
};
