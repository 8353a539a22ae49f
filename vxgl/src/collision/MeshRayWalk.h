// The ordered hierarchy walk behind the mesh ray casts. It gives the answers of the per-node walk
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
#include <cstdint>
#include <cstring>

#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/RayRoutines.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace vxgl::meshraywalk {

enum class MeshRayWalkResult { Miss, Hit, TooDeep };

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
    m &= LaneMask{1, 2, 4, 8};
    m |= __builtin_shufflevector(m, m, 2, 3, 0, 1);
    m |= __builtin_shufflevector(m, m, 1, 0, 3, 2);
    return uint32_t(m[0]);
}
inline uint32_t firstLanes(uint32_t count) {
    return (1u << count) - 1u;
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
        const CollVector& o = ray.origin;
        const CollVector& d = ray.direction;
        m_slabs[0].set(o.x(), d.x());
        m_slabs[1].set(o.y(), d.y());
        m_slabs[2].set(o.z(), d.z());
        m_origin = LaneXyz{splat(o.x()), splat(o.y()), splat(o.z())};
        m_direction = LaneXyz{splat(d.x()), splat(d.y()), splat(d.z())};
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
        LaneMask refused{};
        Lanes tmin = splat(-FLT_MAX);
        Lanes tmax = splat(FLT_MAX);
        m_slabs[0].narrow(lo.x, hi.x, refused, tmin, tmax);
        m_slabs[1].narrow(lo.y, hi.y, refused, tmin, tmax);
        m_slabs[2].narrow(lo.z, hi.z, refused, tmin, tmax);
        entries = tmin;
        return laneBits(~refused & ~(tmin > tmax));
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

// The ray is in mesh space. On Hit, point (w = 1) and normal (w = 0) are in mesh space.
inline MeshRayWalkResult walkMeshRayNearest(const S_COLL_MESH& mesh, const S_COLL_RAY& ray, uint8_t cullBackFaces,
                                     CollVector& point, CollVector& normal) {
    OrderedMeshWalk<false> walk(mesh, ray, cullBackFaces);
    const MeshRayWalkResult result = walk.run();
    if (result == MeshRayWalkResult::Hit) {
        point = walk.point();
        normal = walk.normal();
    }
    return result;
}

inline MeshRayWalkResult walkMeshRayAny(const S_COLL_MESH& mesh, const S_COLL_RAY& ray, uint8_t cullBackFaces) {
    OrderedMeshWalk<true> walk(mesh, ray, cullBackFaces);
    return walk.run();
}

} // namespace vxgl::meshraywalk
