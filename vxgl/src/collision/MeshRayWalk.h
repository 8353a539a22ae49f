// The hierarchy walks behind the mesh ray casts: IndexedMeshWalk on the resource's ray index, and
// OrderedMeshWalk on the image's own tree for resources without one.
//
// The ordered walk gives the answers of the per-node walk
// (every child whose box the ray crosses is tested, the marked ones are then descended in child
// order, a leaf's triangles in index order, and a hit replaces the best one only when strictly
// nearer) but gets there with less work: the children a ray crosses are visited nearest box first,
// and once a hit is known a box that starts beyond it is not opened. The box and triangle tests do
// the per-node walk's arithmetic, four boxes or four triangles at a time, so the same boxes are
// crossed and the same hits found to the bit; of two hits at exactly the same distance the one the
// per-node walk meets first is kept.
//
// Each lane of a four-lane test runs the scalar routine's operations in the scalar routine's order
// (crossesBoundsSlabs for boxes, hitTriangle for triangles), so every lane's answer has the same bits
// the scalar routine gives; only the order in which boxes are opened differs from the per-node walk.
// Included by the mesh ray casts alone.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/MeshRayIndex.h"
#include "vxgl/collision/RayRoutines.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif
// On x86-64 the wide tree's box test also comes built for processors with 256-bit vectors, picked
// when the processor has them. ThreadSanitizer builds keep to the baseline one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(NERITH_TSAN)
#define NERITH_MESH_RAY_EIGHT_LANES 1
#include <immintrin.h>
#endif

namespace vxgl::meshraywalk {

enum class MeshRayWalkResult { Miss, Hit, TooDeep };

// The index walk's parts are inlined into both of its builds.
#define NERITH_RAY_INLINE __attribute__((always_inline)) inline

#if defined(NERITH_MESH_RAY_EIGHT_LANES)
// Whether the walk built for 256-bit vectors runs: the processor has them and the build is allowed.
inline bool useEightLanes() {
    static const bool has = __builtin_cpu_supports("avx");
    return has && meshRayEightLanesAllowed();
}
#endif

// Levels the ordered walk keeps on its stack; a deeper hierarchy answers TooDeep and the caller
// falls back to the per-node walk.
inline constexpr uint32_t kMeshRayWalkDepth = 64;

// Four floats or four lane masks (all ones or all zeros), one box or triangle per lane.
using Lanes = float __attribute__((vector_size(16)));
using LaneMask = int32_t __attribute__((vector_size(16)));

constexpr float kNoHitDistanceSq = 3.4028235e38f;
constexpr uint32_t kMaxChildren = 8;
constexpr uint32_t kLaneCount = 4;
// A box that starts this fraction beyond the best hit is not opened. The margin keeps rounding in the
// box and triangle distances from hiding a hit that ties the best one.
constexpr float kPruneMargin = 1.0f / 1024.0f;

inline Lanes splat(float f) {
    return Lanes{f, f, f, f};
}
inline LaneMask splatMask(bool b) {
    const int32_t m = b ? -1 : 0;
    return LaneMask{m, m, m, m};
}
inline Lanes loadLanes(const float* f) {
    Lanes v;
    std::memcpy(&v, f, sizeof v);
    return v;
}
// The set lanes as bits 0 to 3.
inline uint32_t laneBits(LaneMask m) {
#if defined(__SSE__)
    return uint32_t(_mm_movemask_ps(__m128(m)));
#endif
    m &= LaneMask{1, 2, 4, 8};
    m |= __builtin_shufflevector(m, m, 2, 3, 0, 1);
    m |= __builtin_shufflevector(m, m, 1, 0, 3, 2);
    return uint32_t(m[0]);
}
inline uint32_t firstLanes(uint32_t count) {
    return (1u << count) - 1u;
}

// a when c holds, b otherwise, chosen by a mask: the empty asm hides the mask's origin, so the
// compiler cannot turn the choice back into a branch (which mispredicts when c follows no pattern).
template <class T> inline T pickBits(bool c, T a, T b) {
    static_assert(sizeof(T) == sizeof(uint32_t));
    uint32_t mask = 0u - uint32_t(c);
    __asm__("" : "+r"(mask));
    const uint32_t x = std::bit_cast<uint32_t>(a);
    const uint32_t y = std::bit_cast<uint32_t>(b);
    return std::bit_cast<T>(uint32_t(y ^ ((x ^ y) & mask)));
}

struct LaneXyz {
    Lanes x, y, z;
};

// The x, y and z of four vectors, vector j in lane j.
inline LaneXyz transposeXyz(Lanes a, Lanes b, Lanes c, Lanes d) {
    const Lanes abXy = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Lanes cdXy = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Lanes abZw = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Lanes cdZw = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    return LaneXyz{__builtin_shufflevector(abXy, cdXy, 0, 1, 4, 5), __builtin_shufflevector(abXy, cdXy, 2, 3, 6, 7),
                   __builtin_shufflevector(abZw, cdZw, 0, 1, 4, 5)};
}

// a < b ? a : b and a > b ? a : b, lane by lane: a NaN in either answers b. These are the
// processor's minimum and maximum where it has them.
inline Lanes laneMin(Lanes a, Lanes b) {
#if defined(__SSE__)
    return _mm_min_ps(a, b);
#else
    return a < b ? a : b;
#endif
}
inline Lanes laneMax(Lanes a, Lanes b) {
#if defined(__SSE__)
    return _mm_max_ps(a, b);
#else
    return a > b ? a : b;
#endif
}

// One axis of the slab test for four boxes: the early refusals, then (unless the axis is skipped
// as parallel) the two slab distances narrowing [tmin, tmax] as crossesBoundsSlabs narrows them.
struct SlabAxis {
    Lanes origin;
    Lanes direction;
    bool notRising;  // direction < COLL_EPSILON
    bool notFalling; // direction > -COLL_EPSILON
    bool parallel;   // |direction| <= COLL_EPSILON

    void set(float o, float d) {
        origin = splat(o);
        direction = splat(d);
        notRising = d < COLL_EPSILON;
        notFalling = d > -COLL_EPSILON;
        parallel = isWithinAbs(d, COLL_EPSILON);
    }

