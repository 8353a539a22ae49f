// The encounter table. The rows carried so far are those the demo battles use; every other row is
// an empty encounter (no enemies, kind -1) with its own id.
#include "field/EncountTable.h"

#include <cstddef>
#include <vector>

#include "vxgl/math/Random.h"

namespace {

// Holds the encounter rows in one table, built on first use, and answers look-ups by row index and
// random picks by key. The known rows are laid over a table of empty ones, so an index in range
// finds a row even when nothing is known about it.
constexpr EncountRecord kKnownRows[] = {
    {0, 1, 1, 1, 1, 64, 1, -1, 0, -1, 0, -1, -1, -1, -1, 0, -1, 0, 0},
    {3, 1, 1, 3, 3, 72, 2, 64, 1, -1, 0, -1, -1, -1, -1, 4, -1, 0, 0},
    {29, 1, 0, 1, 2, 60, 2, -1, 0, -1, 0, -1, -1, -1, -1, 0, -1, 0, 0},
    {39, 1, 0, 3, 4, 64, 2, 60, 1, 64, 1, -1, -1, -1, -1, 12, -1, 0, 0},
    {45, 1, 0, 3, 4, 61, 2, 60, 1, -1, 0, -1, -1, -1, -1, 27, -1, 0, 0},
    {413, 1, 3, 4, 4, 99, 4, -1, 0, -1, 0, -1, -1, -1, -1, 60, -1, 0, 0},
};

struct Table {
    EncountRecord rows[kEncountRowCount];
    Table() {
        for (int32_t i = 0; i < kEncountRowCount; ++i) {
            const EncountRecord empty = {i, 1, -1, 0, 0, -1, 0, -1, 0, -1, 0, -1, -1, -1, -1, 0, -1, 0, 0};
            for (int32_t c = 0; c < kEncountRowColumns; ++c)
                rows[i][c] = empty[c];
        }
        // Runs after the empty rows are in place. Column 0 is the destination index, so the row
        // starting with 413 lands in rows[413]; a known row's id must stay below kEncountRowCount.
        for (const EncountRecord& row : kKnownRows)
            for (int32_t c = 0; c < kEncountRowColumns; ++c)
                rows[row[0]][c] = row[c];
    }
};

const Table& table() {
    static const Table instance;
    return instance;
}

} // namespace

const EncountRecord* getEncountRecord(int32_t index) {
    return index >= 0 && index < kEncountRowCount ? &table().rows[index] : nullptr;
}

int32_t pickEncountRecord(int32_t key) {
    // Every row's column 0 equals its index, so key 39 collects just row 39 and the random bounds
    // are 0 and 0.
    std::vector<int32_t> found;
    for (int32_t i = 0; i < kEncountRowCount; ++i)
        if (table().rows[i][0] == key)
            found.push_back(i);
    // Without this return the upper random bound would be -1.
    if (found.empty())
        return -1;
    return found[size_t(randRange(0, int32_t(found.size()) - 1))];
}
