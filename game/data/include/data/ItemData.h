// The item table as the battle's screens and the field read it: per item id (0 to 264) an item
// status record with the item's name text id, its icon number and its category. There is no reader of the item table yet:
// records are registered (by the loader that grows here, and by tests); an item without a record
// has no name (-1) and no status record.
#pragma once

#include <cstdint>

inline constexpr int32_t kItemIdCount = 265;

struct ItemStatusRecord {
    int32_t nameTextId = -1;
    int32_t iconNumber = -1;
    int32_t category = -1;
};

namespace ItemStatusData {
// The item's record; null outside 0 .. 264 or when the item has none.
const ItemStatusRecord* find(int32_t item);
// Registers an item's record; ignored outside 0 .. 264.
void setRecord(int32_t item, const ItemStatusRecord& record);
void clear();
} // namespace ItemStatusData

namespace ItemData {
// The item's name text id; -1 outside 0 .. 264 or without a record.
int32_t getNameTextId(int32_t item);
} // namespace ItemData
