// The field's ground sample grid: a regular grid of cells laid over the map's navigation data from
// the field origin in +x and +z, each holding the ground point under its centre and whether its
// region is open. The cells are sampled once per map load, so that following a point from frame to
// frame (the camera's look-at point) asks the navigation data nothing.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

namespace vxgl {
class PathMap;
}

struct FMGroundCell {
    // x and z of the cell's centre, y the ground height there (-1 over a hole).
    float position[3] = {0.0f, 0.0f, 0.0f};
    uint8_t isOpen = 0;
};

// A cell by column and row; a negative part means no cell.
struct FMGroundCellIndex {
    int32_t column = 0;
    int32_t row = 0;
    int32_t reserved = 0;
    bool isCell() const { return column >= 0 && row >= 0; }
    bool operator==(const FMGroundCellIndex& other) const { return column == other.column && row == other.row; }
};

class FMGroundGrid {
public:
    // What the field world sets up on every map load: 100 x 100 cells of 2.5 m.
    static constexpr int32_t kWorldColumns = 100;
    static constexpr int32_t kWorldRows = 100;
    static constexpr float kWorldCellSize = 250.0f;
    // The search depth of the camera's per-frame look-up; only a search of this depth falls back
    // to the full scan.
    static constexpr int32_t kLocateDepth = 4;
    static constexpr FMGroundCellIndex kNoCell{-1, -1, 0};

    FMGroundGrid() = default;
    ~FMGroundGrid();
    FMGroundGrid(const FMGroundGrid&) = delete;
    FMGroundGrid& operator=(const FMGroundGrid&) = delete;

    // Negative counts are taken as 0.
    void setup(int32_t columns, int32_t rows, float cellSize);
    // Samples every cell over the navigation map (null: no data, every cell open over a hole).
    // False, with nothing changed, when a count is 0 or the cell size is negative; cells of an
    // earlier build are released first.
    bool build(vxgl::PathMap* navigation);
    void release();
    bool isBuilt() const { return m_columns != nullptr; }

    // The cell of an index; null outside the grid or before a build.
    const FMGroundCell* getCell(const FMGroundCellIndex& index) const;
    // Full scan: the first column, then the first row, whose cell holds x (z); a coordinate no
    // cell holds leaves its part 0.
    FMGroundCellIndex findCell(float x, float z) const;
    // Local search from start through its neighbours up to depth steps; a search of depth
    // kLocateDepth that finds nothing answers the full scan. An upper z edge counts as inside.
    FMGroundCellIndex locateCell(float x, float z, const FMGroundCellIndex& start, int32_t depth) const;

    const FMGroundCellIndex& getCurrentCell() const { return m_currentCell; }
    void setCurrentCell(const FMGroundCellIndex& index) { m_currentCell = index; }

    uint32_t getColumnCount() const { return m_columnCount; }
    uint32_t getRowCount() const { return m_rowCount; }
    float getCellSize() const { return m_cellSize; }

private:
    bool inGrid(const FMGroundCellIndex& index) const;

    FMGroundCell** m_columns = nullptr;
    uint32_t m_columnCount = 0;
    uint32_t m_rowCount = 0;
    int32_t m_reserved = 0;
    FMGroundCellIndex m_currentCell;
    float m_cellSize = 0.0f;
};
