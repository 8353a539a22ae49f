// The shared curve-data table: designer-made key lists that keyed curves take their shape from.
// The game loads 72 entries from "Saves/curve/curve_data.xml" while it loads its data; curve id i
// (0 < i < entry count) of a curve then names entry i. Entry 0 is never used as a keyed curve,
// because curve id 0 means linear easing.
//
// The table is written once while loading and only read afterwards; no lock protects it. The
// table is published before its entries are read in, and entries not read in yet have no keys,
// which curves treat as missing.
#pragma once

#include <cstdint>

// One key: the value, its time in 1/60 units of the curve's duration, and how the segment that
// starts here is interpolated (0 spline, 1 linear, 2 step).
struct CurveDataKey {
    float point;
    int32_t frame;
    int32_t liner;
};
static_assert(sizeof(CurveDataKey) == 12);

inline constexpr int kCurveDataKeySlots = 16;

struct CurveDataEntry {
    CurveDataKey keys[kCurveDataKeySlots];
    // Kept and saved; nothing reads it.
    float initData;
    // Used keys, as stored; readers take curveDataKeyCount.
    int32_t num;
    // 1 makes the curve loop.
    int32_t bLoop;
    // Kept and saved; nothing reads it.
    int32_t offset;
};
static_assert(sizeof(CurveDataEntry) == 208);

// The used keys of an entry: num limited to the 16 slots, so a damaged count never reads past
// them; 0 for a negative count.
inline int curveDataKeyCount(const CurveDataEntry& entry) {
    return entry.num < 0 ? 0 : entry.num > kCurveDataKeySlots ? kCurveDataKeySlots : entry.num;
}

// The file the game loads its table from, and its number of entries.
inline constexpr const char* kCurveDataFilePath = "Saves/curve/curve_data.xml";
inline constexpr int kGameCurveDataCount = 72;

// The entries, in one block of the User heap (tag category 47).
class CurveDataTable {
public:
    CurveDataTable() = default;
    ~CurveDataTable();
    CurveDataTable(const CurveDataTable&) = delete;
    CurveDataTable& operator=(const CurveDataTable&) = delete;

    // count entries, all zero. Answers false, leaving the table empty, for a negative count or
    // when the heap has no room.
    bool resize(int count);
    void clear();
    int size() const { return m_size; }
    // Null outside 0..size-1.
    CurveDataEntry* entry(int index) { return index >= 0 && index < m_size ? &m_entries[index] : nullptr; }
    const CurveDataEntry* entry(int index) const {
        return index >= 0 && index < m_size ? &m_entries[index] : nullptr;
    }

private:
    CurveDataEntry* m_entries = nullptr;
    int m_size = 0;
};

// count becomes the entry count; the previous table is freed and an empty one created (User heap,
// tag category 47) and published. Answers false, with no table published, for a negative count or
// when the table cannot be created. The entries are then read in by the caller (readCurveData).
bool createCurveDataTable(int count);
// Frees the table and unpublishes it; answers true. The entry count stays.
bool unloadCurveData();
// The entry count set by the last createCurveDataTable.
int getCurveDataCount();
// The published table, or null.
CurveDataTable* getCurveDataTable();
// Entry index, or null when index is outside the table or no table exists. While a table is being
// replaced it waits (1 ms steps) for the new one; with no table and none on its way it answers
// null at once.
const CurveDataEntry* getCurveData(int index);
