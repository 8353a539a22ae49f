// The ground sample grid: sampling the navigation data and finding cells.
#include "field/grid/FMGroundGrid.h"

#include "vxgl/spatial/PathMap.h"

namespace {

// The navigation layer the grid samples.
constexpr int32_t kGroundGridLayer = 0;

// Whether the region at x, z is open: no region, or a region record that lets one walk.
bool groundGridOpen(vxgl::PathMap& navigation, float x, float z) {
    // A point with no polygon gives region -1, and a region number at or past areaCount() is
    // turned away before area() is asked. Both leave the record null, which counts as open, so
    // ground without area data never blocks.
    const int32_t polygon = navigation.polygonAt(x, z, kGroundGridLayer);
    const int32_t region = polygon >= 0 ? navigation.areaIndex(kGroundGridLayer, polygon) : -1;
    const vxgl::S_PATH_AREA* record =
        region >= 0 && region < navigation.areaCount() ? navigation.area(region) : nullptr;
    return record == nullptr || record->walkable > 0;
}

// The ground height at x, z; -1 where the data has no ground.
float groundGridHeight(vxgl::PathMap& navigation, float x, float z) {
    float height = -1.0f;
    return navigation.heightAt(x, z, kGroundGridLayer, &height) >= 0 ? height : -1.0f;
}

} // namespace

FMGroundGrid::~FMGroundGrid() { release(); }

// Only sets the dimensions; cells exist after build(). Cells already built stay when both counts
// are unchanged.
void FMGroundGrid::setup(int32_t columns, int32_t rows, float cellSize) {
    // Negative counts become 0 before the cast, since -1 cast straight to uint32_t would be
    // 4294967295 columns. With a count of 0, build() refuses to run.
    const uint32_t columnCount = columns > 0 ? uint32_t(columns) : 0;
    const uint32_t rowCount = rows > 0 ? uint32_t(rows) : 0;
    // Cells built for other counts go first: released or looked up by the new counts they would
    // be freed short or past their end, and read out of bounds.
    if (columnCount != m_columnCount || rowCount != m_rowCount)
        release();
    m_columnCount = columnCount;
    m_rowCount = rowCount;
    m_cellSize = cellSize;
}

// Returns false before touching anything when the dimensions are unusable, so cells from an
// earlier build survive a refused call. With null navigation the grid is still built, every cell
// open and at height -1.
bool FMGroundGrid::build(vxgl::PathMap* navigation) {
    if (m_columnCount == 0 || m_rowCount == 0 || m_cellSize < 0.0f)
        return false;
    // Frees the previous cells first, because the next allocation overwrites the only pointer to
    // them.
    release();
    const float half = m_cellSize * 0.5f;
    m_columns = new FMGroundCell*[m_columnCount];
    for (uint32_t i = 0; i < m_columnCount; ++i)
        m_columns[i] = new FMGroundCell[m_rowCount];
    for (uint32_t i = 0; i < m_columnCount; ++i) {
        for (uint32_t j = 0; j < m_rowCount; ++j) {
            // Positions are cell centres: with a cell size of 2, column 3 gets x = 3 * 2 + 1 = 7
            // and covers 6 up to 8.
            const float x = float(i) * m_cellSize + half;
            const float z = float(j) * m_cellSize + half;
            FMGroundCell& cell = m_columns[i][j];
            cell.position[0] = x;
            cell.position[2] = z;
            if (navigation == nullptr) {
                cell.position[1] = -1.0f;
                cell.isOpen = 1;
                continue;
            }
            cell.isOpen = groundGridOpen(*navigation, x, z) ? 1 : 0;
            cell.position[1] = groundGridHeight(*navigation, x, z);
        }
    }
    return true;
}

// Needs m_columnCount to be the count the arrays were allocated with. The counts are kept, so
// build() can follow directly, and the null pointer marks the grid as unbuilt for the lookups.
void FMGroundGrid::release() {
    if (m_columns == nullptr)
        return;
    for (uint32_t i = 0; i < m_columnCount; ++i)
        delete[] m_columns[i];
    delete[] m_columns;
    m_columns = nullptr;
}

bool FMGroundGrid::inGrid(const FMGroundCellIndex& index) const {
    return m_columns != nullptr && index.isCell() && uint32_t(index.column) < m_columnCount &&
           uint32_t(index.row) < m_rowCount;
}

// The pointer refers into the grid's own arrays and dangles after release(), a new build() or a
// setup() with other counts.
const FMGroundCell* FMGroundGrid::getCell(const FMGroundCellIndex& index) const {
    return inGrid(index) ? &m_columns[index.column][index.row] : nullptr;
}

FMGroundCellIndex FMGroundGrid::findCell(float x, float z) const {
    FMGroundCellIndex result;
    if (m_columns == nullptr)
        return result;
    const float half = m_cellSize * 0.5f;
    for (uint32_t i = 0; i < m_columnCount; ++i) {
        // All rows of a column share the same x, so row 0 is enough to test the column.
        const float cx = m_columns[i][0].position[0];
        // The upper edge belongs to the next cell, so a point on a border matches one column: with
        // size 2, x = 8 fails column 3 (6 to 8) and matches column 4 (8 to 10).
        if (cx - half <= x && x < cx + half) {
            result.column = int32_t(i);
            break;
        }
    }
    for (uint32_t j = 0; j < m_rowCount; ++j) {
        const float cz = m_columns[result.column][j].position[2];
        if (cz - half <= z && z < cz + half) {
            result.row = int32_t(j);
            break;
        }
    }
    return result;
}

// Searches outwards from start, which is cheap when the point is still near the last known cell.
// Each call tests its own cell, then tries the four side neighbours with one less depth: depth 1
// covers start and its neighbours, whose own calls at depth -1 end at once. Visited cells are not
// remembered, so a larger depth multiplies the calls.
FMGroundCellIndex FMGroundGrid::locateCell(float x, float z, const FMGroundCellIndex& start, int32_t depth) const {
    if (depth < 0 || !inGrid(start))
        return kNoCell;
    const FMGroundCell& cell = m_columns[start.column][start.row];
    const float half = m_cellSize * 0.5f;
    const float cx = cell.position[0];
    const float cz = cell.position[2];
    if (cx - half <= x && x < cx + half && cz - half <= z && z <= cz + half)
        return start;
    const FMGroundCellIndex neighbours[] = {{start.column - 1, start.row, 0},
                                            {start.column + 1, start.row, 0},
                                            {start.column, start.row - 1, 0},
                                            {start.column, start.row + 1, 0}};
    for (const FMGroundCellIndex& next : neighbours) {
        const FMGroundCellIndex found = locateCell(x, z, next, depth - 1);
        if (found.isCell())
            return found;
    }
    // Only a call made with the full kLocateDepth falls back to scanning the grid. The nested
    // calls have a smaller depth and just report no cell, so the scan runs once at most.
    return depth == kLocateDepth ? findCell(x, z) : kNoCell;
}
