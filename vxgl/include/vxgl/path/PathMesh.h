// The navigation mesh over a bound path data image: the views into the image, one grid descriptor
// per floor made at bind, and the geometric questions of the path engine: which cell holds a
// position and its height there, where a segment can go through the mesh, the nearest mesh point
// along a ray, which cells a shape may touch, and visitors that hand the geometry to drawing or
// export code. All positions are (x, y) on the ground plane; cells are convex with their inside to
// the left of each edge.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/path/PathData.h"
#include "vxgl/path/PathGeometry.h"

namespace vxgl {

// One floor's grid: bit b of a column (row) set stands for cell firstCell + b overlapping the strip.
struct S_PATH_GRID {
    int32_t columns;
    int32_t rows;
    float columnWidth;
    float rowHeight;
    const uint32_t* columnWords; // columns sets of wordsPerSet words
    const uint32_t* rowWords;
    int32_t wordsPerSet;
    int32_t firstCell;
    int32_t cellCount;
    int32_t firstVertex;
    int32_t vertexCount;
    int32_t firstCorridor;
    int32_t corridorCount;
    int32_t firstLink;
    int32_t linkCount;
};

// A candidate set with room for 4,096 bits inline; larger sets take their words from an allocator.
class CLocalBitSet {
public:
    static constexpr int32_t kInlineWords = 128;

    CLocalBitSet(IMemoryAllocator* allocator, int32_t bits);
    ~CLocalBitSet();
    CLocalBitSet(const CLocalBitSet&) = delete;
    CLocalBitSet& operator=(const CLocalBitSet&) = delete;

    bool valid() const { return m_words != nullptr; }
    int32_t words() const { return m_wordCount; }
    uint32_t* data() { return m_words; }
    void clearAll();
    void copyFrom(const uint32_t* words);
    void andWith(const uint32_t* words);
    void orWith(const uint32_t* words);
    bool test(int32_t bit) const { return (m_words[bit >> 5] >> (bit & 31)) & 1u; }
    void reset(int32_t bit) { m_words[bit >> 5] &= ~(1u << (bit & 31)); }
    // The next set bit after `after` (-1 to start), or -1.
    int32_t next(int32_t after) const;

private:
    IMemoryAllocator* m_allocator;
    uint32_t* m_words = nullptr;
    int32_t m_wordCount = 0;
    uint32_t m_inline[kInlineWords];
};

struct S_POINT4 {
    float x, y, z, w;
};

using PathCellCornersCallback = void (*)(int32_t corners, const S_PATH_VERTEX* const* vertices, void* user);
using PathCellIndicesCallback = void (*)(int32_t corners, const int32_t* indices, void* user);
using PathEdgeFlagCallback = void (*)(const S_PATH_VERTEX* a, const S_PATH_VERTEX* b, int32_t portal,
                                      void* user);
using PathEdgeCallback = void (*)(const S_PATH_VERTEX* a, const S_PATH_VERTEX* b, void* user);
using PathVertexCallback = void (*)(const S_PATH_VERTEX* v, void* user);

class CPathMesh {
public:
    static constexpr int32_t kMaxWalkSteps = 5000;
    static constexpr int32_t kMaxSearchSteps = 1000;

    // Checks the image whole (sizes, array extents, every index and range, grids, attributes)
    // before any pointer is kept; false on a bad image or when the descriptors cannot be allocated.
    bool bind(const void* data, uint64_t size, IMemoryAllocator* allocator);
    void unbind();
    bool isBound() const { return m_header != nullptr; }

