// The item records.
#include "data/ItemData.h"

#include <array>

namespace {

// Keeps one slot per item id in a table built on first use; setRecord fills a slot, clear empties
// them all, and lookups answer only from slots marked present.
struct ItemRecordSlot {
    ItemStatusRecord record;
    bool present = false;
};

std::array<ItemRecordSlot, kItemIdCount>& itemRecordSlots() {
    static std::array<ItemRecordSlot, kItemIdCount> slots;
    return slots;
}

} // namespace

const ItemStatusRecord* ItemStatusData::find(int32_t item) {
    if (item < 0 || item >= kItemIdCount)
        return nullptr;
    const ItemRecordSlot& slot = itemRecordSlots()[size_t(item)];
    // Points into the shared table, so a later setRecord for this item, or a clear, changes what
    // the caller sees.
    return slot.present ? &slot.record : nullptr;
}

void ItemStatusData::setRecord(int32_t item, const ItemStatusRecord& record) {
    if (item < 0 || item >= kItemIdCount)
        return;
    itemRecordSlots()[size_t(item)] = ItemRecordSlot{record, true};
}

void ItemStatusData::clear() {
    itemRecordSlots().fill(ItemRecordSlot{});
}

int32_t ItemData::getNameTextId(int32_t item) {
    const ItemStatusRecord* record = ItemStatusData::find(item);
    return record != nullptr ? record->nameTextId : -1;
}
