// The grid's overlap and sweep queries: slab candidates, their stored boxes, then the caller's
// mask and filter and the exact test of the collision layer.
#include "vxgl/spatial/CollisionBpGrid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "vxgl/collision/CollisionObject.h"
#include "vxgl/collision/ObjectPairQueries.h"
#include "vxgl/collision/ShapeRayCast.h"

namespace vxgl {

namespace {

// The sweep never walks more steps than this; a longer walk takes wider steps.
constexpr uint64_t kBpSweepMaxSteps = 4096;

bool bpBoxesOverlap(const S_BP_BOX& box, const float max[3], const float min[3]) {
    for (int a = 0; a < 3; ++a)
        if (!(box.min[a] < max[a] && min[a] < box.max[a]))
            return false;
    return true;
}

// Calls visit(index) for every set bit below bitCount, in increasing order, until it answers false.
template <class Visit>
void visitBpBits(const uint32_t* bits, uint64_t bitCount, Visit&& visit) {
    for (uint64_t w = 0; w * 32 < bitCount; ++w) {
        uint32_t word = bits[w];
        while (word != 0) {
            const uint64_t index = w * 32 + uint64_t(__builtin_ctz(word));
            word &= word - 1;
            if (index >= bitCount || !visit(index))
                return;
        }
    }
}

// A query's two candidate bit sets: the caller's memory when it is given, aligned and large
// enough for the grid's objects, else sets of the query's own from the grid's allocator. The grid's
// own query bits are never used: binning writes them, and queries run side by side under the
// broad phase's shared lock.
class QueryBits {
public:
    QueryBits(IMemoryAllocator* allocator, uint64_t bitCount, void* memory, uint64_t bytes)
        : m_ownPrimary(allocator), m_ownSecondary(allocator) {
        const bool aligned = (reinterpret_cast<uintptr_t>(memory) & 3) == 0;
        if (memory != nullptr && aligned && bytes >= CCollisionBpGrid::queryBitBytes(bitCount)) {
            m_primary = static_cast<uint32_t*>(memory);
            m_secondary = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(memory) +
                                                      CCollisionBpGrid::querySecondSetOffset(bitCount));
            return;
        }
        const uint64_t words = (bitCount + 31) / 32;
        if (m_ownPrimary.resize(words) && m_ownSecondary.resize(words)) {
            m_primary = m_ownPrimary.data();
            m_secondary = m_ownSecondary.data();
        }
    }
    // The region's candidates; no bits when the query's own sets could not be had.
    uint64_t fill(const CCollisionBpGrid& grid, const float range[4]) const {
        return m_primary != nullptr ? grid.regionBits(range, m_primary, m_secondary) : 0;
    }
    const uint32_t* primary() const { return m_primary; }

private:
    BpBits m_ownPrimary, m_ownSecondary;
    uint32_t* m_primary = nullptr;
    uint32_t* m_secondary = nullptr;
};

} // namespace

bool CCollisionBpGrid::passesMask(const CCollisionObject& candidate, uint64_t mask, uint8_t maskMode) {
    if (mask == 0)
        return true;
    const bool meets = (candidate.getGroupBits() & mask) != 0;
    return maskMode == 0 ? !meets : meets;
}

uint64_t CCollisionBpGrid::queryOverlaps(const S_BP_OVERLAP_QUERY& query) const {
    if (query.object == nullptr || query.results == nullptr || query.capacity == 0)
        return 0;
    S_COLL_BOUNDS bounds;
    query.object->getBounds(bounds);
    float max[3] = {bounds.max.x(), bounds.max.y(), bounds.max.z()};
    float min[3] = {bounds.min.x(), bounds.min.y(), bounds.min.z()};
    for (int a = 0; a < 3; ++a) {
        // Touching the grid bounds still counts.
        if (max[a] < m_gridBounds.min[a] || m_gridBounds.max[a] < min[a])
            return 0;
    }
    const bool finite = std::all_of(max, max + 3, [](float v) { return std::isfinite(v) && v != FLT_MAX; }) &&
                        std::all_of(min, min + 3, [](float v) { return std::isfinite(v) && v != FLT_MAX; });
    if (!finite)
        return 0;
    const float range[4] = {min[m_primaryAxis], max[m_primaryAxis], min[m_secondaryAxis], max[m_secondaryAxis]};
    const QueryBits bits(m_allocator, queryBitCount(), query.bitSetMemory, query.bitSetBytes);
    const uint64_t bitCount = bits.fill(*this, range);
    uint64_t found = 0;
    visitBpBits(bits.primary(), bitCount, [&](uint64_t index) {
        if (!bpBoxesOverlap(m_boxes[index], max, min))
            return true;
        CCollisionObject* candidate = objectAt(index);
        if (candidate == nullptr || !passesMask(*candidate, query.mask, query.maskMode))
            return true;
        if (query.filter != nullptr && !query.filter->accept(candidate))
            return true;
        if (!testObjectOverlap(*candidate, *query.object))
            return true;
        query.results[found++] = candidate;
        return found < query.capacity;
    });
    return found;
}