    // ---- records ----
    const S_PATH_DATA_HEADER& header() const { return *m_header; }
    int32_t floorCount() const { return m_header->floors; }
    int32_t cellCount() const { return m_header->cells; }
    int32_t linkCount() const { return m_header->links; }
    int32_t corridorCount() const { return m_header->corridors; }
    int32_t vertexCount() const { return m_header->vertices; }
    bool isCell(int32_t cell) const { return cell >= 0 && cell < m_header->cells; }
    bool isLink(int32_t link) const { return link >= 0 && link < m_header->links; }
    bool isFloor(int32_t floor) const { return floor >= 0 && floor < m_header->floors; }
    const S_PATH_FLOOR& floorRecord(int32_t floor) const { return m_floors[floor]; }
    const S_PATH_GRID& grid(int32_t floor) const { return m_grids[floor]; }
    const S_PATH_CELL& cell(int32_t c) const { return m_cells[c]; }
    const S_PATH_CORRIDOR& corridor(int32_t k) const { return m_corridors[k]; }
    const S_PATH_LINK& link(int32_t l) const { return m_links[l]; }
    const S_PATH_LINK_REF& linkRef(int32_t r) const { return m_linkRefs[r]; }
    const S_PATH_LINK_DISTANCE& linkDistance(int32_t d) const { return m_linkDistances[d]; }
    S_POINT2 portalPoint(int32_t corridor, int32_t index) const;
    const S_PATH_VERTEX& vertex(int32_t v) const { return m_vertices[v]; }
    const int32_t* cellIndices(int32_t c) const { return m_indices + m_cells[c].firstIndex; }
    S_POINT2 corner(int32_t c, int32_t i) const;
    int32_t neighbour(int32_t c, int32_t edge) const {
        return m_neighbours[m_cells[c].firstNeighbour + edge].cell;
    }
    int32_t cellCorridor(int32_t c) const { return isCell(c) ? m_cells[c].corridor : -1; }
    float clearance(int32_t c) const { return m_cells[c].clearance; }
    // The corridor's attribute, -1 for none (also for corridor -1).
    int32_t corridorAttribute(int32_t k) const;
    int32_t cellAttribute(int32_t c) const { return corridorAttribute(cellCorridor(c)); }
    // Null for -1 or an index beyond the records.
    const uint32_t* attributeRecord(int32_t attribute) const;
    int32_t floorOfLink(int32_t l) const;
    int32_t floorOfCorridor(int32_t k) const;
    // Sum of 3 * (corners - 2) over a floor's cells, or over every cell for a negative floor.
    int32_t triangleIndexCount(int32_t floor) const;

    // ---- queries ----
    bool isInsideCell(int32_t c, S_POINT2 p) const;
    bool isInsideCell(int32_t c, S_POINT2 p, S_POINT2 q) const {
        return isInsideCell(c, p) && isInsideCell(c, q);
    }
    int32_t findCell(S_POINT2 p, int32_t floor) const;
    int32_t heightAt(S_POINT2 p, int32_t floor, float* height) const;
    // FLT_MAX for cell -1.
    float heightOnCell(int32_t c, S_POINT2 p) const;
    int32_t findCellToward(S_POINT2 p, S_POINT2 q, int32_t floor) const;
    int32_t checkCellToward(int32_t c, S_POINT2 p, S_POINT2 q) const;
    int32_t portalNeighbourAt(int32_t c, S_POINT2 p) const;
    bool nearestEdge(int32_t c, S_POINT2 p, bool portalOnly, int32_t& edge) const;
    // The same measure with the three points taken relative to their centroid, in double
    // precision: a point far from the origin keeps the digits that tell the edges apart.
    bool nearestEdgeCentred(int32_t c, S_POINT2 p, bool portalOnly, int32_t& edge) const;
    bool portalEdge(int32_t c, int32_t neighbourCell, int32_t& edge) const;
    int32_t lineCrossings(S_POINT2 p, S_POINT2 q, int32_t c, S_POINT2& first, S_POINT2& last) const;
    int32_t edgeCrossings(S_POINT2 out[2], S_POINT2 p, S_POINT2 q, int32_t c) const;
    int32_t segmentCellRelation(S_POINT2 p, S_POINT2 q, int32_t c) const;
    bool nextCellAlong(int32_t* previous, S_POINT2 p, S_POINT2 q, int32_t c, int32_t& next) const;
    bool crossesPortal(S_POINT2 p, S_POINT2 q, int32_t c, int32_t neighbourCell, float radius) const;
    bool clipToPortals(S_POINT2& p, S_POINT2& q, int32_t c) const;
    bool walkSegment(S_POINT2 p, S_POINT2 q, int32_t floor, float radius, int32_t* endCell) const;
    bool walkSegmentCached(S_POINT2 p, S_POINT2 q, int32_t floor, float radius, int32_t* startCell,
                           int32_t* endCell, int32_t* stopCell) const;
    bool isSegmentConnected(S_POINT2 p, S_POINT2 q, int32_t floor) const;
    int32_t nearestReachablePoint(S_POINT2& out, S_POINT2 p, S_POINT2 q, int32_t floor, bool snap) const;
    int32_t ringSearch(S_POINT2& out, S_POINT2 centre, int32_t floor, float angle, bool snap) const;
    void segmentCandidates(CLocalBitSet& set, S_POINT2 p, S_POINT2 q, int32_t floor) const;
    // False (set left empty) when the box reaches a strip outside the grid.
    bool boxCandidates(CLocalBitSet& set, S_POINT2 low, S_POINT2 high, int32_t floor) const;
    bool circleCandidates(CLocalBitSet& set, S_POINT2 centre, float radius, int32_t floor) const;
    bool polygonCandidates(CLocalBitSet& set, const S_POINT2* corners, int32_t count, const S_TRANSFORM2& t,
                           int32_t floor) const;
    int32_t attributeAt(S_POINT2 p, int32_t floor) const;
    IMemoryAllocator* allocator() const { return m_allocator; }