    void narrow(Lanes lo, Lanes hi, LaneMask& refused, Lanes& tmin, Lanes& tmax) const {
        if (notRising)
            refused |= origin < lo;
        if (notFalling)
            refused |= (lo <= origin) & (origin > hi);
        if (parallel)
            return;
        const Lanes a = (lo - origin) / direction;
        const Lanes b = (hi - origin) / direction;
        // The scalar test takes a <= b ? a : b as the near distance and the other as the far one;
        // these give the same values (a zero may differ in sign, which no comparison sees), NaNs
        // included. A NaN distance then leaves the bounds as they were, as there.
        const Lanes nearT = laneMin(a, b);
        const Lanes farT = laneMax(b, a);
        tmin = laneMax(nearT, tmin);
        tmax = laneMin(farT, tmax);
    }
};

// The ray's slab axes and its origin and direction spread over four lanes.
inline void setRayLanes(const S_COLL_RAY& ray, SlabAxis (&slabs)[3], LaneXyz& origin, LaneXyz& direction) {
    const CollVector& o = ray.origin;
    const CollVector& d = ray.direction;
    slabs[0].set(o.x(), d.x());
    slabs[1].set(o.y(), d.y());
    slabs[2].set(o.z(), d.z());
    origin = LaneXyz{splat(o.x()), splat(o.y()), splat(o.z())};
    direction = LaneXyz{splat(d.x()), splat(d.y()), splat(d.z())};
}

// The slab test of a ray's three axes on four boxes: the crossed lanes as bits, and where the ray
// enters each box.
NERITH_RAY_INLINE uint32_t crossSlabs(const SlabAxis (&slabs)[3], const LaneXyz& lo, const LaneXyz& hi,
                                      Lanes& entries) {
    LaneMask refused{};
    Lanes tmin = splat(-FLT_MAX);
    Lanes tmax = splat(FLT_MAX);
    slabs[0].narrow(lo.x, hi.x, refused, tmin, tmax);
    slabs[1].narrow(lo.y, hi.y, refused, tmin, tmax);
    slabs[2].narrow(lo.z, hi.z, refused, tmin, tmax);
    entries = tmin;
    return laneBits(~refused & ~(tmin > tmax));
}

struct WalkEntry {
    const S_BVH_NODE* node;
    // Where the ray enters the node's box (negative from inside).
    float entry;
    uint8_t depth;
    // How the per-node walk reaches the node from its parent: it walks a node's leaf children
    // before its inner ones, each group in child order, so leaves take 0-7 and inner nodes 8-15.
    uint8_t step;
};

// The triangle tests of one group of four: per lane the parameter, the squared distance and the
// point of a hit.
struct TriangleLanes {
    Lanes t;
    Lanes distanceSq;
    LaneXyz point;
};

template <bool kAny> class OrderedMeshWalk {
public:
    OrderedMeshWalk(const S_COLL_MESH& mesh, const S_COLL_RAY& ray, uint8_t cull)
        : m_data(*mesh.data), m_ray(ray), m_flip(mesh.flip), m_cull(cull) {
        m_planes = getMeshPlaneArray(m_data);
        m_indices = m_data.triangles();
        m_vertices = m_data.vertices();
        setRayLanes(ray, m_slabs, m_origin, m_direction);
    }

    MeshRayWalkResult run() {
        const S_BVH_NODE& root = getMeshRoot(m_data);
        const S_BVH_NODE* roots[kLaneCount] = {&root, &root, &root, &root};
        Lanes entries;
        if ((crossesFour(roots, entries) & 1u) == 0)
            return MeshRayWalkResult::Miss;
        if (isMeshLeaf(root)) {
            visitLeaf(root, 0);
            return result();
        }
        WalkEntry stack[kMeshRayWalkDepth * (kMaxChildren - 1) + 1];
        uint32_t size = 0;
        stack[size++] = WalkEntry{&root, entries[0], 0, 0};
        while (size > 0) {
            const WalkEntry top = stack[--size];
            if (!kAny && top.entry > m_pruneAt)
                continue;
            if (top.depth > 0)
                m_path[top.depth - 1] = top.step;
            if (isMeshLeaf(*top.node)) {
                if (visitLeaf(*top.node, top.depth))
                    return MeshRayWalkResult::Hit;
                continue;
            }
            if (top.depth == kMeshRayWalkDepth)
                return MeshRayWalkResult::TooDeep;
            size += pushChildren(*top.node, top.depth, stack + size);
        }
        return result();
    }

    const CollVector& point() const { return m_point; }
    const CollVector& normal() const { return m_normal; }

private:
    MeshRayWalkResult result() const { return m_hit ? MeshRayWalkResult::Hit : MeshRayWalkResult::Miss; }

    // crossesBoundsSlabs for the boxes of four nodes; the crossed lanes as bits, and where the ray
    // enters each box.
    uint32_t crossesFour(const S_BVH_NODE* const nodes[kLaneCount], Lanes& entries) const {
        const LaneXyz hi = transposeXyz(loadLanes(nodes[0]->max), loadLanes(nodes[1]->max), loadLanes(nodes[2]->max),
                                        loadLanes(nodes[3]->max));
        const LaneXyz lo = transposeXyz(loadLanes(nodes[0]->min), loadLanes(nodes[1]->min), loadLanes(nodes[2]->min),
                                        loadLanes(nodes[3]->min));
        return crossSlabs(m_slabs, lo, hi, entries);
    }

    // Pushes the crossed children so that the nearest is popped first; answers how many.
    uint32_t pushChildren(const S_BVH_NODE& node, uint8_t depth, WalkEntry* top) const {
        uint32_t count = 0;
        const S_BVH_NODE* first = &getMeshChild(node, 0);
        const uint32_t children = node.childCount < kMaxChildren ? node.childCount : kMaxChildren;
        for (uint32_t base = 0; base < children; base += kLaneCount) {
            const uint32_t lanes = children - base < kLaneCount ? children - base : kLaneCount;
            const S_BVH_NODE* group[kLaneCount];
            for (uint32_t j = 0; j < kLaneCount; ++j)
                group[j] = first + base + (j < lanes ? j : lanes - 1);
            Lanes entries;
            for (uint32_t bits = crossesFour(group, entries) & firstLanes(lanes); bits != 0; bits &= bits - 1) {
                const uint32_t j = uint32_t(std::countr_zero(bits));
                const float entry = entries[j];
                if (!kAny && entry > m_pruneAt)
                    continue;
                const uint32_t i = base + j;
                const uint8_t step = uint8_t(isMeshLeaf(*group[j]) ? i : kMaxChildren + i);
                // Insertion by falling entry distance.
                uint32_t at = count++;
                for (; at > 0 && top[at - 1].entry < entry; --at)
                    top[at] = top[at - 1];
                top[at] = WalkEntry{group[j], entry, uint8_t(depth + 1), step};
            }
        }
        return count;
    }

    const float* corner(uint16_t vertex) const { return m_vertices + uint64_t(vertex) * 4; }

    // hitTriangle for four triangles of the mesh (flip honoured); the hit lanes as bits.
    uint32_t hitFour(const uint32_t triangles[kLaneCount], TriangleLanes& out) const {
        Lanes c0[kLaneCount], c1[kLaneCount], c2[kLaneCount];
        for (uint32_t j = 0; j < kLaneCount; ++j) {
            const uint16_t* index = m_indices + uint64_t(triangles[j]) * 3;
            c0[j] = loadLanes(corner(index[0]));
            c1[j] = loadLanes(corner(m_flip == 1 ? index[2] : index[1]));
            c2[j] = loadLanes(corner(m_flip == 1 ? index[1] : index[2]));
        }
        const LaneXyz p = transposeXyz(c0[0], c0[1], c0[2], c0[3]);
        const LaneXyz q1 = transposeXyz(c1[0], c1[1], c1[2], c1[3]);
        const LaneXyz q2 = transposeXyz(c2[0], c2[1], c2[2], c2[3]);
        const LaneXyz& o = m_origin;
        const LaneXyz& d = m_direction;
        const LaneXyz e1{q1.x - p.x, q1.y - p.y, q1.z - p.z};
        const LaneXyz e2{q2.x - p.x, q2.y - p.y, q2.z - p.z};
        const LaneXyz n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const Lanes den = -(n.x * d.x + n.y * d.y + n.z * d.z);
        const LaneXyz s{o.x - p.x, o.y - p.y, o.z - p.z};
        const Lanes t = (n.x * s.x + n.y * s.y + n.z * s.z) / den;
        const LaneXyz k{s.y * d.z - s.z * d.y, s.z * d.x - s.x * d.z, s.x * d.y - s.y * d.x};
        const Lanes u = (k.x * e2.x + k.y * e2.y + k.z * e2.z) / den;
        const Lanes v = -(k.x * e1.x + k.y * e1.y + k.z * e1.z) / den;
        const Lanes fine = splat(COLL_FINE_EPSILON);
        const LaneMask flat = (-fine <= den) & (den <= fine);
        const LaneMask hit = ~flat & (t >= 0.0f) & ~(u < 0.0f) & ~(v < 0.0f) & ~(u + v > 1.0f);
        out.t = t;
        out.point = LaneXyz{o.x + d.x * t, o.y + d.y * t, o.z + d.z * t};
        const LaneXyz r{out.point.x - o.x, out.point.y - o.y, out.point.z - o.z};
        out.distanceSq = r.x * r.x + r.y * r.y + r.z * r.z;
        return laneBits(hit);
    }

    S_COLL_PLANE trianglePlane(uint32_t i) const {
        if (m_planes == nullptr)
            return buildMeshTriangle(m_data, i, m_flip).plane;
        const float sign = m_flip == 1 ? -1.0f : 1.0f;
        return S_COLL_PLANE{m_planes[i].a * sign, m_planes[i].b * sign, m_planes[i].c * sign, m_planes[i].d * sign};
    }

    // The triangles of a leaf in index order; true when the walk may stop.
    bool visitLeaf(const S_BVH_NODE& leaf, uint32_t depth) {
        const uint32_t end = leaf.firstTriangle + leaf.triangleCount;
        for (uint32_t base = leaf.firstTriangle; base < end; base += kLaneCount) {
            const uint32_t lanes = end - base < kLaneCount ? end - base : kLaneCount;
            uint32_t group[kLaneCount];
            for (uint32_t j = 0; j < kLaneCount; ++j)
                group[j] = base + (j < lanes ? j : lanes - 1);
            TriangleLanes hits;
            for (uint32_t bits = hitFour(group, hits) & firstLanes(lanes); bits != 0; bits &= bits - 1) {
                const uint32_t j = uint32_t(std::countr_zero(bits));
                const uint32_t i = base + j;
                if (m_cull != 0 && dot3(planeNormal(trianglePlane(i)), m_ray.direction) > 0.0f)
                    continue;
                if (kAny) {
                    m_hit = true;
                    return true;
                }
                const float d = hits.distanceSq[j];
                if (!(d < m_bestDistanceSq || (m_hit && d == m_bestDistanceSq && isWalkedBefore(depth))))
                    continue;
                m_hit = true;
                m_point = CollVector(hits.point.x[j], hits.point.y[j], hits.point.z[j], 1.0f);
                m_normal = planeNormal(trianglePlane(i));
                m_bestDistanceSq = d;
                const float t = hits.t[j];
                m_pruneAt = t + t * kPruneMargin;
                m_bestDepth = depth;
                std::memcpy(m_bestPath, m_path, sizeof m_path);
            }
        }
        return false;
    }

    // Whether the per-node walk reaches the leaf at the current path before the best hit's leaf.
    // Two different leaves part at some level above both; within one leaf the earlier triangle,
    // already kept, stays.
    bool isWalkedBefore(uint32_t depth) const {
        const uint32_t common = depth < m_bestDepth ? depth : m_bestDepth;
        for (uint32_t k = 0; k < common; ++k)
            if (m_path[k] != m_bestPath[k])
                return m_path[k] < m_bestPath[k];
        return false;
    }

    const CBvhResource& m_data;
    const S_COLL_RAY& m_ray;
    const S_COLL_PLANE* m_planes;
    const uint16_t* m_indices;
    const float* m_vertices;
    uint8_t m_flip;
    uint8_t m_cull;
    SlabAxis m_slabs[3];
    LaneXyz m_origin;
    LaneXyz m_direction;
    // Set by the first accepted hit (the any walk) or the first kept one (the nearest walk).
    bool m_hit = false;
    float m_bestDistanceSq = kNoHitDistanceSq;
    // No box is crossed beyond FLT_MAX, so nothing is passed over before the first hit.
    float m_pruneAt = FLT_MAX;
    CollVector m_point;
    CollVector m_normal;
    uint32_t m_bestDepth = 0;
    uint8_t m_path[kMeshRayWalkDepth];
    uint8_t m_bestPath[kMeshRayWalkDepth];
};

// The walk on the resource's ray index. It finds the hits the per-node walk finds, with less work:
//
// - it walks the index's wide tree, each node's nearest crossed box first (the any-hit walk its
//   first crossed box; the others in no set order, which decides no answer), and once a hit is
//   known a box that starts beyond it is not opened (as OrderedMeshWalk). Above each image leaf
//   the wide tree keeps some of the boxes the image's tree has (and a cluster's box holds its
//   leaves' boxes), so it leads to every leaf the image's tree leads to. On a mesh with a
//   look-ahead grid it starts a few levels down, at the node the grid names under the ray, with
//   the crossed siblings of every node above it on the stack, so that it still meets every node
//   it would have met from the root;
// - its box test multiplies by the inverse of the direction instead of dividing by it, and takes
//   each axis's near and far plane from the direction's sign. Its distances are then within a few
//   units in the last place of the per-node walk's, and a box is taken as crossed when its entry
//   lies within a small fraction beyond its exit, so every box the per-node walk's test crosses is
//   crossed here too (the index holds no box whose minimum lies above its maximum, for which taking
//   the planes from the sign would not hold);
// - an image leaf whose triangles give a hit that would count is checked, once per cluster visit,
//   for whether the per-node walk reaches it: its box and every box above it in the image's tree
//   pass the per-node walk's own box test (or the hit point lies well inside all of them, which
//   shows the same). A leaf the per-node walk does not reach gives no hit.
//
// The triangle test is OrderedMeshWalk's (the same bits as hitTriangle), and of two hits at exactly
// the same distance the one the per-node walk meets first is kept (each triangle carries its place
// in that walk's order).
template <bool kAny> class IndexedMeshWalk {
public:
    IndexedMeshWalk(const S_MESH_RAY_INDEX& index, const S_COLL_MESH& mesh, const S_COLL_RAY& ray, uint8_t cull)
        : m_index(index), m_data(*mesh.data), m_ray(ray), m_flip(mesh.flip), m_cull(cull) {
        m_nodes = index.nodes();
        m_wide = index.wideNodes();
        m_leaves = index.leaves();
        m_groups = index.groups();
        m_planes = getMeshPlaneArray(m_data);
        setRayLanes(ray, m_slabs, m_origin, m_direction);
        const CollVector& d = ray.direction;
        for (int k = 0; k < 3; ++k) {
            const float dk = k == 0 ? d.x() : k == 1 ? d.y() : d.z();
            // Off the parallel axes the direction is at least COLL_EPSILON away from 0.
            m_inverse[k] = splat(m_slabs[k].parallel ? 0.0f : 1.0f / dk);
            m_nearTable[k] = dk > 0.0f ? k : 3 + k;
            m_farTable[k] = dk > 0.0f ? 3 + k : k;
        }
        m_anyParallel = m_slabs[0].parallel || m_slabs[1].parallel || m_slabs[2].parallel;
    }

    MeshRayWalkResult run() {
#if defined(NERITH_MESH_RAY_EIGHT_LANES)
        if (useEightLanes())
            return runEight();
#endif
        return walk<false>();
    }

    const CollVector& point() const { return m_point; }
    const CollVector& normal() const { return m_normal; }

private:
#if defined(NERITH_MESH_RAY_EIGHT_LANES)
    // The walk built for processors with 256-bit vectors: the eight-lane box test, and every other
    // test in the shorter encodings those processors have (the same operations, so the same bits).
    __attribute__((target("avx"), noinline, flatten)) MeshRayWalkResult runEight() { return walk<true>(); }
#endif

    template <bool kEight> NERITH_RAY_INLINE MeshRayWalkResult walk() {
        const S_MESH_RAY_INDEX& index = m_index;
        const S_MESH_RAY_LOOKAHEAD* guess = index.gridSide != 0 && isSteep(index) ? lookAhead(index) : nullptr;
        Lanes entries;
        const LaneXyz rootLo{splat(index.rootMin[0]), splat(index.rootMin[1]), splat(index.rootMin[2])};
        const LaneXyz rootHi{splat(index.rootMax[0]), splat(index.rootMax[1]), splat(index.rootMax[2])};
        if ((crossesExactly(rootLo, rootHi, entries) & 1u) == 0)
            return MeshRayWalkResult::Miss;
        if (isMeshRayLeaf(index.root)) {
            // A root leaf without triangles leaves the index without groups.
            if (index.groupCount != 0)
                visitCluster(meshRayLeafOf(index.root));
            return result();
        }
        // The stack as two arrays: an entry is written and read a field at a time, so each read
        // is served whole from the write before it. The nearest child of a node is walked next
        // without going through the stack, which would put a store and a load on the path from
        // one level to the next.
        int32_t refs[kStackSize];
        float entryAt[kStackSize];
        uint32_t size = 0;
        NextChild next{index.root, entries[0]};
        if (guess != nullptr && guess->levels != 0) {
            // The walk enters below the root, at the node the look-ahead names some levels down:
            // that node's tests then wait on nothing but its own lines, not on the tests above it,
            // which run beside them. At each level above, the crossed children but the one on
            // the way down go onto the stack. A node entered that the ray does not cross costs
            // wasted tests and changes no answer: every hit is kept only from a leaf the per-node
            // walk reaches.
            int32_t at = index.root;
            for (uint32_t level = 0; level < guess->levels; ++level) {
                const S_MESH_RAY_WIDE_NODE& node = m_wide[at];
                const uint32_t skip = 1u << guess->lane[level];
                NextChild other{};
                uint32_t crossed = 0;
#if defined(NERITH_MESH_RAY_EIGHT_LANES)
                if constexpr (kEight)
                    crossed = pushChildrenEight(node, refs + size, entryAt + size, other, skip);
                else
#endif
                    crossed = pushChildren(node, refs + size, entryAt + size, other, skip);
                if (crossed != 0) {
                    refs[size + crossed - 1] = other.ref;
                    entryAt[size + crossed - 1] = other.entry;
                }
                size += crossed;
                at = guess->ref[level];
            }
            next = NextChild{at, -FLT_MAX};
        }
        for (;;) {
            const int32_t ref = next.ref;
            // A child pushed before the best hit was found may start beyond it.
            if (kAny || next.entry <= m_pruneAt) {
                uint32_t pushed = 0;
                if (isMeshRayLeaf(ref)) {
                    if (visitCluster(meshRayLeafOf(ref)))
                        return MeshRayWalkResult::Hit;
                } else {
#if defined(NERITH_MESH_RAY_EIGHT_LANES)
                    if constexpr (kEight)
                        pushed = pushChildrenEight(m_wide[ref], refs + size, entryAt + size, next);
                    else
#endif
                        pushed = pushChildren(m_wide[ref], refs + size, entryAt + size, next);
                }
                if (pushed != 0) {
                    size += pushed - 1;
                    continue;
                }
            }
            if (size == 0)
                break;
            --size;
            next = NextChild{refs[size], entryAt[size]};
        }
        return result();
    }

    static constexpr uint32_t kStackSize = kMeshRayIndexDepth * (kMeshRayWideChildren - 1) + 1;
    // The child the walk takes next, and where the ray enters its box.
    struct NextChild {
        int32_t ref;
        float entry;
    };
    // How far beyond its exit a box's entry may lie for the box to count as crossed: a relative
    // part well above the few units in the last place between the two tests' distances, and an
    // absolute part for distances too small to have a full mantissa.
    static constexpr float kReachFactor = 1.0f + 1.0f / 262144.0f;
    static constexpr float kReachSlack = 0x1p-100f;
    // The margin, relative to the sizes of the numbers involved, by which a point must lie inside
    // the boxes above a leaf to show that the leaf is reached.
    static constexpr float kHoldMargin = 1.0f / 65536.0f;

    MeshRayWalkResult result() const { return m_hit ? MeshRayWalkResult::Hit : MeshRayWalkResult::Miss; }

    // OrderedMeshWalk's box test (the per-node walk's bits) on four boxes given side by side.
    NERITH_RAY_INLINE uint32_t crossesExactly(const LaneXyz& lo, const LaneXyz& hi, Lanes& entries) const {
        return crossSlabs(m_slabs, lo, hi, entries);
    }

    // The walk's box test on lanes base to base + 3 of a wide node: crossed lanes as bits, and
    // where the ray enters each box.
    NERITH_RAY_INLINE uint32_t crossesWide(const S_MESH_RAY_WIDE_NODE& node, uint32_t base, Lanes& entries) const {
        LaneMask refused{};
        Lanes tmin = splat(-FLT_MAX);
        Lanes tmax = splat(FLT_MAX);
        narrowWide<0>(node, base, refused, tmin, tmax);
        narrowWide<1>(node, base, refused, tmin, tmax);
        narrowWide<2>(node, base, refused, tmin, tmax);
        entries = tmin;
        const Lanes reach = tmax * splat(kReachFactor) + splat(kReachSlack);
        return laneBits(~refused & (tmax >= 0.0f) & (tmin <= reach));
    }

    template <int kAxis>
    NERITH_RAY_INLINE void narrowWide(const S_MESH_RAY_WIDE_NODE& node, uint32_t base, LaneMask& refused, Lanes& tmin,
                    Lanes& tmax) const {
        const SlabAxis& slab = m_slabs[kAxis];
        if (slab.parallel) {
            // The per-node walk's refusals, and no narrowing. Off the parallel axes a box the
            // refusals turn down lies behind the ray, which tmax < 0 sees.
            const Lanes lo = loadLanes(node.box[kAxis] + base);
            const Lanes hi = loadLanes(node.box[3 + kAxis] + base);
            if (slab.notRising)
                refused |= slab.origin < lo;
            if (slab.notFalling)
                refused |= (lo <= slab.origin) & (slab.origin > hi);
            return;
        }
        const Lanes nearT = (loadLanes(node.box[m_nearTable[kAxis]] + base) - slab.origin) * m_inverse[kAxis];
        const Lanes farT = (loadLanes(node.box[m_farTable[kAxis]] + base) - slab.origin) * m_inverse[kAxis];
        tmin = laneMax(nearT, tmin);
        tmax = laneMin(farT, tmax);
    }

    // The crossed children (those starting beyond the best hit left out): the nearest in `next`,
    // the others pushed; answers how many.
    NERITH_RAY_INLINE uint32_t pushChildren(const S_MESH_RAY_WIDE_NODE& node, int32_t* refs, float* entryAt,
                                            NextChild& next, uint32_t skip = 0) const {
        float entries[kMeshRayWideChildren];
        uint32_t bits = 0;
        for (uint32_t base = 0; base < node.childCount; base += kLaneCount) {
            Lanes group;
            uint32_t groupBits = crossesWide(node, base, group);
            if (!kAny)
                groupBits &= ~laneBits(group > m_pruneAt);
            std::memcpy(entries + base, &group, sizeof group);
            bits |= groupBits << base;
        }
        return pushNearestOnTop(node, bits & ~skip, entries, refs, entryAt, next);
    }

#if defined(NERITH_MESH_RAY_EIGHT_LANES)
    // pushChildren with the box test eight boxes at a time, for processors with 256-bit vectors:
    // the same operations on the same values lane by lane, so the same boxes are crossed.
    __attribute__((target("avx"))) uint32_t pushChildrenEight(const S_MESH_RAY_WIDE_NODE& node, int32_t* refs,
                                                              float* entryAt, NextChild& next,
                                                              uint32_t skip = 0) const {
        float entries[kMeshRayWideChildren];
        uint32_t bits = 0;
        const __m256 zero = _mm256_setzero_ps();
        const __m256 factor = _mm256_set1_ps(kReachFactor);
        const __m256 slack = _mm256_set1_ps(kReachSlack);
        const __m256 pruneAt = _mm256_set1_ps(m_pruneAt);
        if (!m_anyParallel) {
            // No axis is parallel: every axis narrows, and nothing is refused outright.
            const __m256 ox = _mm256_set1_ps(m_slabs[0].origin[0]);
            const __m256 oy = _mm256_set1_ps(m_slabs[1].origin[0]);
            const __m256 oz = _mm256_set1_ps(m_slabs[2].origin[0]);
            const __m256 ix = _mm256_set1_ps(m_inverse[0][0]);
            const __m256 iy = _mm256_set1_ps(m_inverse[1][0]);
            const __m256 iz = _mm256_set1_ps(m_inverse[2][0]);
            const float* nearX = node.box[m_nearTable[0]];
            const float* nearY = node.box[m_nearTable[1]];
            const float* nearZ = node.box[m_nearTable[2]];
            const float* farX = node.box[m_farTable[0]];
            const float* farY = node.box[m_farTable[1]];
            const float* farZ = node.box[m_farTable[2]];
            for (uint32_t base = 0; base < node.childCount; base += 8) {
                const __m256 nx = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(nearX + base), ox), ix);
                const __m256 ny = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(nearY + base), oy), iy);
                const __m256 nz = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(nearZ + base), oz), iz);
                const __m256 fx = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(farX + base), ox), ix);
                const __m256 fy = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(farY + base), oy), iy);
                const __m256 fz = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(farZ + base), oz), iz);
                // As narrowed one axis after another from (-FLT_MAX, FLT_MAX), NaNs left out.
                const __m256 tmin =
                    _mm256_max_ps(nz, _mm256_max_ps(ny, _mm256_max_ps(nx, _mm256_set1_ps(-FLT_MAX))));
                const __m256 tmax =
                    _mm256_min_ps(fz, _mm256_min_ps(fy, _mm256_min_ps(fx, _mm256_set1_ps(FLT_MAX))));
                _mm256_storeu_ps(entries + base, tmin);
                const __m256 reach = _mm256_add_ps(_mm256_mul_ps(tmax, factor), slack);
                __m256 crossed =
                    _mm256_and_ps(_mm256_cmp_ps(tmax, zero, _CMP_GE_OQ), _mm256_cmp_ps(tmin, reach, _CMP_LE_OQ));
                if (!kAny)
                    crossed = _mm256_andnot_ps(_mm256_cmp_ps(tmin, pruneAt, _CMP_GT_OQ), crossed);
                bits |= uint32_t(_mm256_movemask_ps(crossed)) << base;
            }
            return pushNearestOnTop(node, bits & ~skip, entries, refs, entryAt, next);
        }
        for (uint32_t base = 0; base < node.childCount; base += 8) {
            __m256 refused = zero;
            __m256 tmin = _mm256_set1_ps(-FLT_MAX);
            __m256 tmax = _mm256_set1_ps(FLT_MAX);
            for (int k = 0; k < 3; ++k) {
                const SlabAxis& slab = m_slabs[k];
                const __m256 origin = _mm256_set1_ps(slab.origin[0]);
                if (slab.parallel) {
                    const __m256 lo = _mm256_loadu_ps(node.box[k] + base);
                    const __m256 hi = _mm256_loadu_ps(node.box[3 + k] + base);
                    if (slab.notRising)
                        refused = _mm256_or_ps(refused, _mm256_cmp_ps(origin, lo, _CMP_LT_OQ));
                    if (slab.notFalling)
                        refused = _mm256_or_ps(refused, _mm256_and_ps(_mm256_cmp_ps(lo, origin, _CMP_LE_OQ),
                                                                      _mm256_cmp_ps(origin, hi, _CMP_GT_OQ)));
                    continue;
                }
                const __m256 inverse = _mm256_set1_ps(m_inverse[k][0]);
                const __m256 nearT =
                    _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(node.box[m_nearTable[k]] + base), origin), inverse);
                const __m256 farT =
                    _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(node.box[m_farTable[k]] + base), origin), inverse);
                tmin = _mm256_max_ps(nearT, tmin);
                tmax = _mm256_min_ps(farT, tmax);
            }
            _mm256_storeu_ps(entries + base, tmin);
            const __m256 reach = _mm256_add_ps(_mm256_mul_ps(tmax, factor), slack);
            __m256 crossed = _mm256_andnot_ps(refused, _mm256_and_ps(_mm256_cmp_ps(tmax, zero, _CMP_GE_OQ),
                                                                     _mm256_cmp_ps(tmin, reach, _CMP_LE_OQ)));
            if (!kAny)
                crossed = _mm256_andnot_ps(_mm256_cmp_ps(tmin, pruneAt, _CMP_GT_OQ), crossed);
            bits |= uint32_t(_mm256_movemask_ps(crossed)) << base;
        }
        return pushNearestOnTop(node, bits & ~skip, entries, refs, entryAt, next);
    }