CCollisionObject* CCollisionBpGrid::querySweep(S_BP_SWEEP_QUERY& query) const {
    query.hitObject = nullptr;
    if (m_gridBounds.max[0] < m_gridBounds.min[0] || !(query.maximumDistance > 0.0f))
        return nullptr;
    const float dx = query.direction.x(), dy = query.direction.y(), dz = query.direction.z();
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(length > 0.0f) || !std::isfinite(length))
        return nullptr;
    // Distances are measured along the unit direction, so a caller's longer direction vector
    // neither stretches the steps past their limits nor moves the start before the entry point.
    const CollVector direction(dx / length, dy / length, dz / length, 0.0f);
    const CollVector origin(query.origin.x(), query.origin.y(), query.origin.z(), 1.0f);

    S_COLL_BOUNDS grid;
    grid.max = CollVector(m_gridBounds.max[0], m_gridBounds.max[1], m_gridBounds.max[2], 1.0f);
    grid.min = CollVector(m_gridBounds.min[0], m_gridBounds.min[1], m_gridBounds.min[2], 1.0f);
    CollVector crossing, crossingNormal;
    if (!rayCastAabb(crossing, crossingNormal, grid, S_COLL_RAY{origin, direction}))
        return nullptr;

    constexpr float eps = 0.0011920929f;
    bool inside = true;
    const float o[3] = {origin.x(), origin.y(), origin.z()};
    for (int a = 0; a < 3; ++a)
        inside = inside && o[a] > m_gridBounds.min[a] - eps && o[a] < m_gridBounds.max[a] + eps;
    CollVector start;
    float walk;
    const auto distance = [](const CollVector& p, const CollVector& q) {
        const float x = p.x() - q.x(), y = p.y() - q.y(), z = p.z() - q.z();
        return std::sqrt(x * x + y * y + z * z);
    };
    if (inside) {
        // One unit past the exit, as a walk from outside starts one unit before the entry: a hit
        // on the bounds' far face (a flat floor at the bottom of the scene) must not be lost to
        // rounding of the exit distance.
        start = origin;
        walk = std::min(distance(crossing, origin) + 1.0f, query.maximumDistance);
    } else {
        start = CollVector(crossing.x() - direction.x(), crossing.y() - direction.y(), crossing.z() - direction.z(), 1.0f);
        const float before = distance(start, origin);
        if (before > query.maximumDistance)
            return nullptr;
        walk = query.maximumDistance - before;
    }
    if (!(walk > 0.0f))
        return nullptr;

    // A grid flat on its primary axis has slabs of width 0: the walk is one step then.
    float width = m_primaryWidth;
    if (!(width > 0.0f) || !std::isfinite(width))
        width = walk;
    if (walk / width > float(kBpSweepMaxSteps))
        width = walk / float(kBpSweepMaxSteps);
    const uint64_t steps = uint64_t(std::ceil(walk / width));
    // Distances count from the walk start, which lies ahead of the origin when the ray enters the
    // grid from outside: the limit is what is left of the maximum distance there.
    const float maximumSquared = walk * walk;
    const S_COLL_RAY ray{start, direction};
    const float s[3] = {start.x(), start.y(), start.z()};
    const float d[3] = {direction.x(), direction.y(), direction.z()};
    const QueryBits bits(m_allocator, queryBitCount(), query.bitSetMemory, query.bitSetBytes);

    for (uint64_t i = 0; i < steps; ++i) {
        float max[3], min[3];
        for (int a = 0; a < 3; ++a) {
            const float p0 = s[a] + d[a] * (float(i) * width);
            const float p1 = s[a] + d[a] * (float(i + 1) * width);
            min[a] = std::min(p0, p1);
            max[a] = std::max(p0, p1);
            if (p0 == p1)
                max[a] += width * 0.001f;
        }
        const float range[4] = {min[m_primaryAxis], max[m_primaryAxis], min[m_secondaryAxis], max[m_secondaryAxis]};
        const uint64_t bitCount = bits.fill(*this, range);
        const float reach = float(i + 1) * width;
        const float limit = std::min(reach * reach, maximumSquared);
        float best = limit;
        CCollisionObject* bestObject = nullptr;
        CollVector bestPoint, bestNormal;
        visitBpBits(bits.primary(), bitCount, [&](uint64_t index) {
            if (!bpBoxesOverlap(m_boxes[index], max, min))
                return true;
            CCollisionObject* candidate = objectAt(index);
            if (candidate == nullptr || !passesMask(*candidate, query.mask, query.maskMode))
                return true;
            if (query.filter != nullptr && !query.filter->accept(candidate))
                return true;
            CollVector point, normal;
            if (!candidate->castRay(point, normal, ray, query.sweptShape))
                return true;
            const float x = point.x() - start.x(), y = point.y() - start.y(), z = point.z() - start.z();
            const float squared = x * x + y * y + z * z;
            // A hit right at the step's limit counts (a hit at the maximum distance is a hit);
            // of equal distances the first in index order stays.
            if (squared <= limit && (squared < best || bestObject == nullptr)) {
                best = squared;
                bestObject = candidate;
                bestPoint = point;
                bestNormal = normal;
            }
            return true;
        });
        if (bestObject != nullptr) {
            query.hitPoint = CollVector(bestPoint.x(), bestPoint.y(), bestPoint.z(), 0.0f);
            query.hitNormal = CollVector(bestNormal.x(), bestNormal.y(), bestNormal.z(), 0.0f);
            query.hitObject = bestObject;
            return bestObject;
        }
    }
    return nullptr;
}

} // namespace vxgl