    // ---- visitors (a negative floor visits every floor; a null callback does nothing) ----
    void visitCells(int32_t floor, PathCellCornersCallback callback, void* user) const;
    void visitCellIndices(int32_t floor, PathCellIndicesCallback callback, void* user) const;
    void visitEdgesWithPortalFlag(int32_t floor, PathEdgeFlagCallback callback, void* user) const;
    void visitEdges(int32_t floor, PathEdgeCallback callback, void* user) const;
    void visitCell(int32_t c, PathCellCornersCallback callback, void* user) const;
    void visitCellIndexRun(int32_t c, PathCellIndicesCallback callback, void* user) const;
    // Each corner of one cell, in order.
    void visitCellCorners(int32_t c, PathVertexCallback callback, void* user) const;
    // Every cell of a corridor, as visitCell.
    void visitCorridorCells(int32_t k, PathCellCornersCallback callback, void* user) const;
    // A corridor's outline: the wall edges of its cells, then for each of its links the edge of
    // the link's corridor-side cell that borders the far-side cell.
    void visitCorridorOutline(int32_t k, PathEdgeCallback callback, void* user) const;
    // Per-vertex positions (x, mean corner height, y, 1) of a floor (or all); answers the count
    // written, at most capacity. A vertex no cell uses gets height 0.
    int32_t exportVertices(int32_t floor, S_POINT4* out, int32_t capacity) const;
    // Fan triangles of every cell, floor-relative vertex numbers for a floor; answers the count written.
    int32_t exportIndices(int32_t floor, int32_t* out, int32_t capacity) const;

private:
    bool validate(const uint8_t* data, uint64_t size) const;
    bool buildGrids();
    void cellRange(int32_t floor, int32_t& first, int32_t& end) const;
    // The first cell of the floor's grid lists around p that `accept` takes, or -1.
    template <typename Accept>
    int32_t firstGridCell(S_POINT2 p, int32_t floor, Accept accept) const;

    const S_PATH_DATA_HEADER* m_header = nullptr;
    const S_PATH_FLOOR* m_floors = nullptr;
    const S_PATH_VERTEX* m_vertices = nullptr;
    const int32_t* m_indices = nullptr;
    const S_PATH_NEIGHBOUR* m_neighbours = nullptr;
    const S_PATH_CELL* m_cells = nullptr;
    const S_PATH_CORRIDOR* m_corridors = nullptr;
    const S_PATH_VERTEX* m_portals = nullptr;
    const S_PATH_LINK* m_links = nullptr;
    const S_PATH_LINK_REF* m_linkRefs = nullptr;
    const S_PATH_LINK_DISTANCE* m_linkDistances = nullptr;
    const uint32_t* m_gridArea = nullptr;
    const uint32_t* m_attributes = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    S_PATH_GRID* m_grids = nullptr;
};

} // namespace vxgl
