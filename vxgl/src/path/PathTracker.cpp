// A walker's path and its progress: plain and obstacle-aware steps, corner smoothing, node
// listing and the path queries.
#include "vxgl/path/PathTracker.h"

#include <cfloat>
#include <cmath>

#include "vxgl/path/PathEngine.h"

namespace vxgl {

using namespace pathgeom;

namespace {

using TrackerGuard = std::unique_lock<std::recursive_mutex>;

// How far ahead of the current node smoothCorner starts its line when the walker stands on that
// node.
constexpr float kLookAhead = 0.1f;
constexpr float kMinCornerDistance = 1.0f;

S_POINT2 pointOf(const S_PATH_NODE* n) {
    return {n->x, n->y};
}

} // namespace

CPathTracker::~CPathTracker() {
    // The engine writes into its holders when their requests finish: drop ours first.
    if (m_requestEngine != nullptr)
        m_requestEngine->cancelRequests(this);
    clearPath();
}

// The engine is reached through the path, so it is null whenever there is no path. Methods that
// test it for null have thereby tested m_path too.
CPathEngine* CPathTracker::engine() const {
    return m_path != nullptr ? m_path->engine : nullptr;
}

// Drops any path held so far, so a tracker can be set up again for another walker.
bool CPathTracker::initialize(float radius, bool smoothing, void* user) {
    clearPath();
    m_radius = radius;
    m_smoothing = smoothing ? 1 : 0;
    m_user = user;
    m_ready = 1;
    return true;
}

void CPathTracker::clearPath() {
    // Both members are cleared before the release, so the tracker holds no pointer into a path it
    // has given back. A second call does nothing.
    S_PATH* path = m_path;
    m_path = nullptr;
    m_current = nullptr;
    if (path != nullptr)
        path->engine->releasePath(path);
}

// Moves only the node pointer. The walker's position and floor stay with the caller, and the next
// step is refused unless that floor matches the first node's.
void CPathTracker::restart() {
    m_current = m_path != nullptr ? m_path->first : nullptr;
}

// Makes the reached node current and puts the walker at the given point, which after an
// obstacle-aware step may lie beside the node. If the node's link can't be passed, nothing is
// written, so the walker waits where it was and a later step tries again. Callers have already
// made sure that there is an engine and hold its lock.
int32_t CPathTracker::enterSuccessor(S_PATH_NODE* reached, S_POINT2& position, int32_t& floor, S_POINT2 at) {
    const CPathEngine* eng = engine();
    // Warp links can be neither closed nor one-way; their entry node has no cell to test.
    if (reached->link >= 0 && eng->mesh().isLink(reached->link) &&
        eng->mesh().link(reached->link).partner == -1 &&
        !eng->isLinkPassableFromCell(reached->link, reached->cell))
        return PATH_STEP_BLOCKED_LINK;
    m_current = reached;
    position = at;
    floor = reached->floor;
    return reached->next != nullptr ? PATH_STEP_MOVING : PATH_STEP_ARRIVED;
}

// Covers at most the stretch to the next node, and distance left over is dropped: with the node 3
// away and 5 to cover, the walker stops on the node. The caller's floor must match the current
// node's.
int32_t CPathTracker::step(S_POINT2& position, int32_t& floor, float distanceToCover) {
    CPathEngine* eng = engine();
    if (m_path == nullptr || m_current == nullptr || eng == nullptr || floor != m_current->floor)
        return PATH_STEP_INVALID;
    TrackerGuard guard(eng->lock());
    S_PATH_NODE* next = m_current->next;
    if (next == nullptr)
        return PATH_STEP_ARRIVED;
    // Leaving a node without a cell on a searched path is a warp: it uses up the whole step,
    // whatever the distance asked for.
    if (m_path->graph != 0 && m_current->cell == -1) {
        m_current = next;
        position = pointOf(next);
        floor = next->floor;
        return PATH_STEP_WARPED;
    }
    // Has to come before the move, because it may shift the next node, whose point is read
    // afterwards.
    if (m_smoothing != 0)
        smoothCorner(position);
    S_POINT2 moved = position;
    // position isn't written yet, so a blocked link leaves the walker where it stood.
    if (moveToward(moved, pointOf(next), distanceToCover))
        return enterSuccessor(next, position, floor, moved);
    position = moved;
    return PATH_STEP_MOVING;
}

// Same checks, warp and smoothing as step(), but the move itself is worked out by the engine
// around the obstacles. The engine fills s.out and leaves position alone, so the result can still
// be refused here.
int32_t CPathTracker::stepAvoiding(S_POINT2& position, int32_t& floor, float distanceToCover, bool detour) {
    CPathEngine* eng = engine();
    if (m_path == nullptr || m_current == nullptr || eng == nullptr || floor != m_current->floor)
        return PATH_STEP_INVALID;
    TrackerGuard guard(eng->lock());
    S_PATH_NODE* next = m_current->next;
    if (next == nullptr)
        return PATH_STEP_ARRIVED;
    if (m_path->graph != 0 && m_current->cell == -1) {
        m_current = next;
        position = pointOf(next);
        floor = next->floor;
        return PATH_STEP_WARPED;
    }
    if (m_smoothing != 0)
        smoothCorner(position);
    S_PATH_STEP s{};
    s.position = &position;
    s.node = m_current;
    s.distance = distanceToCover;
    s.radius = m_radius;
    s.detour = detour ? 1 : 0;
    s.graph = m_path->graph;
    // Locks the engine again on this thread, which works only because the mutex is recursive.
    CPathEngine::stepAvoiding(eng, s);
    // Blocked: the engine's code is returned as it is, and position and floor stay unchanged.
    if (s.result <= 0)
        return s.result;
    // A changed node means that the aim or the end of the detour was reached, so the link test
    // applies just as in step().
    if (s.outNode != m_current && s.outNode != nullptr)
        return enterSuccessor(s.outNode, position, floor, s.out);
    position = s.out;
    floor = m_current->floor;
    return m_current->next != nullptr ? PATH_STEP_MOVING : PATH_STEP_ARRIVED;
}

// Jumps to the next node without regard to distance or the caller's floor. Unlike enterSuccessor,
// it moves the walker first and tests the link afterwards, so a blocked result comes with
// position, floor and cell already updated.
int32_t CPathTracker::advanceNode(S_POINT2& position, int32_t& floor, int32_t* cell) {
    CPathEngine* eng = engine();
    if (m_path == nullptr || m_current == nullptr || eng == nullptr)
        return PATH_STEP_INVALID;
    TrackerGuard guard(eng->lock());
    S_PATH_NODE* next = m_current->next;
    if (next == nullptr)
        return PATH_STEP_ARRIVED;
    // Read before m_current changes, because it describes the node being left.
    const bool warp = m_current->cell == -1;
    if (m_smoothing != 0 && !warp)
        smoothCorner(position);
    m_current = next;
    position = pointOf(next);
    floor = next->floor;
    if (cell != nullptr)
        *cell = next->cell;
    // The end of the path is reported ahead of the link's state.
    if (next->next == nullptr)
        return PATH_STEP_ARRIVED;
    if (next->link >= 0 && eng->mesh().isLink(next->link) && eng->mesh().link(next->link).partner == -1 &&
        !eng->isLinkPassableFromCell(next->link, next->cell))
        return PATH_STEP_BLOCKED_LINK;
    return warp ? PATH_STEP_WARPED : PATH_STEP_MOVING;
}

// Moves the next node, not the walker: the line from the walker to the node after next is clipped
// to the portals, and the next node takes the resulting point, which cuts the corner. The first
// and last nodes stay put, since the node moved must have one on either side. Callers hold the
// engine's lock, because this writes to the path.
void CPathTracker::smoothCorner(S_POINT2 position) {
    CPathEngine* eng = engine();
    if (eng == nullptr || m_path->graph == 0 || m_current == nullptr)
        return;
    S_PATH_NODE* c = m_current;
    S_PATH_NODE* n = c->next;
    S_PATH_NODE* m = n != nullptr ? n->next : nullptr;
    if (m == nullptr)
        return;
    const CPathMesh& mesh = eng->mesh();
    S_POINT2 p = position;
    S_POINT2 t = pointOf(m);
    // A walker standing on the current node gets a start slightly further on: from (0,0) with the
    // next node at (5,0), the line begins at (0.1,0). The minimum distance of 1 keeps this nudge
    // well short of the next node.
    if (distance(p, pointOf(c)) <= kEpsilon && distance(p, pointOf(n)) >= kMinCornerDistance)
        moveToward(p, pointOf(n), kLookAhead);
    if (!mesh.isCell(c->cell) || !mesh.isCell(n->cell))
        return;
    // If either test fails, the node keeps its place, even though t may have been changed.
    if (mesh.crossesPortal(p, t, c->cell, n->cell, m_radius) && mesh.clipToPortals(p, t, c->cell)) {
        n->x = t.x;
        n->y = t.y;
    }
}

// Smooths from the current node to the end, whatever m_smoothing says. Moving one node changes the
// lines through its neighbours, so further passes can still improve the path. A count of zero or
// less does nothing.
void CPathTracker::smoothPath(int32_t passes) {
    CPathEngine* eng = engine();
    if (eng == nullptr)
        return;
    TrackerGuard guard(eng->lock());
    S_PATH_NODE* saved = m_current;
    for (int32_t pass = 0; pass < passes; ++pass) {
        for (S_PATH_NODE* c = saved; c != nullptr && c->next != nullptr; c = c->next) {
            // smoothCorner works on m_current, so the member serves as the cursor here and is put
            // back at the end.
            m_current = c;
            smoothCorner(pointOf(c));
        }
    }
    m_current = saved;
}

// An inner node lies between the cell before it and its own, so the heights of the two are
// averaged: 2 and 3 give 2.5. If just one of them is a valid cell, its height is taken alone; if
// neither is, the result is 0.
float CPathTracker::nodeHeight(const S_PATH_NODE* node, int32_t previousCell) const {
    const CPathEngine* eng = engine();
    if (node == nullptr || eng == nullptr)
        return 0.0f;
    const CPathMesh& mesh = eng->mesh();
    const S_POINT2 p = pointOf(node);
    auto height = [&](int32_t cell) { return mesh.isCell(cell) ? mesh.heightOnCell(cell, p) : 0.0f; };
    // Tested before the end of the path, so a path of a single node uses its own cell and
    // previousCell doesn't matter.
    if (node->previous == nullptr)
        return height(node->cell);
    if (node->next == nullptr)
        return height(previousCell);
    float sum = 0.0f;
    int32_t count = 0;
    for (int32_t cell : {previousCell, int32_t(node->cell)}) {
        if (mesh.isCell(cell)) {
            sum += mesh.heightOnCell(cell, p);
            ++count;
        }
    }
    return count > 0 ? sum / float(count) : 0.0f;
}

// Returns FLT_MAX when there is no current node or the floor differs, so such a path compares as
// longer than any real one. On the last node the result is 0.
float CPathTracker::remainingLength(S_POINT2 position, int32_t floor) const {
    if (m_current == nullptr || floor != m_current->floor)
        return FLT_MAX;
    const S_PATH_NODE* next = m_current->next;
    if (next == nullptr)
        return 0.0f;
    float total = distance(position, pointOf(next));
    // Stretches that leave a node without a cell add nothing: with 3 to the next node, then 4 from
    // a node without a cell, then 5, the result is 8.
    for (const S_PATH_NODE* a = next; a->next != nullptr; a = a->next)
        if (a->cell != -1)
            total += distance(pointOf(a), pointOf(a->next));
    return total;
}

// Counts from the current node, forward for positive and backward for negative offsets. At most
// one of the loops runs, and going past either end gives null.
const S_PATH_NODE* CPathTracker::nodeAtOffset(int32_t offset) const {
    const S_PATH_NODE* node = m_current;
    for (; node != nullptr && offset > 0; --offset)
        node = node->next;
    for (; node != nullptr && offset < 0; ++offset)
        node = node->previous;
    return node;
}

// Returns -1 when there is no such node, leaving the outputs alone, 2 for the last node, 3 for a
// node without a cell and 1 otherwise. A last node without a cell gives 2.
int32_t CPathTracker::peekNode(S_POINT2& point, int32_t& floor, int32_t offset) const {
    const S_PATH_NODE* node = nodeAtOffset(offset);
    if (node == nullptr)
        return -1;
    point = pointOf(node);
    floor = node->floor;
    if (node->next == nullptr)
        return 2;
    return node->cell == -1 ? 3 : 1;
}

// Picks the path up again from wherever the walker now is, by looking for a node that can be
// reached from there. Nodes ahead are tried first so that progress is kept, then those from the
// start up to the current one. If none is reachable, position and current node stay as they were.
bool CPathTracker::reanchor(S_POINT2& position, int32_t floor) {
    CPathEngine* eng = engine();
    if (eng == nullptr || m_current == nullptr)
        return false;
    TrackerGuard guard(eng->lock());
    auto tryNode = [&](S_PATH_NODE* node) {
        S_POINT2 out;
        if (eng->mesh().nearestReachablePoint(out, position, pointOf(node), floor, false) < 0)
            return false;
        position = out;
        m_current = node;
        return true;
    };
    for (S_PATH_NODE* node = m_current; node != nullptr; node = node->next)
        if (tryNode(node))
            return true;
    // m_current changes only when tryNode succeeds and the search returns, so it remains a valid
    // stopping point for this loop.
    for (S_PATH_NODE* node = m_path->first; node != nullptr && node != m_current; node = node->next)
        if (tryNode(node))
            return true;
    return false;
}

// The index counts from the start of the path, unlike the offsets used elsewhere, which count from
// the current node.
bool CPathTracker::nodeAt(int32_t index, S_POINT2& point, int32_t& floor) const {
    if (m_path == nullptr || index < 0)
        return false;
    const S_PATH_NODE* node = m_path->first;
    for (; node != nullptr && index > 0; --index)
        node = node->next;
    if (node == nullptr)
        return false;
    point = pointOf(node);
    floor = node->floor;
    return true;
}

int32_t CPathTracker::nodeCornerCount(int32_t offset) const {
    const S_PATH_NODE* node = nodeAtOffset(offset);
    const CPathEngine* eng = engine();
    if (node == nullptr || eng == nullptr || !eng->mesh().isCell(node->cell))
        return 0;
    return eng->mesh().cell(node->cell).corners;
}

// The node's y goes into the third component and the height into the second. The last node takes
// its height from the cell before it.
bool CPathTracker::lastNodePoint(S_POINT4& out) const {
    if (m_path == nullptr || m_path->first == nullptr)
        return false;
    const S_PATH_NODE* node = m_path->first;
    while (node->next != nullptr)
        node = node->next;
    const int32_t previousCell = node->previous != nullptr ? node->previous->cell : -1;
    out = {node->x, nodeHeight(node, previousCell), node->y, 1.0f};
    return true;
}

bool CPathTracker::firstNodePoint(S_POINT4& out) const {
    if (m_path == nullptr || m_path->first == nullptr)
        return false;
    const S_PATH_NODE* node = m_path->first;
    // The first node takes its height from its own cell, so no previous cell is needed.
    out = {node->x, nodeHeight(node, -1), node->y, 1.0f};
    return true;
}

int32_t CPathTracker::firstNodeFloor() const {
    return m_path != nullptr && m_path->first != nullptr ? m_path->first->floor : -1;
}

bool CPathTracker::lastNode(S_POINT2& point, int32_t& floor) const {
    if (m_path == nullptr || m_path->first == nullptr)
        return false;
    const S_PATH_NODE* node = m_path->first;
    while (node->next != nullptr)
        node = node->next;
    point = pointOf(node);
    floor = node->floor;
    return true;
}

// Writes up to count nodes starting at index first; any of the arrays may be null. On a path of 5
// nodes, first 3 and count 4 fill entries 0 and 1 and return 2.
int32_t CPathTracker::nodesFrom(int32_t first, int32_t count, S_POINT2* points, int32_t* floors,
                                int32_t* cells) const {
    if (m_path == nullptr || first < 0 || count <= 0)
        return 0;
    const S_PATH_NODE* node = m_path->first;
    for (; node != nullptr && first > 0; --first)
        node = node->next;
    int32_t written = 0;
    for (; node != nullptr && written < count; node = node->next, ++written) {
        if (points != nullptr)
            points[written] = pointOf(node);
        if (floors != nullptr)
            floors[written] = node->floor;
        if (cells != nullptr)
            cells[written] = node->cell;
    }
    return written;
}

int32_t CPathTracker::allNodes(S_POINT2* points, int32_t* floors, int32_t capacity) const {
    return nodesFrom(0, capacity, points, floors, nullptr);
}

int32_t CPathTracker::nodesAsPoints(S_POINT4* out, int32_t* floors, int32_t capacity) const {
    if (m_path == nullptr || out == nullptr)
        return 0;
    int32_t written = 0;
    // Carried along so that nodeHeight can average across the border between neighbouring cells;
    // the first node has no cell before it.
    int32_t previousCell = -1;
    for (const S_PATH_NODE* node = m_path->first; node != nullptr && written < capacity; node = node->next) {
        out[written] = {node->x, nodeHeight(node, previousCell), node->y, 1.0f};
        if (floors != nullptr)
            floors[written] = node->floor;
        previousCell = node->cell;
        ++written;
    }
    return written;
}

// Uses the codes of peekNode without 3, since a node without a valid cell already gives -1.
int32_t CPathTracker::nodeNearestEdge(int32_t offset, int32_t& edge) const {
    const S_PATH_NODE* node = nodeAtOffset(offset);
    const CPathEngine* eng = engine();
    if (node == nullptr || eng == nullptr || !eng->mesh().isCell(node->cell))
        return -1;
    if (!eng->mesh().nearestEdge(node->cell, pointOf(node), false, edge))
        return -1;
    return node->next == nullptr ? 2 : 1;
}

int32_t CPathTracker::nodeNearestEdgeCentred(int32_t offset, bool portalOnly, int32_t& edge) const {
    const S_PATH_NODE* node = nodeAtOffset(offset);
    const CPathEngine* eng = engine();
    if (node == nullptr || eng == nullptr || !eng->mesh().isCell(node->cell))
        return -1;
    if (!eng->mesh().nearestEdgeCentred(node->cell, pointOf(node), portalOnly, edge))
        return -1;
    return node->next == nullptr ? 2 : 1;
}

bool CPathTracker::nodeCellIsAt(int32_t offset, S_POINT2 position, int32_t floor) const {
    const S_PATH_NODE* node = nodeAtOffset(offset);
    const CPathEngine* eng = engine();
    if (node == nullptr || eng == nullptr || !eng->mesh().isCell(node->cell))
        return false;
    // The node's cell is known to be valid by now, so a failed lookup can't match a node that has
    // none.
    return eng->mesh().findCell(position, floor) == node->cell;
}

// Writes as many corners as fit and returns that number, so a result equal to capacity may mean
// that the list was cut short.
int32_t CPathTracker::nodeCorners(int32_t offset, S_POINT2* out, int32_t capacity) const {
    const int32_t n = nodeCornerCount(offset);
    if (out == nullptr || n == 0 || capacity <= 0)
        return 0;
    // A corner count above zero already proves that the node and the engine exist.
    const S_PATH_NODE* node = nodeAtOffset(offset);
    const int32_t written = n < capacity ? n : capacity;
    for (int32_t i = 0; i < written; ++i)
        out[i] = engine()->mesh().corner(node->cell, i);
    return written;
}

int32_t CPathTracker::nodeAttribute(int32_t offset) const {
    const S_PATH_NODE* node = nodeAtOffset(offset);
    const CPathEngine* eng = engine();
    if (node == nullptr || eng == nullptr || !eng->mesh().isCell(node->cell))
        return -1;
    return eng->mesh().cellAttribute(node->cell);
}

const uint32_t* CPathTracker::nodeAttributeRecord(int32_t offset) const {
    const int32_t attribute = nodeAttribute(offset);
    return attribute >= 0 ? engine()->mesh().attributeRecord(attribute) : nullptr;
}

// Compares pointers, so an equal copy of an obstacle isn't found.
bool CPathTracker::nodeCellHasObstacle(int32_t offset, const S_BASE_OBSTACLE* obstacle) const {
    const S_PATH_NODE* node = nodeAtOffset(offset);
    const CPathEngine* eng = engine();
    if (node == nullptr || eng == nullptr || obstacle == nullptr || !eng->mesh().isCell(node->cell))
        return false;
    const S_CELL_OBSTACLES* list = eng->cellObstacles(node->cell);
    for (const S_OBSTACLE_CELL_ENTRY* entry = list != nullptr ? list->first : nullptr; entry != nullptr;
         entry = entry->next)
        if (entry->obstacle == obstacle)
            return true;
    return false;
}

// A negative filter visits all segments; otherwise both ends must be on that floor, which leaves
// out segments that change floors. The callback receives the filter value, not the segment's own
// floor.
void CPathTracker::visitSegments(void (*callback)(S_POINT2, S_POINT2, void*, int32_t), void* user,
                                 int32_t floorFilter) const {
    if (m_path == nullptr || callback == nullptr)
        return;
    for (const S_PATH_NODE* a = m_path->first; a != nullptr && a->next != nullptr; a = a->next)
        if (floorFilter < 0 || (a->floor == floorFilter && a->next->floor == floorFilter))
            callback(pointOf(a), pointOf(a->next), user, floorFilter);
}

} // namespace vxgl