#endif

    // Gives the nearest of the crossed children (bits, the lanes from childCount on cleared first) in
    // `next`, to be walked at once, and pushes the others, in child order but for the one each
    // nearer child displaced from the top. A child popped later is still passed over if it starts
    // beyond the best hit by then, so the order of the pushed ones decides no answer. The nearest
    // is kept by selecting, not by branching on how the children compare. The any-hit walk takes
    // the first crossed child instead: any hit ends it, so no order decides its answer, and
    // leaving the children uncompared takes a step off the path from one level to the next.
    // Answers how many were crossed, the one walked next with them.
    NERITH_RAY_INLINE uint32_t pushNearestOnTop(const S_MESH_RAY_WIDE_NODE& node, uint32_t bits, const float* entries,
                                          int32_t* refs, float* entryAt, NextChild& next) const {
        bits &= uint32_t((uint64_t(1) << node.childCount) - 1u);
        if (bits == 0)
            return 0;
        uint32_t c = uint32_t(std::countr_zero(bits));
        int32_t topRef = node.child[c];
        float topEntry = entries[c];
        prefetchChild(topRef);
        uint32_t count = 1;
        for (bits &= bits - 1; bits != 0; bits &= bits - 1, ++count) {
            c = uint32_t(std::countr_zero(bits));
            const int32_t child = node.child[c];
            const float entry = entries[c];
            prefetchChild(child);
            const bool nearer = !kAny && entry < topEntry;
            refs[count - 1] = pickBits(nearer, topRef, child);
            entryAt[count - 1] = pickBits(nearer, topEntry, entry);
            topRef = pickBits(nearer, child, topRef);
            topEntry = pickBits(nearer, entry, topEntry);
        }
        next.ref = topRef;
        next.entry = topEntry;
        return count;
    }

    // Whether the ray is steep enough on the grid's thin axis for the look-ahead cell to be near
    // where it meets the surface.
    NERITH_RAY_INLINE bool isSteep(const S_MESH_RAY_INDEX& index) const {
        const float a = m_slabs[index.gridAxis[0]].direction[0];
        const float b = m_slabs[index.gridAxis[1]].direction[0];
        const float thin = m_slabs[index.gridAxis[2]].direction[0];
        return a * a + b * b <= index.steepSlopeSq * (thin * thin);
    }

    // The look-ahead cell under the point where the ray reaches the middle of the root box on the
    // grid's thin axis (its origin where it starts beyond that or runs along the axis), with the
    // lines of the path's nodes asked for: the walk tests all of them at once.
    NERITH_RAY_INLINE const S_MESH_RAY_LOOKAHEAD* lookAhead(const S_MESH_RAY_INDEX& index) const {
        const uint32_t thin = index.gridAxis[2];
        float t = m_slabs[thin].parallel ? 0.0f : (index.thinMiddle - m_slabs[thin].origin[0]) * m_inverse[thin][0];
        t = t > 0.0f ? t : 0.0f;
        const float lastCell = float(index.gridSide - 1);
        uint32_t at[2];
        for (int g = 0; g < 2; ++g) {
            const uint32_t k = index.gridAxis[g];
            float cell = (m_slabs[k].origin[0] + m_slabs[k].direction[0] * t - index.gridMin[g]) * index.gridScale[g];
            // A NaN fails the first comparison and lands in cell 0.
            cell = cell > 0.0f ? cell : 0.0f;
            cell = cell < lastCell ? cell : lastCell;
            at[g] = uint32_t(cell);
        }
        const S_MESH_RAY_LOOKAHEAD& path = index.lookAhead()[at[0] * index.gridSide + at[1]];
        for (uint32_t level = 0; level < kMeshRayLookAheadDepth; ++level)
            prefetchChild(path.ref[level]);
        return &path;
    }

    // Asks for the lines the walk reads first when it pops the child: a wide node's boxes and
    // children, or the triangle test's part of a cluster's first group. A child pushed below the
    // nearest one is popped after that one's work, by which time its lines have mostly come in.
    NERITH_RAY_INLINE void prefetchChild(int32_t child) const {
        if (isMeshRayLeaf(child)) {
            const char* at = reinterpret_cast<const char*>(m_groups + meshRayLeafOf(child));
            __builtin_prefetch(at);
            __builtin_prefetch(at + 64);
            __builtin_prefetch(at + 128);
            return;
        }
        static_assert(sizeof(S_MESH_RAY_WIDE_NODE) <= 8 * 64, "a wide node spans at most eight lines");
        const char* at = reinterpret_cast<const char*>(m_wide + child);
        __builtin_prefetch(at);
        __builtin_prefetch(at + 64);
        __builtin_prefetch(at + 128);
        __builtin_prefetch(at + 192);
        __builtin_prefetch(at + 256);
        __builtin_prefetch(at + 320);
        __builtin_prefetch(at + 384);
        __builtin_prefetch(at + 448);
    }

    // Whether the per-node walk reaches the leaf, known from a point of the ray at t >= 0 (a hit
    // the triangle test found): when the point lies inside the boxes above the leaf by a margin far
    // above the rounding of the box test's distances, the ray's span inside each box holds the
    // point's t, and off the parallel axes the per-node walk's test crosses every one of them; on a
    // parallel axis the origin itself lies inside them. Otherwise the boxes are tested.
    NERITH_RAY_INLINE bool isReached(const S_MESH_RAY_LEAF& leaf, const float point[3]) const {
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            const float lo = leaf.common[k];
            const float hi = leaf.common[3 + k];
            const float o = m_slabs[k].origin[0];
            if (m_slabs[k].parallel) {
                inside = inside && lo <= o && o <= hi;
                continue;
            }
            const float margin = kHoldMargin * (std::fabs(lo) + std::fabs(hi) + std::fabs(o)) + kReachSlack;
            inside = inside && lo + margin <= point[k] && point[k] <= hi - margin;
        }
        return inside || crossesAbove(leaf);
    }

    // Whether the leaf's box and those above it up to the root's children pass the per-node walk's
    // box test (the root's box passed it when the walk began).
    NERITH_RAY_INLINE bool crossesAbove(const S_MESH_RAY_LEAF& leaf) const {
        uint32_t parent = leaf.parent;
        uint32_t slot = leaf.slot;
        while (parent != kMeshRayNoParent) {
            float lo[3][kLaneCount], hi[3][kLaneCount];
            uint32_t count = 0;
            for (; count < kLaneCount && parent != kMeshRayNoParent; ++count) {
                const S_MESH_RAY_NODE& node = m_nodes[parent];
                lo[0][count] = node.minX[slot];
                lo[1][count] = node.minY[slot];
                lo[2][count] = node.minZ[slot];
                hi[0][count] = node.maxX[slot];
                hi[1][count] = node.maxY[slot];
                hi[2][count] = node.maxZ[slot];
                parent = node.parent;
                slot = node.slot;
            }
            // Unused lanes repeat the last box.
            for (uint32_t j = count; j < kLaneCount; ++j)
                for (int k = 0; k < 3; ++k) {
                    lo[k][j] = lo[k][count - 1];
                    hi[k][j] = hi[k][count - 1];
                }
            Lanes entries;
            const LaneXyz l{loadLanes(lo[0]), loadLanes(lo[1]), loadLanes(lo[2])};
            const LaneXyz h{loadLanes(hi[0]), loadLanes(hi[1]), loadLanes(hi[2])};
            if (crossesExactly(l, h, entries) != firstLanes(kLaneCount))
                return false;
        }
        return true;
    }

    // OrderedMeshWalk's triangle test on a group of four: the hit lanes as bits and each lane's
    // parameter. The points of the hits are worked out by hitPoint, for the hit lanes alone.
    NERITH_RAY_INLINE uint32_t hitGroup(const S_MESH_RAY_TRIANGLES& group, Lanes& out) const {
        const LaneXyz p{loadLanes(group.px), loadLanes(group.py), loadLanes(group.pz)};
        const LaneXyz e1{loadLanes(group.e1x), loadLanes(group.e1y), loadLanes(group.e1z)};
        const LaneXyz e2{loadLanes(group.e2x), loadLanes(group.e2y), loadLanes(group.e2z)};
        const LaneXyz& o = m_origin;
        const LaneXyz& d = m_direction;
        const LaneXyz n{loadLanes(group.nx), loadLanes(group.ny), loadLanes(group.nz)};
        const Lanes den = -(n.x * d.x + n.y * d.y + n.z * d.z);
        const LaneXyz s{o.x - p.x, o.y - p.y, o.z - p.z};
        const Lanes t = (n.x * s.x + n.y * s.y + n.z * s.z) / den;
        const Lanes fine = splat(COLL_FINE_EPSILON);
        const LaneMask flat = (-fine <= den) & (den <= fine);
        // The nearest walk keeps no hit beyond the best one's prune distance (its squared distance
        // would be larger, the direction being of unit length), so a group with none before it is
        // left there.
        if (!kAny && laneBits(~flat & (t >= 0.0f) & (t <= m_pruneAt)) == 0)
            return 0;
        const LaneXyz k{s.y * d.z - s.z * d.y, s.z * d.x - s.x * d.z, s.x * d.y - s.y * d.x};
        const Lanes u = (k.x * e2.x + k.y * e2.y + k.z * e2.z) / den;
        const Lanes v = -(k.x * e1.x + k.y * e1.y + k.z * e1.z) / den;
        const LaneMask hit = ~flat & (t >= 0.0f) & ~(u < 0.0f) & ~(v < 0.0f) & ~(u + v > 1.0f);
        out = t;
        return laneBits(hit);
    }

    // The point at parameter t and its squared distance from the origin, as OrderedMeshWalk's
    // triangle test forms them lane by lane (the same operations, so the same bits).
    NERITH_RAY_INLINE float hitPoint(float t, float (&point)[3]) const {
        const CollVector& o = m_ray.origin;
        const CollVector& d = m_ray.direction;
        point[0] = o.x() + d.x() * t;
        point[1] = o.y() + d.y() * t;
        point[2] = o.z() + d.z() * t;
        const float rx = point[0] - o.x();
        const float ry = point[1] - o.y();
        const float rz = point[2] - o.z();
        return rx * rx + ry * ry + rz * rz;
    }

    NERITH_RAY_INLINE S_COLL_PLANE trianglePlane(uint32_t i) const {
        if (m_planes == nullptr)
            return buildMeshTriangle(m_data, i, m_flip).plane;
        const float sign = m_flip == 1 ? -1.0f : 1.0f;
        return S_COLL_PLANE{m_planes[i].a * sign, m_planes[i].b * sign, m_planes[i].c * sign, m_planes[i].d * sign};
    }

    // The triangles of a cluster; true when the walk may stop. The groups hold the corners
    // unflipped: swapping corners 1 and 2 swaps the edges, which negates the normal, the
    // denominator and the numerators of t, u and v and swaps u with v, all exactly, so the same
    // triangles are hit at the same points either way.
    NERITH_RAY_INLINE bool visitCluster(uint32_t firstGroup) {
        const S_MESH_RAY_TRIANGLES* group = m_groups + firstGroup;
        // The image leaf last checked, and whether the per-node walk reaches it.
        uint32_t checkedLeaf = kMeshRayNoParent;
        bool reached = false;
        for (bool more = true; more; ++group) {
            more = group->last == 0;
            Lanes hits;
            for (uint32_t bits = hitGroup(*group, hits); bits != 0; bits &= bits - 1) {
                const uint32_t j = uint32_t(std::countr_zero(bits));
                const uint32_t i = group->triangle[j];
                if (m_cull != 0 && dot3(planeNormal(trianglePlane(i)), m_ray.direction) > 0.0f)
                    continue;
                const float t = hits[j];
                float point[3];
                // Of two hits at the same distance the one the per-node walk meets first is kept.
                const float d = hitPoint(t, point);
                const uint32_t order = group->order[j];
                if (!kAny && !(d < m_bestDistanceSq || (m_hit && d == m_bestDistanceSq && order < m_bestOrder)))
                    continue;
                const uint32_t leaf = group->leaf[j];
                if (leaf != checkedLeaf) {
                    reached = isReached(m_leaves[leaf], point);
                    checkedLeaf = leaf;
                }
                if (!reached)
                    continue;
                m_hit = true;
                if (kAny)
                    return true;
                m_point = CollVector(point[0], point[1], point[2], 1.0f);
                m_normal = planeNormal(trianglePlane(i));
                m_bestDistanceSq = d;
                m_pruneAt = t + t * kPruneMargin;
                m_bestOrder = order;
            }
        }
        return false;
    }

    const S_MESH_RAY_INDEX& m_index;
    const CBvhResource& m_data;
    const S_COLL_RAY& m_ray;
    const S_MESH_RAY_NODE* m_nodes;
    const S_MESH_RAY_WIDE_NODE* m_wide;
    const S_MESH_RAY_LEAF* m_leaves;
    const S_MESH_RAY_TRIANGLES* m_groups;
    const S_COLL_PLANE* m_planes;
    uint8_t m_flip;
    uint8_t m_cull;
    SlabAxis m_slabs[3];
    LaneXyz m_origin;
    LaneXyz m_direction;
    Lanes m_inverse[3];
    // Per axis, the box table of the plane the ray meets first and of the one it leaves by.
    int m_nearTable[3];
    int m_farTable[3];
    bool m_anyParallel;
    bool m_hit = false;
    float m_bestDistanceSq = kNoHitDistanceSq;
    float m_pruneAt = FLT_MAX;
    CollVector m_point;
    CollVector m_normal;
    uint32_t m_bestOrder = 0;
};

