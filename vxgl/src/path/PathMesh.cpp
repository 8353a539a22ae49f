// Binding of a path data image and the navigation mesh queries.
#include "vxgl/path/PathMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "vxgl/memory/AllocCategory.h"

namespace vxgl {

using namespace pathgeom;

namespace {

constexpr int16_t kPathAllocCategory = 23;
constexpr int32_t kMaxGridStrips = 1 << 16;
// Keeps cell numbers within the int16 range.
constexpr int32_t kMaxCells = 0x7FFF;
// Node indices of a search are int16 and hold links + 2.
constexpr int32_t kMaxLinks = 0x7FFF - 2;

S_POINT2 toPoint(const S_PATH_VERTEX& v) {
    return {v.x, v.y};
}

bool finite(float v) {
    return std::isfinite(v);
}

// Truncation toward zero of v / size, or a value outside [0, limit) when it does not fit.
int32_t stripOf(float v, float size, int32_t limit) {
    // Values just below zero still truncate to strip 0: with size 10, -3 gives 0 and -12 gives -1.
    const float s = v / size;
    // Tested before the cast, because converting a float that does not fit an int is undefined.
    // The negated form also catches NaN and sends it to -1.
    if (!(s > -1.0f) || s >= float(limit))
        return s >= float(limit) ? limit : -1;
    return int32_t(s);
}

// Pulls a coordinate outside the grid to the border strip, for segments that may stick out of it.
int32_t clampedStrip(float v, float size, int32_t limit) {
    return std::clamp(stripOf(v, size, limit), 0, limit - 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CLocalBitSet

CLocalBitSet::CLocalBitSet(IMemoryAllocator* allocator, int32_t bits) : m_allocator(allocator) {
    // Rounds up to whole words, so 33 bits take 2. Small sets use the array inside the object and
    // need no allocation, which keeps the frequent lookups cheap.
    m_wordCount = std::max((bits + 31) / 32, 0);
    if (m_wordCount <= kInlineWords) {
        m_words = m_inline;
    } else if (allocator != nullptr) {
        m_words = static_cast<uint32_t*>(
            allocator->allocate(uint64_t(m_wordCount) * 4, {kPathAllocCategory, 0, nullptr}));
    }
    // Clears the words, as allocated memory comes with arbitrary content. If there is no memory
    // the word count drops to 0, so the loops over words do nothing and next gives -1.
    if (m_words != nullptr)
        clearAll();
    else
        m_wordCount = 0;
}

CLocalBitSet::~CLocalBitSet() {
    if (m_words != nullptr && m_words != m_inline)
        m_allocator->free(m_words);
}

void CLocalBitSet::clearAll() {
    if (m_words != nullptr)
        std::memset(m_words, 0, size_t(m_wordCount) * 4);
}

// Reads as many words as this set has, so the source must be that long. A set made for a floor's
// cellCount matches the wordsPerSet of its grid strips.
void CLocalBitSet::copyFrom(const uint32_t* words) {
    std::memcpy(m_words, words, size_t(m_wordCount) * 4);
}

void CLocalBitSet::andWith(const uint32_t* words) {
    for (int32_t i = 0; i < m_wordCount; ++i)
        m_words[i] &= words[i];
}

void CLocalBitSet::orWith(const uint32_t* words) {
    for (int32_t i = 0; i < m_wordCount; ++i)
        m_words[i] |= words[i];
}

// Finds the first set bit past after; start with -1 and feed back the result. The last word may
// hold bits beyond the requested count, so callers compare the result with their own limit.
int32_t CLocalBitSet::next(int32_t after) const {
    int32_t bit = after + 1;
    while (bit < m_wordCount * 32) {
        // The shift drops the bits already passed. The zero test must come first, since
        // __builtin_ctz is undefined for 0.
        const uint32_t word = m_words[bit >> 5] >> (bit & 31);
        if (word != 0)
            return bit + __builtin_ctz(word);
        // Jumps to the start of the next word: from bit 4, (4 | 31) + 1 is 32.
        bit = (bit | 31) + 1;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Binding

bool CPathMesh::validate(const uint8_t* data, uint64_t size) const {
    // Checks the whole image once, so that the lookups can follow its indices without testing them
    // again. A field that a query starts to use as an index or divisor needs its check here.
    if (data == nullptr || size < sizeof(S_PATH_DATA_HEADER))
        return false;
    S_PATH_DATA_HEADER h;
    std::memcpy(&h, data, sizeof h);
    // The image may be shorter than the buffer but not longer; all later limits are taken from
    // this declared size.
    const uint64_t total = h.totalSize;
    if (total < sizeof h || total > size || !finite(h.extentX) || !finite(h.extentY))
        return false;
    // Negative counts must go before the casts to uint64_t below, which would turn -1 into a huge
    // number.
    if (h.floors < 1 || h.floors > 127 || h.vertices < 0 || h.vertexIndices < 0 || h.neighbours < 0 ||
        h.cells < 0 || h.cells > kMaxCells || h.corridors < 0 || h.corridors > 0x7FFF || h.portalPoints < 0 ||
        h.links < 0 || h.links > kMaxLinks || h.linkRefs < 0 || h.linkRefs > 0x7FFF || h.linkDistances < 0 ||
        h.attributeRecordSize < 0 || h.attributeRecords < 0)
        return false;
    // Array extents, in the file's order.
    uint64_t offset = sizeof h;
    // Adds up the array positions in 64 bits. The order of these calls is the layout of the image,
    // and bind repeats it: a change in one place needs the same change in the other.
    auto take = [&](uint64_t count, uint64_t recordSize) {
        const uint64_t at = offset;
        offset += count * recordSize;
        return at;
    };
    const uint64_t floorsAt = take(uint64_t(h.floors), sizeof(S_PATH_FLOOR));
    const uint64_t verticesAt = take(uint64_t(h.vertices), sizeof(S_PATH_VERTEX));
    const uint64_t indicesAt = take(uint64_t(h.vertexIndices), 4);
    const uint64_t neighboursAt = take(uint64_t(h.neighbours), sizeof(S_PATH_NEIGHBOUR));
    const uint64_t cellsAt = take(uint64_t(h.cells), sizeof(S_PATH_CELL));
    const uint64_t corridorsAt = take(uint64_t(h.corridors), sizeof(S_PATH_CORRIDOR));
    const uint64_t portalsAt = take(uint64_t(h.portalPoints), sizeof(S_PATH_VERTEX));
    const uint64_t linksAt = take(uint64_t(h.links), sizeof(S_PATH_LINK));
    const uint64_t refsAt = take(uint64_t(h.linkRefs), sizeof(S_PATH_LINK_REF));
    const uint64_t distancesAt = take(uint64_t(h.linkDistances), sizeof(S_PATH_LINK_DISTANCE));
    const uint64_t gridAt = offset;
    // One test covers all the arrays: with no negative counts the offsets only grow, so if the
    // last end fits, the earlier ones do too.
    if (offset > total)
        return false;
    (void)portalsAt;

    // Floors: their counts add up to the header's, their grid blocks fill the grid area in order.
    const auto* floors = reinterpret_cast<const S_PATH_FLOOR*>(data + floorsAt);
    int64_t sums[5] = {};
    uint64_t gridOffset = gridAt;
    for (int32_t f = 0; f < h.floors; ++f) {
        const S_PATH_FLOOR& fl = floors[f];
        if (fl.vertices < 0 || fl.vertexIndices < 0 || fl.cells < 0 || fl.corridors < 0 || fl.links < 0 ||
            fl.gridWords < 0)
            return false;
        sums[0] += fl.vertices;
        sums[1] += fl.vertexIndices;
        sums[2] += fl.cells;
        sums[3] += fl.corridors;
        sums[4] += fl.links;
        // gridWords counts 32-bit words. The block must at least hold its header, which is read
        // next.
        const uint64_t blockBytes = uint64_t(fl.gridWords) * 4;
        if (gridOffset + blockBytes > total || blockBytes < sizeof(S_PATH_GRID_BLOCK))
            return false;
        S_PATH_GRID_BLOCK block;
        std::memcpy(&block, data + gridOffset, sizeof block);
        // Written as !(x > 0) so that NaN fails as well. Both sizes are later divisors in stripOf.
        if (block.columns < 1 || block.rows < 1 || block.columns > kMaxGridStrips ||
            block.rows > kMaxGridStrips || !(block.columnWidth > 0.0f) || !(block.rowHeight > 0.0f) ||
            !finite(block.columnWidth) || !finite(block.rowHeight))
            return false;
        // One bit per cell and one set per strip: 40 cells need 2 words for each column and row. A
        // block may be larger than this need but not smaller.
        const uint64_t w = (uint64_t(fl.cells) + 31) / 32;
        const uint64_t n = uint64_t(block.columns) + uint64_t(block.rows);
        const uint64_t need = h.version == kPathDataRelocatableGrids ? (n * 4 + (n + 2) * w + 20) * 4
                                                                     : n * w * 4 + kPathGridWordsOffsetPlain;
        if (need > blockBytes)
            return false;
        // The next block starts after the declared size, not after the needed one; buildGrids
        // steps the same way.
        gridOffset += blockBytes;
    }
    // Equal sums are what let buildGrids derive each floor's first cell, vertex, corridor and link
    // by adding up counts.
    if (sums[0] != h.vertices || sums[1] != h.vertexIndices || sums[2] != h.cells || sums[3] != h.corridors ||
        sums[4] != h.links)
        return false;
    if (h.attributeRecordSize != 0 && h.attributeRecords > 0) {
        // The attribute offset is in words from the start of the grid area, and the records may
        // not begin before the last grid block ends.
        const uint64_t at = gridAt + uint64_t(h.attributeOffset) * 4;
        if (at < gridOffset ||
            at + uint64_t(h.attributeRecordSize) * uint64_t(h.attributeRecords) * 4 > total)
            return false;
    }

    // Every index and range inside the records.
    const auto* indices = reinterpret_cast<const int32_t*>(data + indicesAt);
    for (int32_t i = 0; i < h.vertexIndices; ++i)
        if (indices[i] < 0 || indices[i] >= h.vertices)
            return false;
    const auto* vertices = reinterpret_cast<const S_PATH_VERTEX*>(data + verticesAt);
    for (int32_t i = 0; i < h.vertices; ++i)
        if (!finite(vertices[i].x) || !finite(vertices[i].y))
            return false;
    const auto* neighbours = reinterpret_cast<const S_PATH_NEIGHBOUR*>(data + neighboursAt);
    // A neighbour of -1 marks an edge with no cell behind it, a wall.
    for (int32_t i = 0; i < h.neighbours; ++i)
        if (neighbours[i].cell < -1 || neighbours[i].cell >= h.cells)
            return false;
    const auto* cells = reinterpret_cast<const S_PATH_CELL*>(data + cellsAt);
    for (int32_t c = 0; c < h.cells; ++c) {
        const S_PATH_CELL& cell = cells[c];
        // Three corners are the least a polygon needs, and ny may not be 0 because heightOnCell
        // divides by it. The sums are made in 64 bits so that a large first index cannot wrap past
        // the limit.
        if (cell.corners < 3 || cell.firstIndex < 0 ||
            int64_t(cell.firstIndex) + cell.corners > h.vertexIndices || cell.firstNeighbour < 0 ||
            int64_t(cell.firstNeighbour) + cell.corners > h.neighbours || cell.corridor < -1 ||
            cell.corridor >= h.corridors || !finite(cell.clearance) || !finite(cell.nx) || !finite(cell.nz) ||
            !finite(cell.h0) || !finite(cell.ny) || cell.ny == 0.0f)
            return false;
    }
    // Finds the floor of a cell (which = 0) or link by running counts; the strict comparison
    // passes over empty floors.
    auto floorOf = [&](int32_t index, int which) {
        int64_t sum = 0;
        for (int32_t f = 0; f < h.floors; ++f) {
            sum += which == 0 ? floors[f].cells : floors[f].links;
            if (index < sum)
                return f;
        }
        return -1;
    };
    const auto* corridors = reinterpret_cast<const S_PATH_CORRIDOR*>(data + corridorsAt);
    for (int32_t k = 0; k < h.corridors; ++k) {
        const S_PATH_CORRIDOR& co = corridors[k];
        // A corridor is a run of consecutive cells with one portal point fewer than cells, so 4
        // cells need 3 points. Its first and last cell must share a floor, which puts the cells
        // between them there too.
        if (co.firstCell < 0 || co.cellCount < 1 || int32_t(co.firstCell) + co.cellCount > h.cells ||
            co.firstPortal < 0 || int64_t(co.firstPortal) + co.cellCount - 1 > h.portalPoints ||
            co.firstLinkRef < 0 || co.linkRefCount < 0 ||
            int32_t(co.firstLinkRef) + co.linkRefCount > h.linkRefs || co.attribute < -1 ||
            floorOf(co.firstCell, 0) != floorOf(co.firstCell + co.cellCount - 1, 0))
            return false;
    }
    const auto* links = reinterpret_cast<const S_PATH_LINK*>(data + linksAt);
    for (int32_t l = 0; l < h.links; ++l) {
        const S_PATH_LINK& li = links[l];
        // A link's distances end where the next link's begin. With starts 0, 3, 3 and 5 distances
        // in total, the links own 3, 0 and 2; the starts may therefore not decrease.
        const int32_t end = l + 1 < h.links ? links[l + 1].firstDistance : h.linkDistances;
        // A link may lack its second cell only if it has a partner link.
        if (li.cell0 < 0 || li.cell0 >= h.cells || li.cell1 < -1 || li.cell1 >= h.cells || li.partner < -1 ||
            li.partner >= h.links || (li.cell1 == -1 && li.partner == -1) || li.firstDistance < 0 ||
            li.firstDistance > end || end > h.linkDistances || li.vertex0 < 0 || li.vertex0 >= h.vertices ||
            li.vertex1 < 0 || li.vertex1 >= h.vertices || !finite(li.x) || !finite(li.y))
            return false;
    }
    const auto* refs = reinterpret_cast<const S_PATH_LINK_REF*>(data + refsAt);
    for (int32_t r = 0; r < h.linkRefs; ++r)
        if (refs[r].link < 0 || refs[r].link >= h.links)
            return false;
    const auto* distances = reinterpret_cast<const S_PATH_LINK_DISTANCE*>(data + distancesAt);
    for (int32_t d = 0; d < h.linkDistances; ++d)
        if (distances[d].other < 0 || distances[d].other >= h.links || !finite(distances[d].distance))
            return false;
    return true;
}

// The mesh points into data and copies nothing from it, so the buffer must stay in place until
// unbind. The old binding is dropped first, and a failed bind leaves the mesh unbound.
bool CPathMesh::bind(const void* data, uint64_t size, IMemoryAllocator* allocator) {
    unbind();
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Alignment is tested before validate, which reads the arrays in place.
    if (allocator == nullptr || reinterpret_cast<uintptr_t>(data) % 4 != 0 || !validate(bytes, size))
        return false;
    m_header = reinterpret_cast<const S_PATH_DATA_HEADER*>(bytes);
    const S_PATH_DATA_HEADER& h = *m_header;
    const uint8_t* p = bytes + sizeof h;
    // Hands out the arrays one behind another, in the order measured by validate; no limit is
    // tested here because validate has done so.
    auto next = [&](uint64_t count, uint64_t recordSize) {
        const uint8_t* at = p;
        p += count * recordSize;
        return at;
    };
    m_floors = reinterpret_cast<const S_PATH_FLOOR*>(next(uint64_t(h.floors), sizeof(S_PATH_FLOOR)));
    m_vertices = reinterpret_cast<const S_PATH_VERTEX*>(next(uint64_t(h.vertices), sizeof(S_PATH_VERTEX)));
    m_indices = reinterpret_cast<const int32_t*>(next(uint64_t(h.vertexIndices), 4));
    m_neighbours =
        reinterpret_cast<const S_PATH_NEIGHBOUR*>(next(uint64_t(h.neighbours), sizeof(S_PATH_NEIGHBOUR)));
    m_cells = reinterpret_cast<const S_PATH_CELL*>(next(uint64_t(h.cells), sizeof(S_PATH_CELL)));
    m_corridors =
        reinterpret_cast<const S_PATH_CORRIDOR*>(next(uint64_t(h.corridors), sizeof(S_PATH_CORRIDOR)));
    m_portals = reinterpret_cast<const S_PATH_VERTEX*>(next(uint64_t(h.portalPoints), sizeof(S_PATH_VERTEX)));
    m_links = reinterpret_cast<const S_PATH_LINK*>(next(uint64_t(h.links), sizeof(S_PATH_LINK)));
    m_linkRefs =
        reinterpret_cast<const S_PATH_LINK_REF*>(next(uint64_t(h.linkRefs), sizeof(S_PATH_LINK_REF)));
    m_linkDistances = reinterpret_cast<const S_PATH_LINK_DISTANCE*>(
        next(uint64_t(h.linkDistances), sizeof(S_PATH_LINK_DISTANCE)));
    m_gridArea = reinterpret_cast<const uint32_t*>(p);
    // Null if the image has no attribute records; attributeRecord checks for this.
    m_attributes =
        h.attributeRecordSize != 0 && h.attributeRecords > 0 ? m_gridArea + h.attributeOffset : nullptr;
    m_allocator = allocator;
    // Comes last, as it needs the header, floor records, grid area and allocator set above.
    if (!buildGrids()) {
        unbind();
        return false;
    }
    return true;
}

// Turns the per-floor counts into first numbers and strip pointers, so queries need not add up
// counts again. The table belongs to the mesh and is freed by unbind.
bool CPathMesh::buildGrids() {
    const int32_t floors = m_header->floors;
    m_grids = static_cast<S_PATH_GRID*>(
        m_allocator->allocate(sizeof(S_PATH_GRID) * uint64_t(floors), {kPathAllocCategory, 0, nullptr}));
    if (m_grids == nullptr)
        return false;
    const uint32_t* block = m_gridArea;
    const uint32_t wordsOffset = m_header->version == kPathDataRelocatableGrids
                                     ? kPathGridWordsOffsetRelocatable
                                     : kPathGridWordsOffsetPlain;
    int32_t firstCell = 0, firstVertex = 0, firstCorridor = 0, firstLink = 0;
    for (int32_t f = 0; f < floors; ++f) {
        const S_PATH_FLOOR& fl = m_floors[f];
        S_PATH_GRID_BLOCK header;
        std::memcpy(&header, block, sizeof header);
        S_PATH_GRID& g = m_grids[f];
        g.columns = header.columns;
        g.rows = header.rows;
        g.columnWidth = header.columnWidth;
        g.rowHeight = header.rowHeight;
        g.wordsPerSet = (fl.cells + 31) / 32;
        // The column sets come first and the row sets follow directly. With 40 cells and 3 columns
        // a set has 2 words, column 2 starts at word 4 and the rows at word 6. Bit b of a set
        // stands for cell firstCell + b.
        g.columnWords = block + wordsOffset / 4;
        g.rowWords = g.columnWords + size_t(g.wordsPerSet) * size_t(g.columns);
        g.firstCell = firstCell;
        g.cellCount = fl.cells;
        g.firstVertex = firstVertex;
        g.vertexCount = fl.vertices;
        g.firstCorridor = firstCorridor;
        g.corridorCount = fl.corridors;
        g.firstLink = firstLink;
        g.linkCount = fl.links;
        // Advanced after the record is filled, so the floor gets the totals of the floors before
        // it.
        firstCell += fl.cells;
        firstVertex += fl.vertices;
        firstCorridor += fl.corridors;
        firstLink += fl.links;
        block += fl.gridWords;
    }
    return true;
}

void CPathMesh::unbind() {
    // The table must be freed before the reset, which wipes both its pointer and the allocator
    // needed to free it.
    if (m_grids != nullptr)
        m_allocator->free(m_grids);
    *this = CPathMesh();
}

// ---------------------------------------------------------------------------------------------
// Records

S_POINT2 CPathMesh::portalPoint(int32_t k, int32_t index) const {
    // index counts within the corridor, from 0 to cellCount - 2; neither argument is checked.
    return toPoint(m_portals[m_corridors[k].firstPortal + index]);
}

S_POINT2 CPathMesh::corner(int32_t c, int32_t i) const {
    // Goes through the index list, so cells can share vertices. The caller must pass a valid cell
    // and a corner below its count.
    return toPoint(m_vertices[m_indices[m_cells[c].firstIndex + i]]);
}

int32_t CPathMesh::corridorAttribute(int32_t k) const {
    return k >= 0 && k < m_header->corridors ? m_corridors[k].attribute : -1;
}

const uint32_t* CPathMesh::attributeRecord(int32_t attribute) const {
    if (m_attributes == nullptr || attribute < 0 || attribute >= m_header->attributeRecords)
        return nullptr;
    // Record sizes count 32-bit words: with size 4, record 3 starts at word 12.
    return m_attributes + size_t(attribute) * size_t(m_header->attributeRecordSize);
}

int32_t CPathMesh::floorOfLink(int32_t l) const {
    // Half-open ranges mean that a floor without links matches no number.
    for (int32_t f = 0; f < m_header->floors; ++f)
        if (l >= m_grids[f].firstLink && l < m_grids[f].firstLink + m_grids[f].linkCount)
            return f;
    return -1;
}

int32_t CPathMesh::floorOfCorridor(int32_t k) const {
    for (int32_t f = 0; f < m_header->floors; ++f)
        if (k >= m_grids[f].firstCorridor && k < m_grids[f].firstCorridor + m_grids[f].corridorCount)
            return f;
    return -1;
}

// A floor number out of range stands for the whole mesh; the visitors and exports below get their
// "all floors" meaning from here.
void CPathMesh::cellRange(int32_t floor, int32_t& first, int32_t& end) const {
    if (floor < 0 || floor >= m_header->floors) {
        first = 0;
        end = m_header->cells;
    } else {
        first = m_grids[floor].firstCell;
        end = first + m_grids[floor].cellCount;
    }
}

// A cell with n corners splits into n - 2 triangles, so 5 corners give 9 indices. This is the
// capacity that exportIndices needs for the same floor.
int32_t CPathMesh::triangleIndexCount(int32_t floor) const {
    int32_t first = 0, end = 0;
    cellRange(floor, first, end);
    int32_t count = 0;
    for (int32_t c = first; c < end; ++c)
        count += 3 * (m_cells[c].corners - 2);
    return count;
}

// ---------------------------------------------------------------------------------------------
// Cell lookups

bool CPathMesh::isInsideCell(int32_t c, S_POINT2 p) const {
    // Walks the edges starting with the closing one, from the last corner to the first. One
    // negative side is enough to reject, which relies on convex cells with a uniform corner order.
    // Points on an edge count as inside, so a point on a shared edge belongs to both cells.
    const int32_t n = m_cells[c].corners;
    S_POINT2 previous = corner(c, n - 1);
    for (int32_t i = 0; i < n; ++i) {
        const S_POINT2 current = corner(c, i);
        if (compareApprox(cross(sub(previous, p), sub(current, p)), 0.0f) < 0)
            return false;
        previous = current;
    }
    return true;
}

// Shared search of the point lookups: intersects the cell sets of p's column and row and returns
// the first cell that accept takes, in rising cell order. Gives -1 off the grid, on an unknown
// floor and when the set finds no memory.
template <typename Accept>
int32_t CPathMesh::firstGridCell(S_POINT2 p, int32_t floor, Accept accept) const {
    if (!isFloor(floor))
        return -1;
    const S_PATH_GRID& g = m_grids[floor];
    const int32_t column = stripOf(p.x, g.columnWidth, g.columns);
    const int32_t row = stripOf(p.y, g.rowHeight, g.rows);
    if (column < 0 || column >= g.columns || row < 0 || row >= g.rows)
        return -1;
    // The cells listed in both the point's column strip and its row strip.
    CLocalBitSet set(m_allocator, g.cellCount);
    if (!set.valid())
        return -1;
    set.copyFrom(g.columnWords + size_t(column) * size_t(g.wordsPerSet));
    set.andWith(g.rowWords + size_t(row) * size_t(g.wordsPerSet));
    // Tests b against cellCount because the last word of a strip may have spare bits.
    for (int32_t b = set.next(-1); b >= 0 && b < g.cellCount; b = set.next(b))
        if (accept(g.firstCell + b))
            return g.firstCell + b;
    return -1;
}

// On a shared edge the cell with the lowest number wins; findCellToward is the lookup that takes
// direction into account.
int32_t CPathMesh::findCell(S_POINT2 p, int32_t floor) const {
    return firstGridCell(p, floor, [&](int32_t c) { return isInsideCell(c, p); });
}

float CPathMesh::heightOnCell(int32_t c, S_POINT2 p) const {
    if (!isCell(c))
        return FLT_MAX;
    const S_PATH_CELL& cell = m_cells[c];
    const S_POINT2 first = corner(c, 0);
    return cell.h0 - ((p.y - first.y) * cell.nz + (p.x - first.x) * cell.nx) / cell.ny;
}

int32_t CPathMesh::heightAt(S_POINT2 p, int32_t floor, float* height) const {
    const int32_t c = findCell(p, floor);
    // Without a cell the height becomes FLT_MAX, so callers must look at the returned cell first.
    if (height != nullptr)
        *height = heightOnCell(c, p);
    return c;
}

// Confirms c as the cell in which a segment from p toward q starts, which settles the doubt when p
// lies on an edge shared by two cells.
int32_t CPathMesh::checkCellToward(int32_t c, S_POINT2 p, S_POINT2 q) const {
    if (!isCell(c) || !isInsideCell(c, p))
        return -1;
    // Off the portal edges no neighbour competes for p, so being inside is enough.
    if (portalNeighbourAt(c, p) == -1)
        return c;
    S_POINT2 points[2];
    const int32_t crossings = edgeCrossings(points, p, q, c);
    // p on the edge already counts as one crossing. The segment really runs through the cell if it
    // also meets another edge or ends inside it.
    if (crossings == 2 || (crossings == 1 && isInsideCell(c, q)))
        return c;
    return -1;
}

int32_t CPathMesh::findCellToward(S_POINT2 p, S_POINT2 q, int32_t floor) const {
    return firstGridCell(p, floor, [&](int32_t c) { return checkCellToward(c, p, q) >= 0; });
}

// Tests only against the endless line of each edge, so p must already be known to lie in the cell;
// then being on the line means being on the edge.
int32_t CPathMesh::portalNeighbourAt(int32_t c, S_POINT2 p) const {
    const int32_t n = m_cells[c].corners;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t across = neighbour(c, i);
        if (across >= 0 && orientation(p, corner(c, i), corner(c, (i + 1) % n)) == 0)
            return across;
    }
    return -1;
}

// Ranks edges by twice the area of the triangle they form with p, so edge length counts as well as
// distance: an edge 10 long at distance 1 measures 10 and loses to one 2 long at distance 3, which
// measures 6. Returns false and leaves edge alone if portalOnly finds no portal.
bool CPathMesh::nearestEdge(int32_t c, S_POINT2 p, bool portalOnly, int32_t& edge) const {
    const int32_t n = m_cells[c].corners;
    float best = FLT_MAX;
    bool found = false;
    for (int32_t i = 0; i < n; ++i) {
        if (portalOnly && neighbour(c, i) < 0)
            continue;
        const float measure = std::fabs(cross(sub(corner(c, i), p), sub(corner(c, (i + 1) % n), p)));
        if (!found || measure < best) {
            best = measure;
            edge = i;
            found = true;
        }
    }
    return found;
}

// Takes the same area as nearestEdge, but in double. The centre cancels out of the products: a.x -
// cx - px is a.x - p.x apart from rounding.
bool CPathMesh::nearestEdgeCentred(int32_t c, S_POINT2 p, bool portalOnly, int32_t& edge) const {
    const int32_t n = m_cells[c].corners;
    double best = 0.0;
    bool found = false;
    for (int32_t i = 0; i < n; ++i) {
        if (portalOnly && neighbour(c, i) < 0)
            continue;
        const S_POINT2 a = corner(c, i), b = corner(c, (i + 1) % n);
        const double cx = (double(p.x) + a.x + b.x) / 3.0, cy = (double(p.y) + a.y + b.y) / 3.0;
        const double px = p.x - cx, py = p.y - cy;
        const double ax = a.x - cx - px, ay = a.y - cy - py;
        const double bx = b.x - cx - px, by = b.y - cy - py;
        const double measure = std::fabs(ax * by - ay * bx);
        if (!found || measure < best) {
            best = measure;
            edge = i;
            found = true;
        }
    }
    return found;
}

// Where two edges lead to the same neighbour, the first in corner order is given.
bool CPathMesh::portalEdge(int32_t c, int32_t neighbourCell, int32_t& edge) const {
    const int32_t n = m_cells[c].corners;
    for (int32_t i = 0; i < n; ++i) {
        if (neighbour(c, i) == neighbourCell) {
            edge = i;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Segments against cells

int32_t CPathMesh::lineCrossings(S_POINT2 p, S_POINT2 q, int32_t c, S_POINT2& first, S_POINT2& last) const {
    // Counts the edges that the segment meets, touches included, so passing through a corner
    // counts both edges there. first and last follow the edge order, not the way from p to q, and
    // last stays unset if just one point was computed.
    const int32_t n = m_cells[c].corners;
    int32_t count = 0;
    bool haveFirst = false;
    S_POINT2 previous = corner(c, n - 1);
    for (int32_t i = 0; i < n; ++i) {
        const S_POINT2 current = corner(c, i);
        if (classifySegments({p, q}, {previous, current}) >= 0) {
            ++count;
            // An edge met along its own line gives no point; the first point computed is the
            // first output even when such an edge came before it.
            S_POINT2 x;
            // Extending both to lines is fine here, because classifySegments has shown that they
            // meet.
            if (lineCrossing(x, p, q, previous, current)) {
                (haveFirst ? last : first) = x;
                haveFirst = true;
            }
        }
        previous = current;
    }
    return count;
}

int32_t CPathMesh::edgeCrossings(S_POINT2 out[2], S_POINT2 p, S_POINT2 q, int32_t c) const {
    const int32_t n = m_cells[c].corners;
    int32_t count = 0;
    // Two points are enough for a convex cell, so the loop stops there. A corner hit may fill both
    // places with the same point, and an edge along the segment adds none.
    for (int32_t i = 0; i < n && count < 2; ++i) {
        S_POINT2 x;
        if (segmentIntersection({p, q}, {corner(c, i), corner(c, (i + 1) % n)}, x))
            out[count++] = x;
    }
    return count;
}

// Gives 1 if the segment crosses an edge or touches two of them, 0 for one touch and -1 for none.
// A segment wholly inside the cell also gives -1, so callers must test for that case separately.
int32_t CPathMesh::segmentCellRelation(S_POINT2 p, S_POINT2 q, int32_t c) const {
    const int32_t n = m_cells[c].corners;
    int32_t largest = -1;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = classifySegments({p, q}, {corner(c, i), corner(c, (i + 1) % n)});
        if (k == 1 || (k == 0 && largest == 0))
            return 1;
        largest = std::max(largest, k);
    }
    return largest;
}

// Takes the first portal edge in corner order that the segment meets, touches included. Skipping
// previous keeps a walk from turning straight back through the portal it came by.
bool CPathMesh::nextCellAlong(int32_t* previous, S_POINT2 p, S_POINT2 q, int32_t c, int32_t& next) const {
    const int32_t n = m_cells[c].corners;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t across = neighbour(c, i);
        if (across < 0 || (previous != nullptr && across == *previous))
            continue;
        if (classifySegments({p, q}, {corner(c, i), corner(c, (i + 1) % n)}) >= 0) {
            next = across;
            return true;
        }
    }
    return false;
}

bool CPathMesh::crossesPortal(S_POINT2 p, S_POINT2 q, int32_t c, int32_t neighbourCell, float radius) const {
    int32_t edge = 0;
    if (!portalEdge(c, neighbourCell, edge))
        return false;
    S_POINT2 a = corner(c, edge);
    S_POINT2 b = corner(c, (edge + 1) % m_cells[c].corners);
    // A passage narrower than the body's diameter is closed, wherever the segment goes.
    if (distance(a, b) < 2.0f * radius)
        return false;
    // Draws both ends in by the radius: a portal of length 10 with radius 2 leaves the stretch
    // from 2 to 8 for the segment to meet.
    moveToward(a, b, radius);
    moveToward(b, a, radius);
    return classifySegments({p, q}, {a, b}) >= 0;
}

// Cuts the segment back to the cell at its portals. Both ends are changed in place, so later edges
// see the shortened segment. The result tells whether a portal was met, even if neither end moved.
bool CPathMesh::clipToPortals(S_POINT2& p, S_POINT2& q, int32_t c) const {
    const int32_t n = m_cells[c].corners;
    bool crossed = false;
    for (int32_t i = 0; i < n; ++i) {
        if (neighbour(c, i) < 0)
            continue;
        const S_POINT2 a = corner(c, i);
        const S_POINT2 b = corner(c, (i + 1) % n);
        S_POINT2 x;
        if (!segmentIntersection({p, q}, {a, b}, x))
            continue;
        crossed = true;
        // A negative side is the outside of an edge, the same sign that isInsideCell rejects, so
        // the end found there moves to the crossing.
        if (orientation(p, a, b) < 0)
            p = x;
        else if (orientation(q, a, b) < 0)
            q = x;
    }
    return crossed;
}

// Follows the segment from cell to cell through portals until it reaches the cell of q. The cached
// cells are tested before use and replaced by a lookup when they no longer fit, so stale values or
// -1 do no harm.
bool CPathMesh::walkSegmentCached(S_POINT2 p, S_POINT2 q, int32_t floor, float radius, int32_t* startCell,
                                  int32_t* endCell, int32_t* stopCell) const {
    int32_t s = startCell != nullptr ? checkCellToward(*startCell, p, q) : -1;
    if (s < 0)
        s = findCellToward(p, q, floor);
    // Without a start cell the end is not looked up, and endCell keeps its old value.
    if (s < 0) {
        if (startCell != nullptr)
            *startCell = -1;
        if (stopCell != nullptr)
            *stopCell = -1;
        return false;
    }
    // Looked up facing back toward p: if q lies on a portal edge, this picks the cell that the
    // segment arrives in, not the one beyond.
    int32_t e = endCell != nullptr ? checkCellToward(*endCell, q, p) : -1;
    if (e < 0)
        e = findCellToward(q, p, floor);
    // Both caches are stored before the test on e, so a failed end lookup still leaves a usable
    // start cell.
    if (startCell != nullptr)
        *startCell = s;
    if (endCell != nullptr)
        *endCell = e;
    if (e < 0) {
        if (stopCell != nullptr)
            *stopCell = -1;
        return false;
    }
    int32_t current = s;
    // Starting with s itself rules out no neighbour on the first step.
    int32_t previous = s;
    int32_t steps = 0;
    while (current != e) {
        int32_t next = -1;
        // The step limit ends a walk that circles, which can happen around a corner where touches
        // count as crossings. Clearance is tested on leaving a cell, so the end cell's own
        // clearance does not enter the result.
        if (steps > kMaxWalkSteps - 1 || radius > clearance(current) ||
            !nextCellAlong(&previous, p, q, current, next)) {
            if (stopCell != nullptr)
                *stopCell = current;
            return false;
        }
        ++steps;
        previous = current;
        current = next;
    }
    // On success -1 says that the segment stayed within one cell; otherwise this is the end cell.
    if (stopCell != nullptr)
        *stopCell = s == e ? -1 : current;
    return true;
}

bool CPathMesh::walkSegment(S_POINT2 p, S_POINT2 q, int32_t floor, float radius, int32_t* endCell) const {
    // Starting both caches at -1 forces fresh lookups, and endCell is written only on success.
    int32_t start = -1;
    int32_t end = -1;
    if (!walkSegmentCached(p, q, floor, radius, &start, &end, nullptr))
        return false;
    if (endCell != nullptr)
        *endCell = end;
    return true;
}

// The same walk as walkSegmentCached but without a radius, so it answers for a point and ignores
// clearance.
bool CPathMesh::isSegmentConnected(S_POINT2 p, S_POINT2 q, int32_t floor) const {
    const int32_t s = findCellToward(p, q, floor);
    const int32_t e = findCellToward(q, p, floor);
    if (s < 0 || e < 0)
        return false;
    int32_t current = s;
    int32_t previous = -1;
    for (int32_t moves = 0; current != e; ++moves) {
        int32_t next = -1;
        // No previous cell exists on the first move, and null says so to nextCellAlong.
        if (moves > kMaxWalkSteps - 1 ||
            !nextCellAlong(previous >= 0 ? &previous : nullptr, p, q, current, next))
            return false;
        previous = current;
        current = next;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Nearest points and candidates

int32_t CPathMesh::nearestReachablePoint(S_POINT2& out, S_POINT2 p, S_POINT2 q, int32_t floor,
                                         bool snap) const {
    // Looks for the point nearest to p where the segment meets a cell edge and returns the cell
    // that gave it. out is written on every path, with p itself if nothing is found.
    if (!isFloor(floor)) {
        out = p;
        return -1;
    }
    CLocalBitSet set(m_allocator, m_grids[floor].cellCount);
    if (!set.valid()) {
        out = p;
        return -1;
    }
    segmentCandidates(set, p, q, floor);
    S_POINT2 best = p;
    float measure = FLT_MAX;
    int32_t cell = -1;
    const int32_t first = m_grids[floor].firstCell;
    for (int32_t b = set.next(-1); b >= 0 && b < m_grids[floor].cellCount; b = set.next(b)) {
        S_POINT2 points[2];
        const int32_t count = edgeCrossings(points, p, q, first + b);
        for (int32_t i = 0; i < count; ++i) {
            // The points all lie on one line from p, where the Manhattan measure orders them as
            // true distance would, without a root.
            const float m = manhattan(points[i], p);
            if (m < measure) {
                best = points[i];
                cell = first + b;
                measure = m;
            }
        }
    }
    // Reached when rounding has put the crossing just outside the cells, or when nothing was met
    // and p is off the mesh. If p lies in a cell and the segment meets no edge, this is skipped
    // and the result is -1 with out equal to p.
    if (snap && findCell(best, floor) < 0) {
        const S_POINT2 d = sub(q, p);
        const float len = length(d);
        cell = -1;
        if (len > 0.0f) {
            const S_POINT2 unit = scale(d, 1.0f / len);
            float stepLength = 0.001f;
            S_POINT2 probe = best;
            for (int32_t i = 0; i < kMaxSearchSteps; ++i) {
                probe = add(probe, scale(unit, stepLength));
                // The probe goes on toward q in steps that grow by a tenth, so its offsets are
                // about 0.001, 0.0021 and 0.0033. It tests small gaps finely and still covers
                // larger ones, and it is not stopped at q.
                stepLength *= 1.1f;
                cell = findCell(probe, floor);
                if (cell >= 0) {
                    best = probe;
                    break;
                }
            }
        }
    }
    out = best;
    return cell;
}

// Searches along one ray in the direction of angle, doubling its reach each time. With strips of
// 10 by 8 and angle 0 the targets lie 8, 16 and 32 away.
int32_t CPathMesh::ringSearch(S_POINT2& out, S_POINT2 centre, int32_t floor, float angle, bool snap) const {
    out = centre;
    if (!isFloor(floor))
        return -1;
    const S_PATH_GRID& g = m_grids[floor];
    const float step = std::min(g.columnWidth, g.rowHeight);
    S_POINT2 direction{std::cos(angle) * step, std::sin(angle) * step};
    int32_t result = -1;
    for (int32_t i = 0; i < kMaxSearchSteps; ++i) {
        const S_POINT2 target = add(centre, direction);
        result = nearestReachablePoint(out, centre, target, floor, snap);
        // The range test follows the search, so the first target beyond the mesh extents is still
        // tried before the loop ends.
        if (result >= 0 || target.x < 0.0f || target.x > m_header->extentX || target.y < 0.0f ||
            target.y > m_header->extentY)
            break;
        direction = scale(direction, 2.0f);
    }
    return result;
}

// Collects the cells that the segment passes through: first by the strips its box covers, then by
// an exact test on what is left. The set stays empty on an unknown floor or when memory is short.
void CPathMesh::segmentCandidates(CLocalBitSet& set, S_POINT2 p, S_POINT2 q, int32_t floor) const {
    set.clearAll();
    if (!isFloor(floor) || !set.valid())
        return;
    const S_PATH_GRID& g = m_grids[floor];
    // Clamping keeps a segment with an end outside the grid from losing the cells near the border.
    int32_t c0 = clampedStrip(p.x, g.columnWidth, g.columns);
    int32_t c1 = clampedStrip(q.x, g.columnWidth, g.columns);
    int32_t r0 = clampedStrip(p.y, g.rowHeight, g.rows);
    int32_t r1 = clampedStrip(q.y, g.rowHeight, g.rows);
    if (c0 > c1)
        std::swap(c0, c1);
    if (r0 > r1)
        std::swap(r0, r1);
    // The rows and columns are united separately and then intersected; one shared set would also
    // keep cells that match in a single direction.
    CLocalBitSet columns(m_allocator, g.cellCount);
    if (!columns.valid())
        return;
    for (int32_t r = r0; r <= r1; ++r)
        set.orWith(g.rowWords + size_t(r) * size_t(g.wordsPerSet));
    for (int32_t c = c0; c <= c1; ++c)
        columns.orWith(g.columnWords + size_t(c) * size_t(g.wordsPerSet));
    set.andWith(columns.data());
    for (int32_t b = set.next(-1); b >= 0; b = set.next(b)) {
        const int32_t cell = g.firstCell + b;
        // The inside test keeps a cell that contains the segment without an edge being met.
        // Clearing bit b during the loop is harmless, as next looks only past b.
        if (b >= g.cellCount || (segmentCellRelation(p, q, cell) != 1 && !isInsideCell(cell, p, q)))
            set.reset(b);
    }
}

// Marks the cells listed in the strips under the box, without an exact test, so the set can hold
// cells that the box does not touch. False with an empty set means that the query could not be
// made.
bool CPathMesh::boxCandidates(CLocalBitSet& set, S_POINT2 low, S_POINT2 high, int32_t floor) const {
    set.clearAll();
    if (!isFloor(floor) || !set.valid())
        return false;
    const S_PATH_GRID& g = m_grids[floor];
    const int32_t c0 = stripOf(low.x, g.columnWidth, g.columns);
    const int32_t c1 = stripOf(high.x, g.columnWidth, g.columns);
    const int32_t r0 = stripOf(low.y, g.rowHeight, g.rows);
    const int32_t r1 = stripOf(high.y, g.rowHeight, g.rows);
    // A box that leaves the grid is refused, not clamped as in segmentCandidates. The strip
    // rounding still admits a low side less than one strip below zero.
    if (c0 < 0 || r0 < 0 || c1 >= g.columns || r1 >= g.rows)
        return false;
    CLocalBitSet rows(m_allocator, g.cellCount);
    if (!rows.valid())
        return false;
    for (int32_t c = c0; c <= c1; ++c)
        set.orWith(g.columnWords + size_t(c) * size_t(g.wordsPerSet));
    for (int32_t r = r0; r <= r1; ++r)
        rows.orWith(g.rowWords + size_t(r) * size_t(g.wordsPerSet));
    set.andWith(rows.data());
    return true;
}

// Uses the square around the circle, so cells near its corners may be listed although the circle
// misses them.
bool CPathMesh::circleCandidates(CLocalBitSet& set, S_POINT2 centre, float radius, int32_t floor) const {
    return boxCandidates(set, {centre.x - radius, centre.y - radius}, {centre.x + radius, centre.y + radius},
                         floor);
}

bool CPathMesh::polygonCandidates(CLocalBitSet& set, const S_POINT2* corners, int32_t count,
                                  const S_TRANSFORM2& t, int32_t floor) const {
    if (count <= 0) {
        // Cleared here because boxCandidates, which does it otherwise, is not reached.
        set.clearAll();
        return false;
    }
    // The inverted start values make the first corner set both limits. The box is taken after the
    // transform, so it fits the turned polygon.
    S_POINT2 low{FLT_MAX, FLT_MAX};
    S_POINT2 high{-FLT_MAX, -FLT_MAX};
    for (int32_t i = 0; i < count; ++i) {
        const S_POINT2 v = transform(t, corners[i]);
        low = {std::min(low.x, v.x), std::min(low.y, v.y)};
        high = {std::max(high.x, v.x), std::max(high.y, v.y)};
    }
    return boxCandidates(set, low, high, floor);
}

int32_t CPathMesh::attributeAt(S_POINT2 p, int32_t floor) const {
    return cellAttribute(findCell(p, floor));
}

// ---------------------------------------------------------------------------------------------
// Visitors and exports

void CPathMesh::visitCell(int32_t c, PathCellCornersCallback callback, void* user) const {
    if (callback == nullptr || !isCell(c))
        return;
    // The pointer array lives on the stack: it is good only during the callback, and a cell may
    // have at most 128 corners.
    const S_PATH_VERTEX* corners[128];
    const int32_t n = m_cells[c].corners;
    for (int32_t i = 0; i < n; ++i)
        corners[i] = &m_vertices[cellIndices(c)[i]];
    callback(n, corners, user);
}

void CPathMesh::visitCellIndexRun(int32_t c, PathCellIndicesCallback callback, void* user) const {
    // Passes the run inside the bound data, not a copy; the indices are mesh-wide, not relative to
    // a floor.
    if (callback != nullptr && isCell(c))
        callback(m_cells[c].corners, cellIndices(c), user);
}

void CPathMesh::visitCellCorners(int32_t c, PathVertexCallback callback, void* user) const {
    if (callback == nullptr || !isCell(c))
        return;
    for (int32_t i = 0; i < m_cells[c].corners; ++i)
        callback(&m_vertices[cellIndices(c)[i]], user);
}

void CPathMesh::visitCorridorCells(int32_t k, PathCellCornersCallback callback, void* user) const {
    if (callback == nullptr || k < 0 || k >= corridorCount())
        return;
    const S_PATH_CORRIDOR& co = m_corridors[k];
    // The cells of a corridor have consecutive numbers, so no list is needed.
    for (int32_t i = 0; i < co.cellCount; ++i)
        visitCell(co.firstCell + i, callback, user);
}

// Reports the walls of the corridor's cells and then the edges where links lead out of it. Portals
// between its own cells have a neighbour and are left out of the first pass.
void CPathMesh::visitCorridorOutline(int32_t k, PathEdgeCallback callback, void* user) const {
    if (callback == nullptr || k < 0 || k >= corridorCount())
        return;
    const S_PATH_CORRIDOR& co = m_corridors[k];
    auto edgeOf = [&](int32_t c, int32_t i) {
        const int32_t n = m_cells[c].corners;
        callback(&m_vertices[cellIndices(c)[i]], &m_vertices[cellIndices(c)[(i + 1) % n]], user);
    };
    for (int32_t j = 0; j < co.cellCount; ++j) {
        const int32_t c = co.firstCell + j;
        if (!isCell(c))
            continue;
        for (int32_t i = 0; i < m_cells[c].corners; ++i)
            if (neighbour(c, i) < 0)
                edgeOf(c, i);
    }
    for (int32_t r = 0; r < co.linkRefCount; ++r) {
        const S_PATH_LINK_REF& ref = linkRef(co.firstLinkRef + r);
        if (!isLink(ref.link))
            continue;
        const S_PATH_LINK& l = m_links[ref.link];
        // The low bit of side tells which of the link's two cells belongs to this corridor; the
        // edge is then looked up from that cell toward the other.
        const int32_t near = (ref.side & 1) == 0 ? l.cell0 : l.cell1;
        const int32_t far = (ref.side & 1) == 0 ? l.cell1 : l.cell0;
        int32_t edge = -1;
        // A warp link has no far-side cell: its cell's walls are drawn already.
        if (isCell(near) && isCell(far) && portalEdge(near, far, edge))
            edgeOf(near, edge);
    }
}

// A floor number out of range visits the cells of the whole mesh, by way of cellRange.
void CPathMesh::visitCells(int32_t floor, PathCellCornersCallback callback, void* user) const {
    int32_t first = 0, end = 0;
    cellRange(floor, first, end);
    for (int32_t c = first; c < end; ++c)
        visitCell(c, callback, user);
}

void CPathMesh::visitCellIndices(int32_t floor, PathCellIndicesCallback callback, void* user) const {
    int32_t first = 0, end = 0;
    cellRange(floor, first, end);
    for (int32_t c = first; c < end; ++c)
        visitCellIndexRun(c, callback, user);
}

// An edge shared by two visited cells is reported by both, once in each direction; the flag is 1
// where a neighbour lies behind it.
void CPathMesh::visitEdgesWithPortalFlag(int32_t floor, PathEdgeFlagCallback callback, void* user) const {
    if (callback == nullptr)
        return;
    int32_t first = 0, end = 0;
    cellRange(floor, first, end);
    for (int32_t c = first; c < end; ++c) {
        const int32_t n = m_cells[c].corners;
        for (int32_t i = 0; i < n; ++i)
            callback(&m_vertices[cellIndices(c)[i]], &m_vertices[cellIndices(c)[(i + 1) % n]],
                     neighbour(c, i) >= 0 ? 1 : 0, user);
    }
}

void CPathMesh::visitEdges(int32_t floor, PathEdgeCallback callback, void* user) const {
    if (callback == nullptr)
        return;
    int32_t first = 0, end = 0;
    cellRange(floor, first, end);
    for (int32_t c = first; c < end; ++c) {
        const int32_t n = m_cells[c].corners;
        for (int32_t i = 0; i < n; ++i)
            callback(&m_vertices[cellIndices(c)[i]], &m_vertices[cellIndices(c)[(i + 1) % n]], user);
    }
}

// Vertices have no single height, since each cell has its own plane, so the mean over the cells
// that use a vertex is written. Heights of 2 and 4 from two cells give 3; a vertex that no cell
// uses gets 0.
int32_t CPathMesh::exportVertices(int32_t floor, S_POINT4* out, int32_t capacity) const {
    if (out == nullptr)
        return 0;
    int32_t firstVertex = 0;
    int32_t vertexCount = m_header->vertices;
    if (isFloor(floor)) {
        firstVertex = m_grids[floor].firstVertex;
        vertexCount = m_grids[floor].vertexCount;
    }
    const int32_t n = std::min(vertexCount, capacity);
    // The output doubles as the accumulator, with the height sum in y and the count in w, so it
    // must start at zero.
    for (int32_t i = 0; i < n; ++i)
        out[i] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t first = 0, end = 0;
    cellRange(floor, first, end);
    for (int32_t c = first; c < end; ++c) {
        for (int32_t i = 0; i < m_cells[c].corners; ++i) {
            // Output places count from the floor's first vertex. Vertices beyond the capacity or
            // outside the floor are skipped.
            const int32_t v = cellIndices(c)[i] - firstVertex;
            if (v < 0 || v >= n)
                continue;
            out[v].y += heightOnCell(c, toPoint(m_vertices[v + firstVertex]));
            out[v].w += 1.0f; // the count, until the mean is taken
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        const S_PATH_VERTEX& v = m_vertices[i + firstVertex];
        const float count = out[i].w;
        // The planar y goes to the third component, as y now carries the height, and w ends as 1.
        out[i] = {v.x, count > 0.0f ? out[i].y / count : 0.0f, v.y, 1.0f};
    }
    return n;
}

// Cuts each cell into a fan around its corner 0: 5 corners give (0,1,2), (0,2,3) and (0,3,4). The
// numbers are relative to the floor's first vertex, to match exportVertices called with the same
// floor.
int32_t CPathMesh::exportIndices(int32_t floor, int32_t* out, int32_t capacity) const {
    if (out == nullptr)
        return 0;
    const int32_t base = isFloor(floor) ? m_grids[floor].firstVertex : 0;
    int32_t first = 0, end = 0;
    cellRange(floor, first, end);
    int32_t written = 0;
    for (int32_t c = first; c < end; ++c) {
        const int32_t* run = cellIndices(c);
        for (int32_t i = 1; i + 1 < m_cells[c].corners; ++i) {
            // Stops before a triangle that does not fit, so the output holds whole triangles and
            // the result is a multiple of 3.
            if (written + 3 > capacity)
                return written;
            out[written++] = run[0] - base;
            out[written++] = run[i] - base;
            out[written++] = run[i + 1] - base;
        }
    }
    return written;
}

} // namespace vxgl
