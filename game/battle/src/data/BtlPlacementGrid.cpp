// The monster-placement grid.
#include "battle/data/BtlPlacementGrid.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/rules/MonsterDataManager.h"
#include "vxgl/math/Random.h"
#include "vxgl/math/ScalarMath.h"

BtlPlacementGrid::Footprint BtlPlacementGrid::footprintOfEnemy(int32_t enemyIndex) {
    Footprint footprint;
    if (const EnemySizeRecord* size = MonsterDataManager::getSizeData(MonsterDataManager::getSize(enemyIndex))) {
        footprint.colFrom = size->hs;
        footprint.colTo = size->hb;
        footprint.rowFrom = size->vs;
        footprint.rowTo = size->vb;
    }
    return footprint;
}

Vector3 BtlPlacementGrid::cellToPosition(int32_t col, int32_t row) {
    return Vector3(kCellSize * float(col - 13), 0.0f, -kCellSize * float(20 - row));
}

void BtlPlacementGrid::positionToCell(const Vector3& position, int32_t& col, int32_t& row) {
    // Far-off positions saturate instead of wrapping.
    const auto cell = [](float v, int64_t offset) {
        return int32_t(std::clamp<int64_t>(int64_t(truncToInt32(v / kCellSize)) + offset, INT32_MIN, INT32_MAX));
    };
    col = cell(position.getX(), 13);
    row = cell(position.getZ(), 20);
}

void BtlPlacementGrid::clear() {
    for (auto& row : m_cells)
        for (int32_t& cell : row)
            cell = -1;
}

int32_t BtlPlacementGrid::getCell(int32_t col, int32_t row) const {
    return isInside(col, row) ? m_cells[row][col] : 1;
}

bool BtlPlacementGrid::fits(const Footprint& footprint, int32_t col, int32_t row) const {
    // Footprints come from the size table: a reversed range covers no cell, one that leaves the
    // grid does not fit.
    if (footprint.rowFrom > footprint.rowTo || footprint.colFrom > footprint.colTo)
        return true;
    const int64_t rowFirst = int64_t(row) + footprint.rowFrom;
    const int64_t rowLast = int64_t(row) + footprint.rowTo;
    const int64_t colFirst = int64_t(col) + footprint.colFrom;
    const int64_t colLast = int64_t(col) + footprint.colTo;
    if (rowFirst < 0 || colFirst < 0 || rowLast >= kRows || colLast >= kColumns)
        return false;
    for (int64_t y = rowFirst; y <= rowLast; ++y)
        for (int64_t x = colFirst; x <= colLast; ++x)
            if (m_cells[y][x] != -1)
                return false;
    return true;
}

void BtlPlacementGrid::occupy(const Footprint& footprint, int32_t col, int32_t row) {
    // Only the cells inside the grid are visited, so a footprint from the size table that reaches
    // far beyond it costs no more than the grid.
    const int64_t rowFirst = std::max<int64_t>(int64_t(row) + footprint.rowFrom - 2, 0);
    const int64_t rowLast = std::min<int64_t>(int64_t(row) + footprint.rowTo + 2, kRows - 1);
    const int64_t colFirst = std::max<int64_t>(int64_t(col) + footprint.colFrom - 2, 0);
    const int64_t colLast = std::min<int64_t>(int64_t(col) + footprint.colTo + 2, kColumns - 1);
    for (int64_t y = rowFirst; y <= rowLast; ++y)
        for (int64_t x = colFirst; x <= colLast; ++x) {
            const int64_t c = x - col;
            const int64_t r = y - row;
            const bool inside = c >= footprint.colFrom && c <= footprint.colTo && r >= footprint.rowFrom &&
                                r <= footprint.rowTo;
            m_cells[y][x] = inside ? 1 : 0;
        }
}

bool BtlPlacementGrid::pick(const Footprint& footprint, Vector3& out) {
    struct Slot {
        int32_t cost = kNoFit;
        int32_t col = 0;
        int32_t row = 0;
    };
    Slot slots[kCandidates];
    for (int32_t j = 0; j < kRows; ++j)
        for (int32_t k = 0; k < kColumns; ++k) {
            // The slots stay sorted: a cell no cheaper than the last slot would not be kept, so its
            // footprint need not be tested.
            const int32_t cost = std::abs(13 - k) + truncToInt32(1.2f * float(std::abs(20 - j)));
            if (cost >= slots[kCandidates - 1].cost || !fits(footprint, k, j))
                continue;
            // Before the first dearer slot, so the earlier of equal cells stays first.
            for (int32_t s = 0; s < kCandidates; ++s)
                if (slots[s].cost > cost) {
                    for (int32_t t = kCandidates - 1; t > s; --t)
                        slots[t] = slots[t - 1];
                    slots[s] = Slot{cost, k, j};
                    break;
                }
        }
    int32_t r = randRange(0, kCandidates - 1);
    if (r < 0 || r >= kCandidates || slots[r].cost == kNoFit)
        r = 0;
    if (slots[r].cost == kNoFit)
        return false;
    out = cellToPosition(slots[r].col, slots[r].row);
    occupy(footprint, slots[r].col, slots[r].row);
    return true;
}
