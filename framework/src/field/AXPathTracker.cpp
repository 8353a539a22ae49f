// The framework path tracker over the field path map's engine.
#include "ambrix/field/AXPathTracker.h"

#include "ambrix/field/FieldPathMap.h"
#include "ambrix/memory/Memory.h"
#include "vxgl/path/PathEngineHandle.h"

namespace ambrix {

namespace {

const vxgl::S_ALLOC_TAG kTrackerTag{vxgl::ALLOC_CATEGORY_OBJECT, 0, nullptr};

// The path engine works on a plane, so world z becomes the point's second coordinate and the
// height is dropped: (3, 10, 7) gives {3, 7}.
vxgl::S_POINT2 planar(const Vector3& v) {
    return {v.xConst(), v.zConst()};
}

} // namespace

AXPathTracker::AXPathTracker(FieldPathMap* map) : m_map(map) {
    if (map == nullptr || map->getPathEngine() == nullptr)
        return;
    m_tracker = createObject<vxgl::CPathTracker>(getHeapByKind(HEAP_KIND_USER), kTrackerTag);
    if (m_tracker != nullptr)
        m_tracker->setUserData(&m_userValue);
}

AXPathTracker::~AXPathTracker() {
    // The tracker has to go back to the same heap the constructor took it from.
    destroyObject(m_tracker, getHeapByKind(HEAP_KIND_USER));
    m_tracker = nullptr;
}

// The engine is asked from the map on each call and not kept, so a map whose engine is gone makes
// the searches answer false.
vxgl::CPathEngineHandle* AXPathTracker::getPathEngine() const {
    return m_map != nullptr ? m_map->getPathEngine() : nullptr;
}

void AXPathTracker::setRadius(float radius) {
    if (m_tracker != nullptr)
        m_tracker->setRadius(radius);
}

float AXPathTracker::getRadius() const {
    return m_tracker != nullptr ? m_tracker->getRadius() : 0.0f;
}

// The tracker itself learns only whether smoothing is on; the count is kept here for smoothIfDue.
// A path already smoothed is not smoothed again with the new count, and 0 or less turns smoothing
// off.
void AXPathTracker::setSmoothing(int32_t passes) {
    m_smoothingPasses = passes;
    if (m_tracker != nullptr)
        m_tracker->setSmoothing(passes > 0);
}

bool AXPathTracker::findPath(const Vector3& from, int32_t fromFloor, const Vector3& to, int32_t toFloor,
                             bool immediate) {
    vxgl::CPathEngineHandle* engine = getPathEngine();
    if (m_tracker == nullptr || engine == nullptr)
        return false;
    // Both flags belong to the previous path, so they are cleared before the search, even if it
    // then fails.
    m_smoothed = false;
    m_active = false;
    vxgl::S_POINT2 p = planar(from);
    const vxgl::S_POINT2 q = planar(to);
    // A start outside the mesh of its floor is moved to the nearest point from which the target
    // can be reached; the search fails if there is none. The target itself is not corrected.
    if (!engine->findCell(p, fromFloor, nullptr) && !engine->nearestReachablePoint(p, p, q, fromFloor))
        return false;
    if (immediate)
        return engine->findPath(m_tracker, p, fromFloor, q, toFloor);
    return engine->requestPath(m_tracker, p, fromFloor, q, toFloor, 1);
}

bool AXPathTracker::findPathByPosition(const Vector3& from, const Vector3& to) {
    if (m_map == nullptr)
        return false;
    // A negative layer means the position lies on no floor, and no search is made then.
    const int32_t fromFloor = m_map->layerAt(from);
    const int32_t toFloor = m_map->layerAt(to);
    if (fromFloor < 0 || toFloor < 0)
        return false;
    return findPath(from, fromFloor, to, toFloor, false);
}

// Unlike findPath, this passes the start on as it is, without moving it onto the mesh, and lets
// the caller choose the priority.
bool AXPathTracker::requestPath(const Vector3& from, int32_t fromFloor, const Vector3& to, int32_t toFloor,
                                int32_t priority) {
    vxgl::CPathEngineHandle* engine = getPathEngine();
    if (m_tracker == nullptr || engine == nullptr)
        return false;
    m_smoothed = false;
    m_active = false;
    return engine->requestPath(m_tracker, planar(from), fromFloor, planar(to), toFloor, priority);
}

bool AXPathTracker::requestPathByPosition(const Vector3& from, const Vector3& to, int32_t priority) {
    if (m_map == nullptr)
        return false;
    const int32_t fromFloor = m_map->layerAt(from);
    const int32_t toFloor = m_map->layerAt(to);
    if (fromFloor < 0 || toFloor < 0)
        return false;
    return requestPath(from, fromFloor, to, toFloor, priority);
}

// With no tracker this answers true, so a caller waiting for the end doesn't wait forever; hasPath
// then answers false.
bool AXPathTracker::isFinished() const {
    return m_tracker == nullptr || m_tracker->isReady();
}

bool AXPathTracker::hasPath() const {
    return m_tracker != nullptr && m_tracker->hasPath();
}

// Polygon 0 is a valid answer, hence the test against 0 and not for truth.
bool AXPathTracker::isOnMesh(const Vector3& position, int32_t floor) const {
    return m_tracker != nullptr && m_map != nullptr && m_map->polygonAt(position, floor) >= 0;
}

// Shared by start and getRoute, so that whichever comes first smooths the path and the other
// leaves it alone. The caller must have checked m_tracker.
void AXPathTracker::smoothIfDue() {
    if (!m_smoothed && m_smoothingPasses > 0) {
        m_tracker->smoothPath(m_smoothingPasses);
        m_smoothed = true;
    }
}

bool AXPathTracker::start(bool obstacleAware, bool followHeight) {
    if (m_tracker == nullptr || !m_tracker->isReady() || !m_tracker->hasPath())
        return false;
    smoothIfDue();
    m_tracker->restart();
    m_obstacleAware = obstacleAware;
    m_followHeight = followHeight;
    // The walk begins at the path's first node, whose y is world z. Without a node it begins at
    // the origin on floor -1.
    const vxgl::S_PATH_NODE* first = m_tracker->getCurrentNode();
    m_positionX = first != nullptr ? first->x : 0.0f;
    m_positionZ = first != nullptr ? first->y : 0.0f;
    m_floor = first != nullptr ? first->floor : -1;
    m_active = true;
    return true;
}

int32_t AXPathTracker::step(Vector3& position, float distance) {
    if (m_tracker == nullptr)
        return vxgl::PATH_STEP_INVALID;
    // The walk runs from the stored point, not from the caller's position, which is only written.
    // Its y changes only when start asked to follow the height.
    vxgl::S_POINT2 p{m_positionX, m_positionZ};
    const int32_t result = m_obstacleAware ? m_tracker->stepAvoiding(p, m_floor, distance, true)
                                           : m_tracker->step(p, m_floor, distance);
    m_positionX = p.x;
    m_positionZ = p.y;
    position.x() = p.x;
    position.z() = p.y;
    if (m_followHeight) {
        float height = 0.0f;
        if (vxgl::CPathEngineHandle* engine = getPathEngine();
            engine != nullptr && !engine->heightAt(p, m_floor, &height))
            height = 0.0f;
        position.y() = height;
    }
    return result;
}

// Leaves route untouched when there is no finished path. Walking the nodes moves the tracker's
// current node to the end of the route, so a walk under way needs start again.
void AXPathTracker::getRoute(std::vector<Vector4>& route) {
    if (m_tracker == nullptr || !m_tracker->isReady() || !m_tracker->hasPath())
        return;
    smoothIfDue();
    route.clear();
    m_tracker->restart();
    const vxgl::S_PATH_NODE* node = m_tracker->getCurrentNode();
    route.emplace_back(node->x, m_tracker->nodeHeight(node, -1), node->y, 1.0f);
    vxgl::S_POINT2 p{node->x, node->y};
    int32_t floor = node->floor;
    for (int32_t i = 1; i < m_tracker->nodeCount(); ++i) {
        // The cell must be read before advancing, because the next node's height is taken with the
        // cell just left. With cells 4 and 9, node 1 is asked with 4; the first node has no cell
        // before it and passes -1.
        const int32_t previousCell = m_tracker->getCurrentNode()->cell;
        m_tracker->advanceNode(p, floor, nullptr);
        node = m_tracker->getCurrentNode();
        route.emplace_back(node->x, m_tracker->nodeHeight(node, previousCell), node->y, 1.0f);
    }
}

} // namespace ambrix
