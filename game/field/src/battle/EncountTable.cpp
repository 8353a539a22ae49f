// The encounter table. Every row is constant program data. The 73 empty encounters (kind -1, no
// enemies) and the rows the demo battles use (rows 414 and 415 the demo boss fights, 416 the
// chained fight and 417 its second wave) are the game's own; the
// remaining rows are placeholders until the game's encounter data is supplied: each is an ordinary
// encounter (kind 0) of one to three enemies drawn from the demo enemies, so every id still leads
// to a fight.
#include "field/battle/EncountTable.h"

#include <cstddef>
#include <vector>

#include "vxgl/math/Random.h"

namespace {

constexpr EncountRecord kKnownEncountRows[] = {
    {0, 1, 1, 1, 1, 64, 1, -1, 0, -1, 0, -1, -1, -1, -1, 0, -1, 0, 0},
    {3, 1, 1, 3, 3, 72, 2, 64, 1, -1, 0, -1, -1, -1, -1, 4, -1, 0, 0},
    {29, 1, 0, 1, 2, 60, 2, -1, 0, -1, 0, -1, -1, -1, -1, 0, -1, 0, 0},
    {39, 1, 0, 3, 4, 64, 2, 60, 1, 64, 1, -1, -1, -1, -1, 12, -1, 0, 0},
    {45, 1, 0, 3, 4, 61, 2, 60, 1, -1, 0, -1, -1, -1, -1, 27, -1, 0, 0},
    {413, 1, 3, 4, 4, 99, 4, -1, 0, -1, 0, -1, -1, -1, -1, 60, -1, 0, 0},
    // The demo boss fight: monster 26 (the body of boss type 6) alone, a boss encounter (kind 3).
    {414, 1, 3, 1, 1, 26, 1, -1, 0, -1, 0, -1, -1, -1, -1, 0, -1, 0, 0},
    // The demo boss with company: monster 26 and two monsters 60, a boss encounter (kind 3).
    {415, 1, 3, 3, 3, 26, 1, 60, 2, -1, 0, -1, -1, -1, -1, 0, -1, 0, 0},
    // The demo's chained fight: two monsters 64 and one 60, and once they are beaten the next wave,
    // encounter 417 (one or two monsters 60), comes in (the next encounter key, column 14).
    // The table's only link, kept on purpose: the encounter command names no next wave, so the
    // demo's chain encounter has no other way to its second wave.
    {416, 1, 0, 3, 3, 64, 2, 60, 1, -1, 0, -1, -1, -1, 417, 0, -1, 0, 0},
    {417, 1, 0, 1, 2, 60, 2, -1, 0, -1, 0, -1, -1, -1, -1, 0, -1, 0, 0},
};

// Inclusive id ranges of the empty encounters.
constexpr int32_t kEmptyEncountRanges[][2] = {{24, 28},   {79, 79},   {232, 239}, {262, 269},
                                              {292, 299}, {322, 329}, {351, 360}, {418, 442}};

// Enemies the placeholder rows draw from, in turn.
constexpr int32_t kPlaceholderEnemies[] = {60, 61, 64, 72};

bool isEmptyEncountId(int32_t id) {
    for (const auto& range : kEmptyEncountRanges)
        if (id >= range[0] && id <= range[1])
            return true;
    return false;
}

struct EncountTableRows {
    EncountRecord rows[kEncountRowCount];
    EncountTableRows() {
        for (int32_t i = 0; i < kEncountRowCount; ++i) {
            const int32_t enemy = kPlaceholderEnemies[size_t(i) % std::size(kPlaceholderEnemies)];
            const EncountRecord empty = {i, 1, -1, 0, 0, -1, 0, -1, 0, -1, 0, -1, -1, -1, -1, 0, -1, 0, 0};
            const EncountRecord placeholder = {i, 1, 0, 1, 3, enemy, 2, 60, 1, -1, 0, -1, -1, -1, -1, 0, -1, 0, 0};
            const EncountRecord& source = isEmptyEncountId(i) ? empty : placeholder;
            for (int32_t c = 0; c < kEncountRowColumns; ++c)
                rows[i][c] = source[c];
        }
        for (const EncountRecord& row : kKnownEncountRows)
            for (int32_t c = 0; c < kEncountRowColumns; ++c)
                rows[row[0]][c] = row[c];
    }
};

const EncountTableRows& encountTable() {
    static const EncountTableRows instance;
    return instance;
}

} // namespace

const EncountRecord* getEncountRecord(int32_t index) {
    return index >= 0 && index < kEncountRowCount ? &encountTable().rows[index] : nullptr;
}

bool collectEncountRecords(int32_t key, std::vector<int32_t>& indices) {
    bool found = false;
    for (int32_t i = 0; i < kEncountRowCount; ++i) {
        if (encountTable().rows[i][0] == key) {
            indices.push_back(i);
            found = true;
        }
    }
    return found;
}

int32_t pickEncountRecord(int32_t key) {
    std::vector<int32_t> found;
    if (!collectEncountRecords(key, found))
        return -1;
    return found[size_t(randRange(0, int32_t(found.size()) - 1))];
}

bool isEncountFirstEnemy(int32_t key, int32_t enemyId) {
    for (int32_t i = 0; i < kEncountRowCount; ++i)
        if (encountTable().rows[i][0] == key && encountTable().rows[i][5] == enemyId)
            return true;
    return false;
}

bool encountHasEnemy(int32_t index, int32_t enemyId) {
    if (enemyId == -1)
        return false; // -1 marks an unused enemy group, not an enemy
    bool visited[kEncountRowCount] = {};
    while (const EncountRecord* row = getEncountRecord(index)) {
        if (visited[index] || (*row)[0] != index)
            return false;
        visited[index] = true;
        for (int32_t group = 0; group < 3; ++group)
            if ((*row)[5 + 2 * group] == enemyId)
                return true;
        if ((*row)[14] == -1)
            return false;
        index = (*row)[14];
    }
    return false;
}
