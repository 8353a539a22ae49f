// The path engine handle: the engine's lifetime with its engine-system use, forwards, mesh records
// and floor choice by height.
#include "vxgl/path/PathEngineHandle.h"

#include <algorithm>
#include <cmath>

#include "vxgl/system/System.h"

namespace vxgl {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// An engine system made here carries no file device: the path engine needs only its heap and timer.
const S_SYSTEM_DESC kPathSystemDesc{S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr};

} // namespace

// Takes a use of the engine system first and builds the engine second, so a failure of the second
// step has the first one to undo. Null comes back when no allocator is at hand, when the system
// cannot be had or when the engine's own creation fails.
CPathEngineHandle* CPathEngineHandle::create(IInputStream* stream, const S_PATH_ENGINE_PARAM* param,
                                             IMemoryAllocator* allocator, IMemoryAllocator* systemAllocator) {
    CDX11System* system = getSystem();
    if (system != nullptr) {
        // A system that already runs supplies its own allocator, so neither allocator argument
        // matters to it; allocator still goes to the engine below.
        system = createSystemWithAllocator(system->getAllocator(), &kPathSystemDesc);
    } else {
        // With no system yet, systemAllocator is preferred and allocator stands in for it. If both
        // are null the call ends here with nothing to undo.
        IMemoryAllocator* maker = systemAllocator != nullptr ? systemAllocator : allocator;
        if (maker == nullptr)
            return nullptr;
        system = createSystemWithAllocator(maker, &kPathSystemDesc);
    }
    if (system == nullptr)
        return nullptr;
    // A null engine must give back the system use taken above, or that use would outlive the
    // failed call.
    CPathEngineHandle* handle = CPathEngine::create(stream, param, allocator);
    if (handle == nullptr)
        releaseSystem();
    return handle;
}

// Undoes create in reverse order: the engine goes first, the system use last, because the engine
// works on the system's heap while it lives.
void CPathEngineHandle::release() {
    CPathEngine* engine = m_engine;
    // The handle lives in the engine's block: nothing of it is touched after the engine's release.
    if (engine != nullptr)
        engine->release();
    // This call reads no member, which is why it may follow the end of the handle's own memory.
    releaseSystem();
}

void CPathEngineHandle::releaseSystem() {
    if (CDX11System* system = getSystem())
        system->release();
}

// Runs the mesh walk under the engine's lock. The mutex is recursive, so a thread that already
// holds it can call in without blocking itself.
bool CPathEngineHandle::walkSegment(S_POINT2 p, S_POINT2 q, int32_t floor, float radius) {
    Guard guard(m_engine->lock());
    return m_engine->mesh().walkSegment(p, q, floor, radius, nullptr);
}

// Both cell pointers are read as hints and written back by the mesh, so a caller can keep the pair
// for the next query. Either may be null.
bool CPathEngineHandle::walkSegmentCached(S_POINT2 p, S_POINT2 q, int32_t floor, float radius,
                                          int32_t* startCell, int32_t* endCell) {
    Guard guard(m_engine->lock());
    return m_engine->mesh().walkSegmentCached(p, q, floor, radius, startCell, endCell, nullptr);
}

// The last argument turns on snapping, which moves a point that lies in no cell on along the
// direction to q. The mesh writes out even when the result is false.
bool CPathEngineHandle::nearestReachablePoint(S_POINT2& out, S_POINT2 p, S_POINT2 q, int32_t floor) {
    Guard guard(m_engine->lock());
    return m_engine->mesh().nearestReachablePoint(out, p, q, floor, true) != -1;
}

bool CPathEngineHandle::ringSearch(S_POINT2& out, S_POINT2 centre, int32_t floor, float angle) {
    Guard guard(m_engine->lock());
    return m_engine->mesh().ringSearch(out, centre, floor, angle, true) != -1;
}

int32_t CPathEngineHandle::findMeshCell(S_POINT2 p, int32_t floor) {
    return m_engine->mesh().findCell(p, floor);
}

int32_t CPathEngineHandle::findMeshCellToward(S_POINT2 p, S_POINT2 q, int32_t floor) {
    return m_engine->mesh().findCellToward(p, q, floor);
}

// A null height gives false before the lookup. When no cell holds p the mesh still writes FLT_MAX,
// so the value counts only together with a true result.
bool CPathEngineHandle::heightAt(S_POINT2 p, int32_t floor, float* height) {
    return height != nullptr && m_engine->mesh().heightAt(p, floor, height) >= 0;
}

int32_t CPathEngineHandle::attributeAt(S_POINT2 p, int32_t floor) {
    return m_engine->mesh().attributeAt(p, floor);
}

S_BASE_OBSTACLE* CPathEngineHandle::createPolygonObstacle(const S_POINT2* corners, int32_t count) {
    if (corners == nullptr || count <= 0)
        return nullptr;
    return m_engine->createPolygonObstacle(corners, count);
}

void CPathEngineHandle::destroyObstacle(S_BASE_OBSTACLE* obstacle) {
    if (obstacle != nullptr)
        m_engine->destroyObstacle(obstacle);
}

