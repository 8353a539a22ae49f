// Ray casts against height fields.
#include "vxgl/collision/HeightFieldRayCast.h"

#include <cmath>

#include "vxgl/collision/HeightFieldQuery.h"
#include "vxgl/collision/RayRoutines.h"
#include "vxgl/collision/SegmentTriangle.h"

namespace vxgl {

namespace {

constexpr float kHeightFieldNoHitDistanceSq = 3.4028235e38f;

S_COLL_BOUNDS gridBox(const CHeightField& grid) {
    S_COLL_BOUNDS box;
    box.max = CollVector(grid.getWidth(), grid.getMaxHeight() + 1.0f, grid.getDepth(), 0.0f);
    box.min = CollVector(0.0f, grid.getMinHeight() - 1.0f, 0.0f, 0.0f);
    widenFlatBounds(box);
    return box;
}

bool isOutside(const S_COLL_BOUNDS& box, const CollVector& p) {
    for (int k = 0; k < 3; ++k)
        if (getComponent(p, k) <= getComponent(box.min, k) - COLL_EPSILON ||
            getComponent(p, k) >= getComponent(box.max, k) + COLL_EPSILON)
            return true;
    return false;
}

// True when the surface lies at or above the point (grid coordinates). Compared in world heights,
// and through the patch, which evaluates a point on the grid's far edge with that edge's heights: a
// ray entering through a far face must not be judged against the heights one row or column back.
bool surfaceAbove(const CHeightField& grid, const CollVector& p) {
    S_HEIGHT_FIELD_PATCH patch;
    patch.init(&grid);
    patch.locate(p.x() - grid.getOffsetX(), p.z() - grid.getOffsetZ());
    return patch.getHeight() >= p.y() - grid.getOffsetY();
}

void orderedCells(const CHeightField& grid, const CollVector& a, const CollVector& b, uint32_t& c0, uint32_t& c1,
                  uint32_t& r0, uint32_t& r1) {
    uint32_t ca, ra, cb, rb;
    getHeightFieldCell(grid, ca, ra, a.x(), a.z());
    getHeightFieldCell(grid, cb, rb, b.x(), b.z());
    c0 = ca < cb ? ca : cb;
    c1 = ca < cb ? cb : ca;
    r0 = ra < rb ? ra : rb;
    r1 = ra < rb ? rb : ra;
}

} // namespace

void S_COLL_HF_RAY_QUERY::init(const CHeightField* field, const S_COLL_RAY& worldRay) {
    grid = field;
    ray = worldRay;
    field->worldToLocal(ray.origin.x(), ray.origin.y(), ray.origin.z());
    maxLength = 0.0f;
}

bool S_COLL_HF_RAY_QUERY::clip(CollVector& entry, CollVector& exit) {
    const S_COLL_BOUNDS box = gridBox(*grid);
    // A limit that the way to the box uses up exactly leaves a limit of 0, which must not turn into
    // "no limit": whether a limit applies is kept apart from what is left of it.
    const bool limited = maxLength > 0.0f;
    S_COLL_SLAB_HIT slab;
    if (isOutside(box, ray.origin)) {
        if (!hitBoundsSlabs(slab, box, ray))
            return false;
        entry = withW(addScaled4(ray.origin, ray.direction, slab.t), 1.0f);
        const float d = length3(sub3(entry, ray.origin));
        if (limited && maxLength < d)
            return false;
        maxLength -= d;
        const float reach = 2.0f * length3(sub3(box.max, box.min));
        S_COLL_RAY back{addScaled4(entry, ray.direction, reach),
                        CollVector(-ray.direction.x(), -ray.direction.y(), -ray.direction.z(), -ray.direction.w())};
        exit = back.origin;
        if (hitBoundsSlabs(slab, box, back))
            exit = withW(addScaled4(back.origin, back.direction, slab.t), 1.0f);
    } else {
        entry = ray.origin;
        exit = ray.origin;
        if (hitBoundsSlabs(slab, box, ray))
            exit = withW(addScaled4(ray.origin, ray.direction, slab.t), 1.0f);
    }
    if (limited) {
        const float left = maxLength > 0.0f ? maxLength : 0.0f;
        if (left < length3(sub3(exit, entry)))
            exit = addScaled4(entry, ray.direction, left);
    }
    entry.w() = 0.0f;
    exit.w() = 0.0f;
    return true;
}

bool S_COLL_HF_RAY_QUERY::march(const CollVector& entry, const CollVector& exit, CollVector& previous,
                                CollVector& current) const {
    const float s = grid->getCellSize();
    const CollVector span = sub3(exit, entry);
    const double length = length3(span);
    if (!std::isfinite(length))
        return false;
    // One step per cell size along the ray, but never more than the cells the march crosses (a
    // steep ray through a tall box would otherwise take any number of steps inside one cell).
    const double steps = std::floor(length / s) + 2.0;
    const double crossed = std::ceil(std::fabs(span.x()) / s) + std::ceil(std::fabs(span.z()) / s) + 2.0;
    // Nor more than the grid has cells along both axes: the march runs inside the clipped grid
    // box, so a span measured against a cell size the placement scales cannot ask for more.
    const double cells = double(grid->getCellsX()) + double(grid->getCellsZ()) + 2.0;
    const double bound = crossed < cells ? crossed : cells;
    const uint64_t n = uint64_t(steps < bound ? steps : bound);
    const bool side = surfaceAbove(*grid, entry);
    current = entry;
    previous = entry;
    for (uint64_t i = 1; i < n; ++i) {
        previous = current;
        current = addScaled4(current, ray.direction, s);
        if (i == n - 1)
            current = exit;
        if (surfaceAbove(*grid, current) != side)
            break;
    }
    return true;
}

bool S_COLL_HF_RAY_QUERY::marchAndCast(const CollVector& entry, const CollVector& exit) {
    CollVector previous, current;
    if (!march(entry, exit, previous, current))
        return false;
    uint32_t c0, c1, r0, r1;
    orderedCells(*grid, previous, current, c0, c1, r0, r1);
    float best = kHeightFieldNoHitDistanceSq;
    for (uint32_t r = r0; r <= r1; ++r)
        for (uint32_t c = c0; c <= c1; ++c) {
            S_COLL_TRIANGLE triangles[2];
            getHeightFieldCellTriangles(*grid, triangles, c, r);
            for (const S_COLL_TRIANGLE& t : triangles) {
                CollVector p;
                if (!hitTriangle(p, t, ray))
                    continue;
                const float d = lengthSquared3(sub3(p, ray.origin));
                if (d < best) {
                    best = d;
                    hitPoint = withW(p, 0.0f);
                    hitNormal = planeNormal(t.plane);
                }
            }
        }
    if (best > lengthSquared3(sub3(exit, ray.origin)))
        return false;
    grid->localToWorld(hitPoint);
    return true;
}

bool S_COLL_HF_RAY_QUERY::marchAndTest(const CollVector& entry, const CollVector& exit) {
    CollVector previous, current;
    if (!march(entry, exit, previous, current))
        return false;
    uint32_t c0, c1, r0, r1;
    orderedCells(*grid, previous, current, c0, c1, r0, r1);
    const S_COLL_SEGMENT step{previous, current};
    for (uint32_t r = r0; r <= r1; ++r)
        for (uint32_t c = c0; c <= c1; ++c) {
            S_COLL_TRIANGLE triangles[2];
            getHeightFieldCellTriangles(*grid, triangles, c, r);
            for (const S_COLL_TRIANGLE& t : triangles)
                if (testOverlap(t, step))
                    return true;
        }
    return false;
}

bool S_COLL_HF_RAY_QUERY::clipAndCast() {
    CollVector entry, exit;
    return clip(entry, exit) && marchAndCast(entry, exit);
}

bool S_COLL_HF_RAY_QUERY::clipAndTest() {
    CollVector entry, exit;
    return clip(entry, exit) && marchAndTest(entry, exit);
}

bool rayCastHeightField(CollVector& point, CollVector& normal, const S_COLL_HEIGHT_FIELD& shape, const S_COLL_RAY& ray,
                        const S_COLL_HF_RAY_OPTIONS* options) {
    S_COLL_HF_RAY_QUERY query;
    query.init(shape.data, ray);
    query.maxLength = options != nullptr ? options->maxLength : 0.0f;
    if (!query.clipAndCast())
        return false;
    point = withW(query.hitPoint, 1.0f);
    normal = query.hitNormal;
    return true;
}

bool rayTestHeightField(const S_COLL_HEIGHT_FIELD& shape, const S_COLL_RAY& ray, const S_COLL_HF_RAY_OPTIONS* options) {
    S_COLL_HF_RAY_QUERY query;
    query.init(shape.data, ray);
    query.maxLength = options != nullptr ? options->maxLength : 0.0f;
    return query.clipAndTest();
}

} // namespace vxgl
