// One obstacle-aware step of a walker along its path: aim at the next node (shifted along the
// portal when obstacles cover it), then move freely, slide off an obstacle, follow a detour line
// around obstacles, or report the way blocked.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "vxgl/path/PathEngine.h"

namespace vxgl {

using namespace pathgeom;

namespace {

using StepGuard = std::lock_guard<std::recursive_mutex>;

constexpr float kPushScale = 0.1f;
// Smallest gap between a new detour point and either end of the segment it splits; any closer and
// the segment's midpoint is used instead.
constexpr float kMinDetourSpacing = 1.0f;

// Values for step.result. The tracker returns results of zero or less to its caller unchanged and
// replaces the positive ones with its own codes, so a new failure code has to be zero or less.
enum : int32_t {
    STEP_NONE = 1,
    STEP_AT_END = 2,
    STEP_WARP = 3,
    STEP_FREE = 4,
    STEP_AVOIDED = 5,
    STEP_BLOCKED = -2,
};

// Returns the first match in list order, which need not be the nearest obstacle. A null list
// counts as empty, and except leaves out one obstacle, such as the one being slid off.
S_BASE_OBSTACLE* firstContaining(const S_CELL_OBSTACLES* list, S_POINT2 p, float r,
                                 const S_BASE_OBSTACLE* except = nullptr) {
    for (const S_OBSTACLE_CELL_ENTRY* e = list != nullptr ? list->first : nullptr; e != nullptr; e = e->next)
        if (e->obstacle != except && e->obstacle->containsPoint(p, r))
            return e->obstacle;
    return nullptr;
}

S_BASE_OBSTACLE* firstHitting(const S_CELL_OBSTACLES* list, const S_SEGMENT2& s, float r) {
    for (const S_OBSTACLE_CELL_ENTRY* e = list != nullptr ? list->first : nullptr; e != nullptr; e = e->next)
        if (e->obstacle->hitsSegment(s, r))
            return e->obstacle;
    return nullptr;
}

int32_t listCount(const S_CELL_OBSTACLES* list) {
    return list != nullptr ? list->count : 0;
}

} // namespace

// Pushes the point along direction out of one obstacle after another, because leaving one can land
// it in the next. The number of listed obstacles caps the pushes, so the loop ends even when
// obstacles overlap. The point is changed in place and may have moved even when the result is
// false.
bool CPathEngine::pushOutOfObstacles(S_POINT2& point, S_POINT2 direction, int32_t floor, float r,
                                     const S_CELL_OBSTACLES* list, S_BASE_OBSTACLE**) const {
    const float len = length(direction);
    if (len <= 0.0f)
        return false;
    const float reach = m_mesh.header().extentX + m_mesh.header().extentY;
    const S_POINT2 far = add(point, scale(direction, reach / len));
    for (int32_t i = 0; i < listCount(list); ++i) {
        const S_BASE_OBSTACLE* obstacle = firstContaining(list, point, r);
        if (obstacle == nullptr)
            break;
        if (!obstacle->exitPoint(point, point, far, r, kPushScale))
            return false;
    }
    // A point clear of all obstacles still fails if no cell lies under it on this floor.
    return m_mesh.findCell(point, floor) >= 0;
}

void CPathEngine::stepAvoiding(CPathEngine* engine, S_PATH_STEP& step) {
    // The mutex is recursive, so a thread that already holds it can enter here.
    StepGuard guard(engine->m_lock);
    engine->stepAvoidingLocked(step);
}

// Starts from the straight line and splits a segment that hits an obstacle with a point pushed out
// to the given side, then shortens the result. On false, lineLength and m_detourCount[side] keep
// their old values, so test the result before reading them.
bool CPathEngine::buildDetour(int32_t side, S_PATH_STEP& step, S_POINT2 target, const S_CELL_OBSTACLES* list,
                              S_BASE_OBSTACLE** scratch, float& lineLength) {
    // The line's points in order; the engine's scratch list for this side holds them.
    S_DETOUR_POINT* line = m_detour[side];
    int32_t count = 2;
    line[0] = {-1, 1, step.position->x, step.position->y};
    line[1] = {0, -1, target.x, target.y};
    auto at = [&](int32_t i) { return S_POINT2{line[i].x, line[i].y}; };
    auto insert = [&](int32_t index, S_POINT2 p) {
        // Shifts from the tail so that no point is overwritten before it is copied. The count <
        // kDetourPoints test in the loop below leaves room for the added one.
        for (int32_t i = count; i > index; --i)
            line[i] = line[i - 1];
        line[index] = {index - 1, index + 1, p.x, p.y};
        ++count;
    };
    auto erase = [&](int32_t index) {
        for (int32_t i = index; i + 1 < count; ++i)
            line[i] = line[i + 1];
        --count;
    };
    const int32_t floor = step.node->floor;
    int32_t i = 0;
    // The index moves on only past a clear segment; after a split, the new first part is tested
    // again. The loop ends when the last segment is clear or the line holds kDetourPoints points.
    while (count < kDetourPoints && i + 1 < count) {
        const S_POINT2 a = at(i);
        const S_POINT2 b = at(i + 1);
        const S_BASE_OBSTACLE* obstacle = firstHitting(list, {a, b}, step.radius);
        if (obstacle == nullptr) {
            ++i;
            continue;
        }
        const S_POINT2 centre{obstacle->shape.x, obstacle->shape.y};
        S_POINT2 f = perpendicularFoot(lineThrough(a, b, false), centre);
        // From (0,0) to (10,0), an obstacle centred at (4,1) splits the segment at (4,0). Centred
        // at (0.5,1), its foot is only 0.5 from the start, so the midpoint (5,0) is taken.
        if (distance(f, a) < kMinDetourSpacing || distance(f, b) < kMinDetourSpacing || !isWithinBox(a, f, b))
            f = scale(add(a, b), 0.5f);
        const S_POINT2 d = sub(b, a);
        // Perpendicular to the segment: (10,0) gives (0,-10) for side 0 and (0,10) for side 1, so
        // the two lines bend opposite ways.
        const S_POINT2 direction = side == 0 ? S_POINT2{d.y, -d.x} : S_POINT2{-d.y, d.x};
        if (!pushOutOfObstacles(f, direction, floor, step.radius, list, scratch))
            return false;
        insert(i + 1, f);
    }
    // Drop points the line can do without.
    int32_t x = 0;
    while (x + 2 < count) {
        if (firstHitting(list, {at(x), at(x + 2)}, step.radius) == nullptr) {
            erase(x + 1);
            // Steps back because the longer segment just made may let the previous point skip its
            // neighbour too.
            x = std::max(x - 1, 0);
        } else {
            ++x;
        }
    }
    lineLength = 0.0f;
    for (int32_t k = 0; k + 1 < count; ++k)
        lineLength += distance(at(k), at(k + 1));
    line[count - 1].next = -1;
    m_detourCount[side] = count;
    return true;
}

// The caller must hold the engine's lock, since the detour lists belong to the engine and are
// overwritten here. The walker's position is read but not written; the outcome goes into result,
// out and outNode.
void CPathEngine::stepAvoidingLocked(S_PATH_STEP& step) {
    const S_POINT2 pos = *step.position;
    S_PATH_NODE* cur = step.node;
    S_PATH_NODE* next = cur != nullptr ? cur->next : nullptr;
    const float R = step.distance;
    const float r = step.radius;
    // Defaults for the early returns: the walker stays where it is, on the same node.
    step.out = pos;
    step.outNode = cur;
    if (cur == nullptr || R <= 0.0f) {
        step.result = STEP_NONE;
        return;
    }
    if (next == nullptr) {
        step.result = STEP_AT_END;
        return;
    }
    const S_POINT2 nextPoint{next->x, next->y};
    // Without a usable cell there are no obstacles to look up. A searched path jumps to the next
    // node whatever the distance; any other path moves straight toward it.
    if (cur->cell == -1 || !m_mesh.isCell(cur->cell)) {
        if (step.graph != 0) {
            step.result = STEP_WARP;
            step.outNode = next;
            step.out = nextPoint;
        } else {
            S_POINT2 moved = pos;
            step.outNode = moveToward(moved, nextPoint, R) ? next : cur;
            step.out = moved;
            step.result = STEP_FREE;
        }
        return;
    }
    const S_CELL_OBSTACLES* list = &m_cellObstacles[cur->cell];
    const int32_t pushes = listCount(list);

    // 4. The aim, shifted along the portal when obstacles cover it.
    S_POINT2 target = nextPoint;
    int32_t edge = 0;
    if (m_mesh.nearestEdge(cur->cell, nextPoint, next->cell != -1, edge)) {
        const int32_t n = m_mesh.cell(cur->cell).corners;
        S_POINT2 ends[2] = {m_mesh.corner(cur->cell, edge), m_mesh.corner(cur->cell, (edge + 1) % n)};
        // Both ends are drawn in by the radius, so the edge must be longer than twice that. With
        // radius 1, an edge of length 5 leaves the stretch from 1 to 4; one of length 1.5 leaves
        // the aim on the node.
        if (distance(ends[0], ends[1]) > 2.0f * r) {
            moveToward(ends[0], ends[1], r);
            moveToward(ends[1], ends[0], r);
            S_POINT2 candidates[2] = {target, target};
            bool kept[2] = {true, true};
            // One candidate is pushed toward each end of the edge. With nothing in the way both
            // stay on the node's point, and the choice below changes nothing.
            for (int32_t k = 0; k < 2; ++k) {
                for (int32_t made = 0; made < pushes; ++made) {
                    const S_BASE_OBSTACLE* obstacle = firstContaining(list, candidates[k], r);
                    if (obstacle == nullptr)
                        break;
                    if (!obstacle->exitPoint(candidates[k], candidates[k], ends[k], r, kPushScale)) {
                        kept[k] = false;
                        break;
                    }
                }
            }
            const S_PATH_NODE* after = next->next;
            // Counts the leg to the node after next as well, so the aim suits the turn that
            // follows and not just this leg.
            auto measure = [&](S_POINT2 c) {
                return distance(c, pos) + (after != nullptr ? distance(c, {after->x, after->y}) : 0.0f);
            };
            if (kept[0] && kept[1])
                target = measure(candidates[1]) < measure(candidates[0]) ? candidates[1] : candidates[0];
            else if (kept[0])
                target = candidates[0];
            else if (kept[1])
                target = candidates[1];
        }
    }

    S_POINT2 moved = pos;
    S_PATH_NODE* node = cur;
    if (step.detour == 0) {
        // 5. Straight toward the aim, sliding off the first obstacle it ends in.
        if (moveToward(moved, target, R))
            node = next;
        const S_BASE_OBSTACLE* obstacle = firstContaining(list, moved, r);
        if (obstacle == nullptr) {
            step.result = STEP_FREE;
            step.out = moved;
            step.outNode = node;
            return;
        }
        const S_POINT2 centre{obstacle->shape.x, obstacle->shape.y};
        S_POINT2 d = sub(moved, centre);
        // If the move ended on the obstacle's centre there is no outward direction, so the one
        // from the centre to the walker is used.
        if (length(d) <= kEpsilon)
            d = sub(pos, centre);
        const float dl = length(d);
        S_POINT2 exit = moved;
        const bool exited =
            dl > 0.0f &&
            obstacle->exitPoint(
                exit, centre, add(centre, scale(d, (m_mesh.header().extentX + m_mesh.header().extentY) / dl)),
                r, 0.0f);
        S_POINT2 direction = sub(exit, pos);
        // With no usable exit point, the attempted move is turned a quarter: (2,0) becomes (0,-2).
        if (!exited || length(direction) <= kEpsilon) {
            const S_POINT2 move = sub(moved, pos);
            direction = {move.y, -move.x};
        }
        const float len = length(direction);
        if (len <= 0.0f) {
            step.result = STEP_BLOCKED;
            return;
        }
        // The exit point only gives the heading; the step covers the full distance. From (0,0)
        // with the exit at (3,4) and distance 2, the walker gets to (1.2,1.6).
        moved = add(pos, scale(direction, R / len));
        // The obstacle being slid off is left out, because a step of this length may still end
        // inside it. Any other obstacle there blocks the step.
        if (firstContaining(list, moved, r, obstacle) != nullptr) {
            step.result = STEP_BLOCKED;
            step.out = moved;
            return;
        }
    } else {
        // 6. Detour lines on both sides; the shorter one is walked.
        float lengths[2] = {FLT_MAX, FLT_MAX};
        bool ok[2];
        for (int32_t side = 0; side < 2; ++side)
            ok[side] = buildDetour(side, step, target, list, nullptr, lengths[side]);
        int32_t chosen = -1;
        if (ok[0] && ok[1])
            chosen = lengths[1] < lengths[0] ? 1 : 0;
        else if (ok[0])
            chosen = 0;
        else if (ok[1])
            chosen = 1;
        if (chosen < 0) {
            step.result = STEP_BLOCKED;
            return;
        }
        const S_DETOUR_POINT* line = m_detour[chosen];
        const int32_t count = m_detourCount[chosen];
        float budget = R;
        bool reachedEnd = true;
        for (int32_t k = 0; k + 1 < count; ++k) {
            const S_POINT2 from{line[k].x, line[k].y};
            const S_POINT2 to{line[k + 1].x, line[k + 1].y};
            // With distance 5 and segments of 3 and 4, the first is covered whole and leaves 2,
            // which ends the walk halfway along the second.
            if (distance(moved, to) <= budget)
                moved = to;
            else
                moveToward(moved, to, budget);
            budget -= distance(from, to);
            if (budget < 0.0f) {
                // Running out of distance on the last segment still counts as arrival if
                // moveToward put the walker exactly on its end.
                reachedEnd = k + 2 == count && moved.x == to.x && moved.y == to.y;
                break;
            }
        }
        if (reachedEnd)
            node = next;
    }
    // 7. A searched path never leaves the mesh.
    if (step.graph != 0 && m_mesh.findCell(moved, cur->floor) < 0) {
        // out and outNode still hold the starting values here, so the rejected move isn't passed
        // on.
        step.result = STEP_BLOCKED;
        return;
    }
    // Detour mode reports this even when the line turned out straight.
    step.result = STEP_AVOIDED;
    step.out = moved;
    step.outNode = node;
}

} // namespace vxgl