// True means that a cell lies at p, not that the callback ran: the mesh skips a null callback
// quietly.
bool CPathEngineHandle::visitCellAt(S_POINT2 p, int32_t floor, PathCellCornersCallback callback, void* user) {
    const int32_t cell = m_engine->mesh().findCell(p, floor);
    if (cell < 0)
        return false;
    m_engine->mesh().visitCell(cell, callback, user);
    return true;
}

bool CPathEngineHandle::visitCellIndicesAt(S_POINT2 p, int32_t floor, PathCellIndicesCallback callback,
                                           void* user) {
    const int32_t cell = m_engine->mesh().findCell(p, floor);
    if (cell < 0)
        return false;
    m_engine->mesh().visitCellIndexRun(cell, callback, user);
    return true;
}

bool CPathEngineHandle::getLinkOneWay(int32_t link, uint8_t* side) const {
    if (!m_engine->mesh().isLink(link))
        return false;
    return m_engine->getLinkOneWay(link, side) != 0;
}

// A floor's cells are numbered in one run, from getFloorFirstCell on for this many. An unknown
// floor gives a count of 0 and a first cell of -1, so a loop over the run does nothing.
int32_t CPathEngineHandle::getFloorCellCount(int32_t floor) const {
    return m_engine->mesh().isFloor(floor) ? m_engine->mesh().floorRecord(floor).cells : 0;
}

int32_t CPathEngineHandle::getFloorFirstCell(int32_t floor) const {
    return m_engine->mesh().isFloor(floor) ? m_engine->mesh().grid(floor).firstCell : -1;
}

// A negative floor asks for the whole mesh, while a number past the last floor gives 0.
int32_t CPathEngineHandle::getVertexCount(int32_t floor) const {
    const CPathMesh& mesh = m_engine->mesh();
    if (floor < 0)
        return mesh.header().vertices;
    return mesh.isFloor(floor) ? mesh.floorRecord(floor).vertices : 0;
}

// The 0 for an unknown cell is relied on by the accessors below: no edge or corner index is below
// 0 corners, so their one range test rejects bad cells too.
int32_t CPathEngineHandle::getCellCornerCount(int32_t cell) const {
    return m_engine->mesh().isCell(cell) ? m_engine->mesh().cell(cell).corners : 0;
}

int32_t CPathEngineHandle::getCellNeighbour(int32_t cell, int32_t edge) const {
    if (edge < 0 || edge >= getCellCornerCount(cell))
        return -1;
    return m_engine->mesh().neighbour(cell, edge);
}

// The pointer leads into the bound path data and is good only as long as that data is.
const S_PATH_VERTEX* CPathEngineHandle::getCellVertex(int32_t cell, int32_t corner) const {
    if (corner < 0 || corner >= getCellCornerCount(cell))
        return nullptr;
    return &m_engine->mesh().vertex(m_engine->mesh().cellIndices(cell)[corner]);
}

bool CPathEngineHandle::getCellEdge(int32_t cell, int32_t edge, S_PATH_VERTEX* a, S_PATH_VERTEX* b) const {
    const int32_t n = getCellCornerCount(cell);
    if (edge < 0 || edge >= n)
        return false;
    if (a != nullptr)
        *a = *getCellVertex(cell, edge);
    // The last edge closes the polygon: with 4 corners, edge 3 runs from corner 3 to corner (3 +
    // 1) % 4 = 0. The range test above has ruled out n = 0, which could not be a divisor.
    if (b != nullptr)
        *b = *getCellVertex(cell, (edge + 1) % n);
    return true;
}

int32_t CPathEngineHandle::getCellAttribute(int32_t cell) const {
    return m_engine->mesh().cellAttribute(cell);
}

const float* CPathEngineHandle::getCellPlaneNormal(int32_t cell) const {
    return m_engine->mesh().isCell(cell) ? &m_engine->mesh().cell(cell).nx : nullptr;
}

const uint32_t* CPathEngineHandle::getAttributeRecordAt(S_POINT2 p, int32_t floor) {
    return getAttributeRecord(attributeAt(p, floor));
}

int32_t CPathEngineHandle::getVertexIndexCount(int32_t floor) const {
    const CPathMesh& mesh = m_engine->mesh();
    if (floor < 0)
        return mesh.header().vertexIndices;
    return mesh.isFloor(floor) ? mesh.floorRecord(floor).vertexIndices : 0;
}

// Both outputs are optional, and neither is touched unless both vertex numbers are in range.
bool CPathEngineHandle::getLinkVertices(int32_t link, S_PATH_VERTEX* a, S_PATH_VERTEX* b) const {
    const CPathMesh& mesh = m_engine->mesh();
    if (!mesh.isLink(link))
        return false;
    const S_PATH_LINK& l = mesh.link(link);
    const int32_t vertices = mesh.header().vertices;
    if (l.vertex0 < 0 || l.vertex0 >= vertices || l.vertex1 < 0 || l.vertex1 >= vertices)
        return false;
    if (a != nullptr)
        *a = mesh.vertex(l.vertex0);
    if (b != nullptr)
        *b = mesh.vertex(l.vertex1);
    return true;
}

