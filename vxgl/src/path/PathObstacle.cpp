// Circle and polygon obstacles, their registration in the cells they may touch and the engine's
// obstacle queries.
#include "vxgl/path/PathObstacle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "vxgl/path/PathEngine.h"

namespace vxgl {

using namespace pathgeom;

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr float kTwoPi = 6.2831853f;

// Inside when the point lies strictly to the right of every edge (outside to the left).
bool insidePolygon(const S_POINT2* world, int32_t n, S_POINT2 p) {
    // Starting from the last corner makes the first pass test the closing edge, so no index has to
    // wrap. It also reads world[n - 1] before any check, so n must be at least 1; the callers
    // return early below three corners.
    S_POINT2 previous = world[n - 1];
    for (int32_t i = 0; i < n; ++i) {
        // Writing the test as a negated "less than" makes a point exactly on an edge count as
        // outside, and a NaN coordinate as well.
        if (!(cross(sub(previous, p), sub(world[i], p)) < 0.0f))
            return false;
        previous = world[i];
    }
    return true;
}

// Same walk as insidePolygon, but a cross product that compareApprox treats as equal to zero still
// passes, so points on the outline are accepted. hitsSegment relies on this to count a segment end
// that merely touches.
bool insideOrOnPolygon(const S_POINT2* world, int32_t n, S_POINT2 p) {
    S_POINT2 previous = world[n - 1];
    for (int32_t i = 0; i < n; ++i) {
        if (compareApprox(cross(sub(previous, p), sub(world[i], p)), 0.0f) > 0)
            return false;
        previous = world[i];
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shapes

void S_BASE_OBSTACLE::setTransform(S_POINT2 position, int32_t newFloor, float angle) {
    // The floor is stored in eight bits, so a value outside 0 to 255 wraps: 256 would be stored as
    // 0.
    floor = uint8_t(newFloor);
    shape.x = position.x;
    shape.y = position.y;
    // The negated angle keeps this in step with setTransformByDirection, where sine is the
    // direction's x and cosine its y. Angle 0 gives sine 0 and cosine 1, the direction (0, 1); a
    // quarter turn gives sine -1 and cosine 0, the direction (-1, 0).
    shape.sine = std::sin(-angle);
    shape.cosine = std::cos(-angle);
}

float S_BASE_OBSTACLE::setTransformByDirection(S_POINT2 position, int32_t newFloor, S_POINT2 direction) {
    floor = uint8_t(newFloor);
    shape.x = position.x;
    shape.y = position.y;
    const float len = length(direction);
    // A zero direction has no heading and would divide by zero, so the previous rotation stays
    // while position and floor still change. The caller can recognise this case by the returned
    // length of 0.
    if (len > 0.0f) {
        shape.sine = direction.x / len;
        shape.cosine = direction.y / len;
    }
    return len;
}

// An obstacle that blocks nothing is left at once, so the start point itself is the exit. Both
// shapes fall back to this when disabled.
bool S_BASE_OBSTACLE::exitPoint(S_POINT2& out, S_POINT2 from, S_POINT2, float, float) const {
    out = from;
    return true;
}

// The result is the gap left after taking off both radii, so it turns negative when the widened
// segment overlaps the circle. The enabled flag plays no part in the distance methods.
float S_CIRCLE_OBSTACLE::distanceToSegment(const S_SEGMENT2& s, float r) const {
    return pointSegmentDistance(s, {shape.x, shape.y}) - radius - r;
}

float S_CIRCLE_OBSTACLE::distanceToPoint(S_POINT2 p, float r) const {
    return distance(p, {shape.x, shape.y}) - radius - r;
}

bool S_CIRCLE_OBSTACLE::hitsSegment(const S_SEGMENT2& s, float r) const {
    if (enabled == 0)
        return false;
    // Only a distance clearly below the summed radii is a hit, so a segment that just grazes the
    // circle passes. containsPoint differs: it includes the boundary.
    return compareApprox(pointSegmentDistance(s, {shape.x, shape.y}), radius + r) < 0;
}

bool S_CIRCLE_OBSTACLE::containsPoint(S_POINT2 p, float r) const {
    if (enabled == 0)
        return false;
    const float grown = radius + r;
    return grown * grown >= squaredDistance(p, {shape.x, shape.y});
}

bool S_CIRCLE_OBSTACLE::exitPoint(S_POINT2& out, S_POINT2 from, S_POINT2 to, float r, float push) const {
    if (enabled == 0)
        return S_BASE_OBSTACLE::exitPoint(out, from, to, r, push);
    const float grown = radius + r;
    const S_POINT2 centre{shape.x, shape.y};
    const S_LINE2 line = lineThrough(from, to, true);
    // With the line's coefficients normalised, g is the signed distance from the centre to the
    // line. If its size reaches the grown radius, the line misses or only touches the circle and
    // there is no exit; past this check the square root below has a positive argument.
    const float g = line.a * centre.x + line.b * centre.y + line.c;
    if (grown <= std::fabs(g))
        return false;
    const float len = distance(from, to);
    if (len <= 0.0f)
        return false;
    // Half the chord cut from the line, by Pythagoras, stretched by push. With radius 4, r 1 and
    // the centre 3 away from the line, h is sqrt(25 - 9) = 4; a push of 0.25 makes it 5.
    const float h = std::sqrt(grown * grown - g * g) * (1.0f + push);
    const S_POINT2 foot = perpendicularFoot(line, centre);
    // Going from the foot of the perpendicular towards the target picks the far crossing, where
    // the path leaves the circle, and not the one where it enters.
    const S_POINT2 point = add(foot, scale(sub(to, from), h / len));
    // The maths above treats the path as an endless line. An exit outside the box spanned by the
    // two ends is not on the path, for instance when the target itself lies inside the circle.
    if (!isWithinBox(from, point, to))
        return false;
    out = point;
    return true;
}

int32_t S_CIRCLE_OBSTACLE::worldCorners(S_POINT2 out[kObstacleMaxCorners]) const {
    S_TRANSFORM2 t = shape;
    // Scaling the rotation to unit length keeps the corners at exactly the radius from the centre.
    // A rotation of zero length is left as it is, to avoid dividing by zero.
    const float n = std::sqrt(t.sine * t.sine + t.cosine * t.cosine);
    if (n > 0.0f) {
        t.sine /= n;
        t.cosine /= n;
    }
    for (int32_t i = 0; i < kObstacleMaxCorners; ++i) {
        // Corners are spaced evenly around the circle, starting at local (0, radius). They lie on
        // the circle, so the edges between them cut slightly inside it.
        const float a = -float(i) * kTwoPi / float(kObstacleMaxCorners);
        out[i] = transform(t, {radius * std::sin(a), radius * std::cos(a)});
    }
    return kObstacleMaxCorners;
}

S_POLYGON_OBSTACLE::S_POLYGON_OBSTACLE(const S_POINT2* local, int32_t count) {
    // Clamping keeps the copy below inside the fixed array whatever count is passed; unused slots
    // are zeroed.
    cornerCount = std::clamp(count, 0, kObstacleMaxCorners);
    for (int32_t i = 0; i < kObstacleMaxCorners; ++i)
        corners[i] = i < cornerCount ? local[i] : S_POINT2{0.0f, 0.0f};
}

// Grows the outline by pushing each edge out along its left normal and intersecting neighbouring
// edges again. This needs the interior on the right of each edge, the same order insidePolygon
// expects; the opposite order would shrink the shape. For the square (-1,-1), (-1,1), (1,1),
// (1,-1) and r 1, the first edge moves to x = -2, the second to y = 2, and the corner (-1,1)
// becomes (-2,2).
void S_POLYGON_OBSTACLE::inflate(float r, S_POINT2 out[kObstacleMaxCorners]) const {
    const int32_t n = cornerCount;
    S_POINT2 moved[kObstacleMaxCorners][2];
    for (int32_t i = 0; i < n; ++i) {
        const S_POINT2 a = corners[i];
        const S_POINT2 b = corners[(i + 1) % n];
        const S_POINT2 d = sub(b, a);
        const float len = length(d);
        // Two equal neighbouring corners give an edge with no direction; the zero normal leaves it
        // in place and avoids a division by zero.
        const S_POINT2 normal = len > 0.0f ? S_POINT2{-d.y / len, d.x / len} : S_POINT2{0.0f, 0.0f};
        moved[i][0] = add(a, scale(normal, r));
        moved[i][1] = add(b, scale(normal, r));
    }
    for (int32_t i = 0; i < n; ++i) {
        // Corner i joins the moved edge ending there (i - 1) and the one starting there (i).
        const int32_t before = (i + n - 1) % n;
        const S_LINE2 l1 = lineThrough(moved[before][0], moved[before][1], true);
        const S_LINE2 l2 = lineThrough(moved[i][0], moved[i][1], true);
        S_POINT2 x;
        // When the two moved edges have no single crossing, as with parallel neighbours, the
        // corner falls back to its original, ungrown position.
        out[i] = lineIntersection(l1, l2, x) ? x : corners[i];
    }
}

// Largest distance of a corner from the local origin. It does not depend on the rotation, so
// containsPoint can use it before transforming any corner.
float S_POLYGON_OBSTACLE::boundingRadius(const S_POINT2* local) const {
    float r = 0.0f;
    for (int32_t i = 0; i < cornerCount; ++i)
        r = std::max(r, length(local[i]));
    return r;
}

int32_t S_POLYGON_OBSTACLE::worldCorners(S_POINT2 out[kObstacleMaxCorners]) const {
    for (int32_t i = 0; i < cornerCount; ++i)
        out[i] = transform(shape, corners[i]);
    return cornerCount;
}

// Measures to the outline edges, not to the filled area as the circle does with its negative
// results. Without corners the loop does not run and the result stays near FLT_MAX, meaning
// nothing is close.
float S_POLYGON_OBSTACLE::distanceToSegment(const S_SEGMENT2& s, float r) const {
    S_POINT2 world[kObstacleMaxCorners];
    const int32_t n = worldCorners(world);
    float best = FLT_MAX;
    for (int32_t i = 0; i < n; ++i)
        best = std::min(best, segmentDistance(s, {world[(i + n - 1) % n], world[i]}));
    return best - r;
}

float S_POLYGON_OBSTACLE::distanceToPoint(S_POINT2 p, float r) const {
    S_POINT2 world[kObstacleMaxCorners];
    const int32_t n = worldCorners(world);
    float best = FLT_MAX;
    for (int32_t i = 0; i < n; ++i)
        best = std::min(best, pointSegmentDistance({world[(i + n - 1) % n], world[i]}, p));
    return best - r;
}

bool S_POLYGON_OBSTACLE::containsPoint(S_POINT2 p, float r) const {
    if (enabled == 0 || cornerCount < 3)
        return false;
    S_POINT2 grown[kObstacleMaxCorners];
    inflate(r, grown);
    // Cheap rejection: a point farther from the obstacle's position than the farthest grown corner
    // cannot be inside, so the corner transforms and edge tests are skipped.
    if (distance(p, {shape.x, shape.y}) > boundingRadius(grown))
        return false;
    S_POINT2 world[kObstacleMaxCorners];
    for (int32_t i = 0; i < cornerCount; ++i)
        world[i] = transform(shape, grown[i]);
    return insidePolygon(world, cornerCount, p);
}

bool S_POLYGON_OBSTACLE::hitsSegment(const S_SEGMENT2& s, float r) const {
    if (enabled == 0 || cornerCount < 3)
        return false;
    S_POINT2 grown[kObstacleMaxCorners];
    inflate(r, grown);
    S_POINT2 world[kObstacleMaxCorners];
    for (int32_t i = 0; i < cornerCount; ++i)
        world[i] = transform(shape, grown[i]);
    // The ends are tested first because a segment lying wholly inside crosses no edge, and the
    // loop below would miss it.
    if (insideOrOnPolygon(world, cornerCount, s.a) || insideOrOnPolygon(world, cornerCount, s.b))
        return true;
    for (int32_t i = 0; i < cornerCount; ++i)
        if (classifySegments(s, {world[(i + cornerCount - 1) % cornerCount], world[i]}) == 1)
            return true;
    return false;
}

bool S_POLYGON_OBSTACLE::exitPoint(S_POINT2& out, S_POINT2 from, S_POINT2 to, float r, float push) const {
    if (enabled == 0)
        return S_BASE_OBSTACLE::exitPoint(out, from, to, r, push);
    if (cornerCount < 3)
        return false;
    S_POINT2 grown[kObstacleMaxCorners];
    inflate(r, grown);
    for (int32_t i = 0; i < cornerCount; ++i) {
        const S_POINT2 a = transform(shape, grown[(i + cornerCount - 1) % cornerCount]);
        const S_POINT2 b = transform(shape, grown[i]);
        S_POINT2 x;
        // Edges are tried in corner order, beginning with the closing one, and the first that
        // meets the path decides. A path that starts inside a convex outline and ends outside
        // leaves it at a single point.
        if (segmentIntersection({from, to}, {a, b}, x)) {
            // Here push is a fraction of the distance from the obstacle's position to the
            // crossing, whereas the circle applies it to the half chord. With push 0.1 and a
            // crossing 5 units away, the amount is 0.5 towards the target.
            moveToward(x, to, push * distance({shape.x, shape.y}, x));
            out = x;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The engine's obstacles

S_BASE_OBSTACLE* CPathEngine::createCircleObstacle(float radius) {
    Guard guard(m_lock);
    void* memory = m_fragments.allocate(kCircleObstacleBytes);
    if (memory == nullptr)
        return nullptr;
    // The object is built inside memory from m_fragments, so it must be released through
    // destroyObstacle and not with delete.
    S_BASE_OBSTACLE* obstacle = new (memory) S_CIRCLE_OBSTACLE(radius);
    linkObstacle(obstacle);
    registerObstacle(obstacle);
    return obstacle;
}

S_BASE_OBSTACLE* CPathEngine::createPolygonObstacle(const S_POINT2* corners, int32_t count) {
    Guard guard(m_lock);
    // One or two corners are accepted, but such an obstacle has no interior: containsPoint and
    // hitsSegment report false for it. The constructor copies the corners, so the caller's array
    // need not outlive the call.
    if (corners == nullptr || count <= 0 || count > kObstacleMaxCorners)
        return nullptr;
    void* memory = m_fragments.allocate(kPolygonObstacleBytes);
    if (memory == nullptr)
        return nullptr;
    S_BASE_OBSTACLE* obstacle = new (memory) S_POLYGON_OBSTACLE(corners, count);
    linkObstacle(obstacle);
    registerObstacle(obstacle);
    return obstacle;
}

// A new obstacle goes in right after the list's head (the first obstacle made stays the head).
void CPathEngine::linkObstacle(S_BASE_OBSTACLE* obstacle) {
    if (m_obstacles == nullptr) {
        m_obstacles = obstacle;
        return;
    }
    m_obstacles->insertAfter(obstacle);
}

// Adds the obstacle to the list of each candidate cell on its floor. The obstacle must hold no
// cell records at this point, or cells would list it twice; the move methods therefore unregister
// first. Every early return leaves it in the engine's list but in no cell.
void CPathEngine::registerObstacle(S_BASE_OBSTACLE* obstacle) {
    if (obstacle->floor == kObstacleNoFloor || !m_mesh.isFloor(obstacle->floor))
        return;
    const int32_t floor = obstacle->floor;
    const S_PATH_GRID& g = m_mesh.grid(floor);
    // One bit per cell of this floor, counted from the floor's first cell. The loop below adds
    // firstCell back: with firstCell 100, bit 7 means cell 107.
    CLocalBitSet set(m_allocator, g.cellCount);
    if (!set.valid())
        return;
    bool any = false;
    if (obstacle->getType() == OBSTACLE_CIRCLE) {
        const auto* circle = static_cast<const S_CIRCLE_OBSTACLE*>(obstacle);
        any = m_mesh.circleCandidates(set, {obstacle->shape.x, obstacle->shape.y}, circle->radius, floor);
    } else if (obstacle->getType() == OBSTACLE_POLYGON) {
        const auto* polygon = static_cast<const S_POLYGON_OBSTACLE*>(obstacle);
        any = m_mesh.polygonCandidates(set, polygon->corners, polygon->cornerCount, obstacle->shape, floor);
    }
    if (!any)
        return;
    for (int32_t b = set.next(-1); b >= 0 && b < g.cellCount; b = set.next(b)) {
        const int32_t cell = g.firstCell + b;
        // Each registration is a pair: one record in the cell's list pointing to the obstacle, and
        // one in the obstacle's list naming the cell. If either allocation fails, the other is
        // given back and the cell is skipped, so unregisterObstacle can rely on finding both.
        auto* entry = static_cast<S_OBSTACLE_CELL_ENTRY*>(m_fragments.allocate(16));
        auto* back = static_cast<S_OBSTACLE_LIST_ENTRY*>(m_fragments.allocate(16));
        if (entry == nullptr || back == nullptr) {
            if (entry != nullptr)
                m_fragments.free(entry);
            if (back != nullptr)
                m_fragments.free(back);
            continue;
        }
        S_CELL_OBSTACLES& list = m_cellObstacles[cell];
        *entry = {nullptr, obstacle};
        // Following the address of each next pointer lets the empty list and the append share one
        // path, and keeps the cell's obstacles in registration order.
        S_OBSTACLE_CELL_ENTRY** tail = &list.first;
        while (*tail != nullptr)
            tail = &(*tail)->next;
        *tail = entry;
        ++list.count;
        *back = {obstacle->cells, int16_t(cell)};
        // The cell number is narrowed to 16 bits in this record, so it must not exceed 32767 for
        // unregisterObstacle to reach the same list again.
        obstacle->cells = back;
    }
}

// Uses the obstacle's own cell records, not its shape or floor, so it works whatever the transform
// now says and does nothing for an obstacle in no cell.
void CPathEngine::unregisterObstacle(S_BASE_OBSTACLE* obstacle) {
    for (S_OBSTACLE_LIST_ENTRY* back = obstacle->cells; back != nullptr;) {
        // Read before the record is freed at the end of the pass.
        S_OBSTACLE_LIST_ENTRY* nextBack = back->next;
        S_CELL_OBSTACLES& list = m_cellObstacles[back->cell];
        for (S_OBSTACLE_CELL_ENTRY** link = &list.first; *link != nullptr; link = &(*link)->next) {
            if ((*link)->obstacle == obstacle) {
                S_OBSTACLE_CELL_ENTRY* entry = *link;
                *link = entry->next;
                m_fragments.free(entry);
                --list.count;
                break;
            }
        }
        if (list.count == 0)
            list.first = nullptr;
        m_fragments.free(back);
        back = nextBack;
    }
    obstacle->cells = nullptr;
}

void CPathEngine::destroyObstacle(S_BASE_OBSTACLE* obstacle) {
    if (obstacle == nullptr)
        return;
    Guard guard(m_lock);
    unregisterObstacle(obstacle);
    // The head has to move on before unlink, while the obstacle's next pointer is still intact.
    // Comparing with m_obstacles leaves the list alone when an obstacle already cut loose by
    // detachAllObstacles is destroyed.
    if (obstacle->previous == nullptr && m_obstacles == obstacle)
        m_obstacles = obstacle->next;
    obstacle->unlink();
    obstacle->~S_BASE_OBSTACLE();
    m_fragments.free(obstacle);
}

// Takes the obstacles out of the cells and out of the list without destroying them; their memory
// stays allocated, and each can still be passed to destroyObstacle.
void CPathEngine::detachAllObstacles() {
    Guard guard(m_lock);
    for (S_BASE_OBSTACLE* obstacle = m_obstacles; obstacle != nullptr;) {
        S_BASE_OBSTACLE* next = obstacle->next;
        unregisterObstacle(obstacle);
        obstacle->previous = obstacle->next = nullptr;
        obstacle = next;
    }
    m_obstacles = nullptr;
}

void CPathEngine::moveObstacle(S_BASE_OBSTACLE* obstacle, S_POINT2 position, int32_t floor, float angle) {
    if (obstacle == nullptr)
        return;
    Guard guard(m_lock);
    // Old cell records go first and new ones are made only after the transform is set, since
    // registerObstacle picks cells from the current position and floor.
    unregisterObstacle(obstacle);
    obstacle->setTransform(position, floor, angle);
    registerObstacle(obstacle);
}

void CPathEngine::moveObstacleByDirection(S_BASE_OBSTACLE* obstacle, S_POINT2 position, int32_t floor,
                                          S_POINT2 direction) {
    if (obstacle == nullptr)
        return;
    Guard guard(m_lock);
    unregisterObstacle(obstacle);
    obstacle->setTransformByDirection(position, floor, direction);
    registerObstacle(obstacle);
}

// Only the outputs that suit the type are written: radius for a circle, count and corners for a
// polygon. Corners come back in local coordinates, and the array needs room for up to
// kObstacleMaxCorners.
int32_t CPathEngine::getObstacleShape(const S_BASE_OBSTACLE* obstacle, float* radius, int32_t* count,
                                      S_POINT2* corners) const {
    if (obstacle == nullptr)
        return OBSTACLE_NONE;
    if (obstacle->getType() == OBSTACLE_CIRCLE) {
        if (radius != nullptr)
            *radius = static_cast<const S_CIRCLE_OBSTACLE*>(obstacle)->radius;
    } else if (obstacle->getType() == OBSTACLE_POLYGON) {
        const auto* polygon = static_cast<const S_POLYGON_OBSTACLE*>(obstacle);
        if (count != nullptr)
            *count = polygon->cornerCount;
        if (corners != nullptr)
            std::copy(polygon->corners, polygon->corners + polygon->cornerCount, corners);
    }
    return obstacle->getType();
}

bool CPathEngine::getObstacleTransform(const S_BASE_OBSTACLE* obstacle, S_POINT2* position, int32_t* floor,
                                       S_POINT2* rotation) const {
    if (obstacle == nullptr)
        return false;
    if (position != nullptr)
        *position = {obstacle->shape.x, obstacle->shape.y};
    if (floor != nullptr)
        *floor = obstacle->floor;
    if (rotation != nullptr)
        *rotation = obstacle->getRotation();
    return true;
}

// Given an obstacle, tests that one alone; given null, walks the engine's whole list. Since the
// cell lists are not consulted, obstacles that got no cell record are found too.
bool CPathEngine::isPointBlocked(S_POINT2 p, int32_t floor, float r, const S_BASE_OBSTACLE* obstacle) {
    Guard guard(m_lock);
    if (obstacle != nullptr)
        return obstacle->floor == floor && obstacle->enabled != 0 && obstacle->containsPoint(p, r);
    for (const S_BASE_OBSTACLE* o = m_obstacles; o != nullptr; o = o->next)
        if (o->floor == floor && o->enabled != 0 && o->containsPoint(p, r))
            return true;
    return false;
}

bool CPathEngine::isSegmentBlocked(S_POINT2 p, S_POINT2 q, int32_t floor, float r,
                                   const S_BASE_OBSTACLE* obstacle) {
    Guard guard(m_lock);
    if (obstacle != nullptr)
        return obstacle->floor == floor && obstacle->enabled != 0 && obstacle->hitsSegment({p, q}, r);
    for (const S_BASE_OBSTACLE* o = m_obstacles; o != nullptr; o = o->next)
        if (o->floor == floor && o->enabled != 0 && o->hitsSegment({p, q}, r))
            return true;
    return false;
}

// Tests just the obstacles of one cell list; a null list gives 0. With out null it only counts,
// otherwise out needs room for every match, at most the list's length. Floors are not compared
// here, and disabled obstacles drop out inside containsPoint.
int32_t CPathEngine::obstaclesAtPoint(S_POINT2 p, float r, const S_CELL_OBSTACLES* list,
                                      S_BASE_OBSTACLE** out) const {
    int32_t count = 0;
    for (const S_OBSTACLE_CELL_ENTRY* e = list != nullptr ? list->first : nullptr; e != nullptr;
         e = e->next) {
        if (e->obstacle->containsPoint(p, r)) {
            if (out != nullptr)
                out[count] = e->obstacle;
            ++count;
        }
    }
    return count;
}

// An obstacle is listed in each cell it may touch, so a caller joining the results of several
// cells can meet the same one more than once.
int32_t CPathEngine::obstaclesOnSegment(const S_SEGMENT2& s, float r, const S_CELL_OBSTACLES* list,
                                        S_BASE_OBSTACLE** out) const {
    int32_t count = 0;
    for (const S_OBSTACLE_CELL_ENTRY* e = list != nullptr ? list->first : nullptr; e != nullptr;
         e = e->next) {
        if (e->obstacle->hitsSegment(s, r)) {
            if (out != nullptr)
                out[count] = e->obstacle;
            ++count;
        }
    }
    return count;
}

void CPathEngine::forEachObstacleEdge(const S_BASE_OBSTACLE* obstacle,
                                      void (*callback)(S_POINT2, S_POINT2, void*), void* user) const {
    if (obstacle == nullptr || callback == nullptr)
        return;
    S_POINT2 world[kObstacleMaxCorners];
    const int32_t n = obstacle->worldCorners(world);
    // The closing edge, from the last corner to the first, is reported first. Circles arrive as
    // the polygon built by their worldCorners, and disabled obstacles are reported as well.
    for (int32_t i = 0; i < n; ++i)
        callback(world[(i + n - 1) % n], world[i], user);
}

} // namespace vxgl
