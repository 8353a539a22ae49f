// The monster-placement grid of a battle stage: 27 columns by 21 rows of cells, free (-1) or
// blocked by a monster's footprint (1) or the two-cell margin around it (0). A monster goes to
// one of the 20 cheapest free cells nearest the front centre, drawn at random.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

class BtlPlacementGrid {
public:
    static constexpr int32_t kColumns = 27;
    static constexpr int32_t kRows = 21;
    static constexpr float kCellSize = 33.333332f;
    static constexpr int32_t kCandidates = 20;
    static constexpr int32_t kNoFit = 10000;

    // The cells a monster size covers, relative to its anchor cell.
    struct Footprint {
        int32_t colFrom = 0;
        int32_t colTo = 0;
        int32_t rowFrom = 0;
        int32_t rowTo = 0;
    };
    // The footprint of an enemy's size (0 .. 4); a single cell when the size table lacks it.
    static Footprint footprintOfEnemy(int32_t enemyIndex);

    static Vector3 cellToPosition(int32_t col, int32_t row);
    static void positionToCell(const Vector3& position, int32_t& col, int32_t& row);

    BtlPlacementGrid() { clear(); }
    void clear();
    int32_t getCell(int32_t col, int32_t row) const;
    bool fits(const Footprint& footprint, int32_t col, int32_t row) const;
    // Blocks the footprint and its margin (cells outside the grid are skipped).
    void occupy(const Footprint& footprint, int32_t col, int32_t row);
    // A random one of the 20 cheapest cells that fit (the first when the draw finds an empty
    // slot); false, with out unchanged, when none fits.
    bool pick(const Footprint& footprint, Vector3& out);

private:
    static bool isInside(int32_t col, int32_t row) { return col >= 0 && col < kColumns && row >= 0 && row < kRows; }

    int32_t m_cells[kRows][kColumns];
};