// Links are numbered floor after floor, so the floor is the first one whose running link count
// exceeds the number. With 3, 0 and 4 links, link 3 meets the sums 3, 3 and 7 and lies on floor 2;
// the empty floor is passed over.
uint8_t CPathEngineHandle::getLinkFloor(int32_t link) const {
    const CPathMesh& mesh = m_engine->mesh();
    if (link < 0)
        return kNoFloor;
    int64_t sum = 0;
    // Stopping below kNoFloor keeps a real floor number from being mistaken for the "no floor"
    // result.
    for (int32_t f = 0; f < mesh.floorCount() && f < kNoFloor; ++f) {
        sum += mesh.floorRecord(f).links;
        if (sum > link)
            return uint8_t(f);
    }
    return kNoFloor;
}

int32_t CPathEngineHandle::getLinkSideAttribute(int32_t link, int32_t side) const {
    const CPathMesh& mesh = m_engine->mesh();
    if (!mesh.isLink(link) || (side != 0 && side != 1))
        return -1;
    return mesh.cellAttribute(side == 0 ? mesh.link(link).cell0 : mesh.link(link).cell1);
}

// True says that the link exists; a side may still report a negative attribute.
bool CPathEngineHandle::getLinkSideAttributes(int32_t link, int32_t* side0, int32_t* side1) const {
    if (!m_engine->mesh().isLink(link))
        return false;
    if (side0 != nullptr)
        *side0 = getLinkSideAttribute(link, 0);
    if (side1 != nullptr)
        *side1 = getLinkSideAttribute(link, 1);
    return true;
}

// Computes the size that the mesh demands of a floor's grid block when it checks the data, so the
// two formulas must change together. For 40 cells, 3 columns and 2 rows, w is 2 and n is 5: a
// plain block takes 5 * 2 * 4 + 16 = 56 bytes, a relocatable one (20 + 14 + 20) * 4 = 216.
uint64_t CPathEngineHandle::gridBlockBytes(int32_t floorCells, int32_t columns, int32_t rows, bool relocatable) {
    const uint64_t w = (uint64_t(std::max(floorCells, 0)) + 31) / 32;
    const uint64_t n = uint64_t(std::max(columns, 0)) + uint64_t(std::max(rows, 0));
    return relocatable ? (n * 4 + (n + 2) * w + 20) * 4 : n * w * 4 + 16;
}

// Asks every floor for its surface at p and keeps the smallest height difference. Floors without a
// cell at p drop out, and kNoFloor remains if none has one.
uint8_t CPathEngineHandle::findFloorNearest(S_POINT2 p, float height) {
    uint8_t best = kNoFloor;
    float bestDistance = 0.0f;
    for (int32_t f = 0; f < getFloorCount(); ++f) {
        float h = 0.0f;
        if (m_engine->findCell(p, f, &h) < 0)
            continue;
        const float d = std::fabs(height - h);
        // The kNoFloor test lets the first hit in whatever its distance. The strict comparison
        // keeps the lower floor on a tie: for height 5 and surfaces at 3 and 7, the floor at 3
        // stays if it comes first.
        if (best == kNoFloor || d < bestDistance) {
            best = uint8_t(f);
            bestDistance = d;
        }
    }
    return best;
}

// Picks the highest surface that is not above height. For height 5 and surfaces at 2, 4 and 9 the
// distances are 3 and 1, the 9 is skipped, and the floor at 4 wins. A surface exactly at height
// counts.
uint8_t CPathEngineHandle::findFloorBelow(S_POINT2 p, float height) {
    uint8_t best = kNoFloor;
    float bestDistance = 0.0f;
    for (int32_t f = 0; f < getFloorCount(); ++f) {
        float h = 0.0f;
        if (m_engine->findCell(p, f, &h) < 0 || h > height)
            continue;
        const float d = height - h;
        // Unlike findFloorNearest, a tie goes to the later floor.
        if (best == kNoFloor || d <= bestDistance) {
            best = uint8_t(f);
            bestDistance = d;
        }
    }
    return best;
}

// Tries the caller's hint before the grid lookup, which saves the search while a point stays in
// one cell. The hint is judged by its geometry alone; floor matters only to the lookup.
bool CPathEngineHandle::findCellHinted(S_POINT2 p, int32_t floor, int32_t hint, int32_t* cell,
                                       float* height) {
    const CPathMesh& mesh = m_engine->mesh();
    int32_t found = -1;
    if (hint != -1 && mesh.isCell(hint) && mesh.isInsideCell(hint, p)) {
        found = hint;
        if (height != nullptr)
            *height = mesh.heightOnCell(hint, p);
    } else {
        found = m_engine->findCell(p, floor, height);
    }
    // Written on failure too, so the stored hint then holds a negative number that the next call
    // will not accept.
    if (cell != nullptr)
        *cell = found;
    return found >= 0;
}

} // namespace vxgl
