// The monster-placement grid.
#include "battle/data/BtlPlacementGrid.h"

#include <cstdlib>

#include "core/MonsterDataManager.h"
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
    col = truncToInt32(position.getX() / kCellSize) + 13;
    row = truncToInt32(position.getZ() / kCellSize) + 20;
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
    // Footprints come from the size table: a reversed range covers no cell, an oversized one
    // leaves the grid and does not fit.
    for (int32_t r = footprint.rowFrom; r <= footprint.rowTo; ++r)
        for (int32_t c = footprint.colFrom; c <= footprint.colTo; ++c)
            if (!isInside(col + c, row + r) || m_cells[row + r][col + c] != -1)
                return false;
    return true;
}

void BtlPlacementGrid::occupy(const Footprint& footprint, int32_t col, int32_t row) {
    for (int32_t r = footprint.rowFrom - 2; r <= footprint.rowTo + 2; ++r)
        for (int32_t c = footprint.colFrom - 2; c <= footprint.colTo + 2; ++c) {
            if (!isInside(col + c, row + r))
                continue;
            const bool inside = c >= footprint.colFrom && c <= footprint.colTo && r >= footprint.rowFrom &&
                                r <= footprint.rowTo;
            m_cells[row + r][col + c] = inside ? 1 : 0;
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
            const int32_t cost =
                fits(footprint, k, j) ? std::abs(13 - k) + truncToInt32(1.2f * float(std::abs(20 - j))) : kNoFit;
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