// The ray is in mesh space. On Hit, point (w = 1) and normal (w = 0) are in mesh space.
inline MeshRayWalkResult walkMeshRayNearest(const S_COLL_MESH& mesh, const S_COLL_RAY& ray, uint8_t cullBackFaces,
                                     CollVector& point, CollVector& normal) {
    if (const S_MESH_RAY_INDEX* index = getMeshRayIndex(*mesh.data)) {
        IndexedMeshWalk<false> walk(*index, mesh, ray, cullBackFaces);
        const MeshRayWalkResult result = walk.run();
        if (result == MeshRayWalkResult::Hit) {
            point = walk.point();
            normal = walk.normal();
        }
        return result;
    }
    OrderedMeshWalk<false> walk(mesh, ray, cullBackFaces);
    const MeshRayWalkResult result = walk.run();
    if (result == MeshRayWalkResult::Hit) {
        point = walk.point();
        normal = walk.normal();
    }
    return result;
}

inline MeshRayWalkResult walkMeshRayAny(const S_COLL_MESH& mesh, const S_COLL_RAY& ray, uint8_t cullBackFaces) {
    if (const S_MESH_RAY_INDEX* index = getMeshRayIndex(*mesh.data)) {
        IndexedMeshWalk<true> walk(*index, mesh, ray, cullBackFaces);
        return walk.run();
    }
    OrderedMeshWalk<true> walk(mesh, ray, cullBackFaces);
    return walk.run();
}

} // namespace vxgl::meshraywalk
