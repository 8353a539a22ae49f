// Row and column chains of a cloth grid: building them, measuring them and the three projections.
#include "vxgl/cloth/ClothChains.h"

#include <cmath>

#include "ClothMath.h"

namespace vxgl {

using namespace cloth_math;

namespace {

// Segments shorter than this (squared) keep their raw difference as direction.
constexpr float kChainDegenerateSq = 1e-6f;
// Pivots smaller than this share of their diagonal count as zero.
constexpr float kSingularPivot = 1e-6f;

int32_t nextOf(const S_CLOTH_NEIGHBOR& n, bool rows) {
    return rows ? n.right : n.down;
}
float restOf(const S_CLOTH_NEIGHBOR& n, bool rows) {
    return rows ? n.restRight : n.restDown;
}

// Walks a chain from start; calls visit(point) for each link and answers whether the walk came
// back to its start. At most pointCount links.
template <typename Visit>
bool walkChain(int32_t start, const S_CLOTH_NEIGHBOR* neighbours, uint32_t pointCount, bool rows, Visit visit) {
    // The limit on links ends a walk that falls into a loop without start in it, such as 0 to 1 to
    // 2 and back to 1; the answer is then false. A negative or out-of-range index ends an open
    // chain, and a point that names itself is a closed chain of one link.
    uint32_t links = 0;
    for (int32_t at = start; at >= 0 && uint32_t(at) < pointCount && links < pointCount; ++links) {
        visit(at);
        const int32_t next = nextOf(neighbours[at], rows);
        if (next == start)
            return true;
        at = next;
    }
    return false;
}

S_CLOTH_CHAIN* buildChains(S_CLOTH_CHAIN* out, uint32_t count, uint32_t pinnedCount,
                           const S_CLOTH_NEIGHBOR* neighbours, uint32_t pointCount, const int32_t* starts,
                           bool rows) {
    for (uint32_t c = 0; c < count; ++c) {
        const int32_t start = starts[c];
        S_CLOTH_CHAIN* chain = out;
        chain->linkCount = 0;
        // Points with an index below pinnedCount are pinned. A negative start becomes a huge
        // unsigned number here, so it counts as unpinned, and its walk adds no links.
        chain->firstPinned = uint32_t(start) < pinnedCount;
        chain->closed = 0;
        S_CLOTH_CHAIN_LINK* links = chain->links();
        chain->closed = walkChain(start, neighbours, pointCount, rows, [&](int32_t point) {
            S_CLOTH_CHAIN_LINK& link = links[chain->linkCount++];
            link.direction = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
            link.stretch = 0.0f;
            link.restLength = restOf(neighbours[point], rows);
            link.negCos = 0.0f;
            link.point = uint32_t(point);
        });
        // The next header goes behind this chain's links, so its place is known only after the
        // walk has counted them.
        out = chain->next();
    }
    return out;
}

// The n - 1 rows of an open chain of n >= 3 points with the given right-hand sides.
template <typename Rhs>
void fillRows(const S_CLOTH_CHAIN* chain, S_CLOTH_SOLVER_ROW* rows, Rhs rhs) {
    // Row k belongs to the segment from point k to k + 1. Its multiplier pulls both ends together,
    // which changes its own length by 2, or by 1 when the first point is pinned, and the
    // neighbouring segments by the cosine at the shared point. With two straight segments both
    // stretched by 0.3, the rows 2a - b = 0.3 and 2b - a = 0.3 give a = b = 0.3: the ends move in
    // by 0.3 and the middle stays.
    const S_CLOTH_CHAIN_LINK* l = chain->links();
    const uint32_t m = chain->linkCount - 1;
    for (uint32_t k = 0; k < m; ++k) {
        // In an open chain negCos of link 0 describes no joint, so it must not reach the matrix.
        rows[k].sub = k == 0 ? 0.0f : l[k].negCos;
        rows[k].diagonal = k == 0 && chain->firstPinned ? 1.0f : 2.0f;
        rows[k].super = k + 1 < m ? l[k + 1].negCos : 0.0f;
        rows[k].rhs = rhs(k);
    }
}

} // namespace

uint32_t chainWorkspaceSize(uint32_t chainCount, const int32_t* starts, const S_CLOTH_NEIGHBOR* neighbours,
                            uint32_t pointCount, bool rows, uint32_t* longest) {
    // Summed in 64 bits and capped at the end, so a huge grid reports the largest 32-bit size
    // instead of a small wrapped one. The longest count also bounds the solver rows, as an open
    // chain of n points fills n - 1 of them.
    uint64_t bytes = 0;
    uint32_t most = 0;
    for (uint32_t c = 0; c < chainCount; ++c) {
        uint32_t n = 0;
        walkChain(starts[c], neighbours, pointCount, rows, [&](int32_t) { ++n; });
        bytes += sizeof(S_CLOTH_CHAIN) + uint64_t(n) * sizeof(S_CLOTH_CHAIN_LINK);
        if (n > most)
            most = n;
    }
    if (longest != nullptr)
        *longest = most;
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(bytes);
}

S_CLOTH_CHAIN* buildColumnChains(S_CLOTH_CHAIN* out, uint32_t count, uint32_t pinnedCount,
                                 const S_CLOTH_NEIGHBOR* neighbours, uint32_t pointCount, const int32_t* starts) {
    return buildChains(out, count, pinnedCount, neighbours, pointCount, starts, false);
}

S_CLOTH_CHAIN* buildRowChains(S_CLOTH_CHAIN* out, uint32_t count, uint32_t pinnedCount,
                              const S_CLOTH_NEIGHBOR* neighbours, uint32_t pointCount, const int32_t* starts) {
    return buildChains(out, count, pinnedCount, neighbours, pointCount, starts, true);
}

void measureChain(S_CLOTH_CHAIN* chain, const Vector4* points) {
    // Fills direction, stretch and negCos, which the projections and cutBackChain read; run it
    // again once points have moved. A single point has no segment and keeps its built values.
    const uint32_t n = chain->linkCount;
    if (n < 2)
        return;
    S_CLOTH_CHAIN_LINK* l = chain->links();
    const uint32_t segments = chain->closed ? n : n - 1;
    for (uint32_t k = 0; k < segments; ++k) {
        // The last segment of a closed chain runs back to point 0.
        const uint32_t b = k + 1 < n ? k + 1 : 0;
        Vector4 d = sub4(points[l[b].point], points[l[k].point]);
        const float q = lengthSq3(d);
        if (q > kChainDegenerateSq) {
            const float length = std::sqrt(q);
            d = scale4(d, 1.0f / length);
            l[k].stretch = length - l[k].restLength;
        } else {
            l[k].stretch = q - l[k].restLength;
        }
        l[k].direction = d;
        // The previous direction was stored one turn earlier, so segments must be visited in
        // order. Link 0 gets a placeholder.
        l[k].negCos = -dot3(d, k == 0 ? d : l[k - 1].direction);
    }
    // The joint at the start of a ring needs the last direction, known only after the loop.
    if (chain->closed)
        l[0].negCos = -dot3(l[0].direction, l[n - 1].direction);
}

void projectChainPositions(const S_CLOTH_CHAIN* chain, Vector4* points, S_CLOTH_SOLVER_ROW* rows, float relaxation) {
    const uint32_t n = chain->linkCount;
    if (n < 2)
        return;
    const S_CLOTH_CHAIN_LINK* l = chain->links();
    if (chain->closed) {
        // A ring is no tridiagonal system, so each segment is corrected on its own, half at either
        // end, using the stretches measured beforehand. Only this branch uses relaxation.
        for (uint32_t k = 0; k < n; ++k) {
            const float g = 0.5f * relaxation * l[k].stretch;
            Vector4& a = points[l[k].point];
            a = madd4(a, l[k].direction, g);
            Vector4& b = points[l[k + 1 < n ? k + 1 : 0].point];
            b = madd4(b, l[k].direction, -g);
        }
        return;
    }
    // One segment needs no solver. A stretch of 0.4 moves two free ends by 0.2 each, or the second
    // point by the full 0.4 when the first is pinned.
    if (n == 2) {
        const float s = l[0].stretch;
        Vector4& a = points[l[0].point];
        Vector4& b = points[l[1].point];
        if (chain->firstPinned) {
            b = madd4(b, l[0].direction, -s);
        } else {
            a = madd4(a, l[0].direction, 0.5f * s);
            b = madd4(b, l[0].direction, -0.5f * s);
        }
        return;
    }
    fillRows(chain, rows, [&](uint32_t k) { return l[k].stretch; });
    // On success each rhs holds the multiplier of its segment; on failure no point has moved yet.
    if (!solveTridiagonal(rows, n - 1))
        return;
    if (!chain->firstPinned)
        points[l[0].point] = madd4(points[l[0].point], l[0].direction, rows[0].rhs);
    for (uint32_t k = 1; k + 1 < n; ++k) {
        // An inner point is pulled forward by its own segment and back by the one before it.
        Vector4& p = points[l[k].point];
        p = madd4(madd4(p, l[k].direction, rows[k].rhs), l[k - 1].direction, -rows[k - 1].rhs);
    }
    points[l[n - 1].point] = madd4(points[l[n - 1].point], l[n - 2].direction, -rows[n - 2].rhs);
}

void projectChainVelocities(const S_CLOTH_CHAIN* chain, Vector4* velocities, S_CLOTH_SOLVER_ROW* rows) {
    const uint32_t n = chain->linkCount;
    if (n < 2 || chain->closed)
        return;
    const S_CLOTH_CHAIN_LINK* l = chain->links();
    // The rate at which segment k grows along its measured direction; the projection takes this
    // rate out and leaves sideways motion alone.
    const auto relative = [&](uint32_t k) {
        return dot3(sub4(velocities[l[k + 1].point], velocities[l[k].point]), l[k].direction);
    };
    if (n == 2) {
        const float r = relative(0);
        Vector4& a = velocities[l[0].point];
        Vector4& b = velocities[l[1].point];
        if (chain->firstPinned) {
            b = madd4(b, l[0].direction, -r);
        } else {
            a = madd4(a, l[0].direction, 0.5f * r);
            b = madd4(b, l[0].direction, -0.5f * r);
        }
        return;
    }
    // All rates are read into the rows before any velocity changes.
    fillRows(chain, rows, relative);
    if (!solveTridiagonal(rows, n - 1))
        return;
    for (uint32_t k = 0; k + 1 < n; ++k) {
        const float lambda = rows[k].rhs;
        if (k != 0 || !chain->firstPinned)
            velocities[l[k].point] = madd4(velocities[l[k].point], l[k].direction, lambda);
        velocities[l[k + 1].point] = madd4(velocities[l[k + 1].point], l[k].direction, -lambda);
    }
}

bool cutBackChain(S_CLOTH_CHAIN* chain, Vector4* points, float excess) {
    const uint32_t n = chain->linkCount;
    if (n == 0)
        return false;
    S_CLOTH_CHAIN_LINK* l = chain->links();
    bool cut = false;
    // Works from the start outwards. With excess 0.5, rest lengths of 1 and stretches 0.2, 0.8 and
    // 0.1, the first segment stays, while the second and third are laid out again at length 1
    // along their measured directions.
    for (uint32_t k = 0; k + 1 < n; ++k) {
        points[l[k].point][3] = 1.0f;
        // After one cut the following points must be placed again too, because the point they hang
        // from has moved.
        if (cut || l[k].stretch > excess * l[k].restLength) {
            points[l[k + 1].point] = madd4(points[l[k].point], l[k].direction, l[k].restLength);
            l[k].stretch = 0.0f;
            cut = true;
        }
    }
    points[l[n - 1].point][3] = 1.0f;
    return cut;
}

// Forward elimination and back substitution in place: super and rhs are overwritten and the
// solution ends up in rhs. A false answer can leave the rows half reduced, so they must be filled
// again before another try.
bool solveTridiagonal(S_CLOTH_SOLVER_ROW* rows, uint32_t m) {
    if (m == 0)
        return true;
    // A pivot lost against its own diagonal means the rows are (nearly) dependent.
    const auto vanishing = [](float pivot, float diagonal) {
        // Written as a negated comparison so that a NaN pivot also counts as vanished.
        return !(std::fabs(pivot) > kSingularPivot * std::fabs(diagonal));
    };
    if (vanishing(rows[0].diagonal, rows[0].diagonal))
        return false;
    rows[0].super /= rows[0].diagonal;
    rows[0].rhs /= rows[0].diagonal;
    for (uint32_t i = 1; i < m; ++i) {
        // With diagonals of 2 and neighbours of -1, the second pivot is 2 - (-1)(-0.5) = 1.5.
        const float pivot = rows[i].diagonal - rows[i].sub * rows[i - 1].super;
        if (vanishing(pivot, rows[i].diagonal))
            return false;
        const float w = 1.0f / pivot;
        rows[i].super *= w;
        rows[i].rhs = (rows[i].rhs - rows[i].sub * rows[i - 1].rhs) * w;
    }
    // The last row is already solved, so this starts at m - 2; testing before the decrement keeps
    // the unsigned index from wrapping.
    for (uint32_t i = m - 1; i-- > 0;)
        rows[i].rhs -= rows[i].super * rows[i + 1].rhs;
    return true;
}

} // namespace vxgl
