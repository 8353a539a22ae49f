// Convex-hull shape queries.
#include "vxgl/collision/ConvexHull.h"

#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/CollisionOps.h"
#include "vxgl/collision/CollisionTransform.h"

#include <emmintrin.h>

namespace vxgl {

namespace {

// Answers support, containment, closest-point, bounds and face queries for a convex polytope
// placed in the world by a transform. World points and directions are carried into the hull's
// local space, searched there, and the answers go back through pointToWorld; getLocalSupport and
// getTopThreeVertices stay in local space throughout. Face searches go through forEachHullFace,
// which visits only the faces listed for an octant when the resource has a face table. The
// closest-point and face queries hold their running best in a query record that free functions
// update one face at a time.
S_COLL_TRIANGLE hullFaceTriangle(const CPolytopeResource& data, uint32_t face) {
    uint16_t index[3];
    data.face(face, index);
    S_COLL_TRIANGLE t;
    initTriangle(t, data.vertex(index[0]), data.vertex(index[1]), data.vertex(index[2]));
    return t;
}

// Calls visit(face) for the faces listed for the octant, or for every face without a face table.
template <class Visit> void forEachHullFace(const CPolytopeResource& data, uint32_t octant, Visit visit) {
    // The visitor returns true to stop the walk. With a table it sees only the faces listed for
    // the octant, so the octant has to come from the same local vector that the visitor tests.
    if (data.octantFaceTable() != nullptr) {
        const uint32_t count = data.octantFaceCount(octant);
        for (uint32_t i = 0; i < count; ++i)
            if (visit(data.octantFace(octant, i)))
                return;
        return;
    }
    for (uint32_t face = 0; face < data.faceCount(); ++face)
        if (visit(face))
            return;
}

// Products x * dx + y * dy + z * dz of the four vertices at xs, ys, zs, summed in that order as
// dot3 does.
inline __m128 supportProducts(const float* xs, const float* ys, const float* zs, __m128 dx, __m128 dy, __m128 dz) {
    // _mm_load_ps needs 16-byte aligned addresses, so the three arrays must be aligned and callers
    // may only advance in multiples of four floats.
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(xs), dx), _mm_mul_ps(_mm_load_ps(ys), dy)),
                      _mm_mul_ps(_mm_load_ps(zs), dz));
}

// The first vertex with the largest product, in two scans over the coordinate arrays. The first
// keeps only the largest product, sixteen vertices at a time in four independent maxima (a NaN
// product, as the padding gives, never replaces a maximum); the second computes the same products
// again and stops at the first equal to that largest one. That is the vertex the one-by-one scan
// keeps, which takes a vertex only when strictly greater. 0 when no product beats the start value.
uint32_t scanSupportLanes(const S_POLYTOPE_SEARCH_TABLES& tables, const CollVector& direction) {
    const __m128 dx = _mm_set1_ps(direction.x());
    const __m128 dy = _mm_set1_ps(direction.y());
    const __m128 dz = _mm_set1_ps(direction.z());
    const float* xs = tables.xs();
    const float* ys = tables.ys();
    const float* zs = tables.zs();
    const uint32_t lanes = tables.laneCount;
    __m128 a = _mm_set1_ps(-COLL_LARGEST_FLOAT), b = a, c = a, d = a;
    // Each pass reads sixteen entries without a tail loop, so laneCount has to be a multiple of
    // 16. With 32 lanes the loop runs twice and each maximum sees eight products.
    for (uint32_t i = 0; i < lanes; i += 16) {
        // _mm_max_ps answers its second operand when either is NaN.
        a = _mm_max_ps(supportProducts(xs + i, ys + i, zs + i, dx, dy, dz), a);
        b = _mm_max_ps(supportProducts(xs + i + 4, ys + i + 4, zs + i + 4, dx, dy, dz), b);
        c = _mm_max_ps(supportProducts(xs + i + 8, ys + i + 8, zs + i + 8, dx, dy, dz), c);
        d = _mm_max_ps(supportProducts(xs + i + 12, ys + i + 12, zs + i + 12, dx, dy, dz), d);
    }
    __m128 top = _mm_max_ps(_mm_max_ps(a, b), _mm_max_ps(c, d));
    // Two shuffles spread the largest lane to all four: (1, 5, 3, 2) becomes (5, 5, 3, 3) after
    // swapping neighbours, then (5, 5, 5, 5) after swapping halves. The second scan needs it in
    // every lane to compare four products at once.
    top = _mm_max_ps(top, _mm_shuffle_ps(top, top, _MM_SHUFFLE(2, 3, 0, 1)));
    top = _mm_max_ps(top, _mm_shuffle_ps(top, top, _MM_SHUFFLE(1, 0, 3, 2)));
    if (!(_mm_cvtss_f32(top) > -COLL_LARGEST_FLOAT))
        return 0;
    for (uint32_t i = 0; i < lanes; i += 4) {
        // Exact float equality works because the products come from the same function on the same
        // inputs. Bit k of the mask is lane k, so the lowest set bit is the earliest vertex: at i
        // = 8 with lanes 1 and 3 equal the mask is 10, and the answer is vertex 9.
        const int equal = _mm_movemask_ps(_mm_cmpeq_ps(supportProducts(xs + i, ys + i, zs + i, dx, dy, dz), top));
        if (equal != 0)
            return i + uint32_t(__builtin_ctz(unsigned(equal)));
    }
    return 0;
}

} // namespace

CollVector S_COLL_CONVEX_HULL::pointToLocal(const CollVector& world) const {
    CollVector out;
    // The vxgl:: qualifier is required, since the member of the same name hides the free function.
    vxgl::pointToLocal(transform, out, world);
    return out;
}

CollVector S_COLL_CONVEX_HULL::directionToLocal(const CollVector& world) const {
    CollVector out;
    vxgl::directionToLocal(transform, out, world);
    return out;
}

CollVector S_COLL_CONVEX_HULL::pointToWorld(const CollVector& local) const {
    // The translation is applied as for any point; only afterwards is w cleared.
    return withW(transformPoint4(transform, local), 0.0f);
}

// Takes the best source the resource offers: per-octant vertex lists, then the coordinate arrays,
// then a scan of all vertices. The direction needs no unit length, because only the order of the
// products matters. Ties keep the vertex met first, which in the octant path means first in the
// list.
void S_COLL_CONVEX_HULL::getLocalSupport(CollVector& out, const CollVector& direction,
                                         uint32_t* index) const {
    float best = -COLL_LARGEST_FLOAT;
    uint32_t bestIndex;
    if (data->hasOctantVertexLists()) {
        // Entry 0 is read before the count is looked at, so each octant's list must hold at least
        // one vertex.
        const uint32_t octant = getOctantIndex(direction);
        const uint32_t count = data->octantVertexCount(octant);
        // The first listed vertex stands when no product beats the start value (a NaN direction).
        bestIndex = data->octantVertex(octant, 0);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t v = data->octantVertex(octant, i);
            const float d = dot3(data->vertex(v), direction);
            if (d > best) {
                best = d;
                bestIndex = v;
            }
        }
    } else if (const S_POLYTOPE_SEARCH_TABLES* tables = data->searchTables()) {
        bestIndex = scanSupportLanes(*tables, direction);
    } else {
        bestIndex = 0;
        const uint32_t count = data->vertexCount();
        for (uint32_t v = 0; v < count; ++v) {
            const float d = dot3(data->vertex(v), direction);
            if (d > best) {
                best = d;
                bestIndex = v;
            }
        }
    }
    // bestIndex is 0 when nothing was chosen, and that vertex is read without a check, so a hull
    // needs at least one vertex.
    out = data->vertex(bestIndex);
    if (index != nullptr)
        *index = bestIndex;
}

// The index, when asked for, is the vertex number in the shared resource and does not depend on
// the transform.
void S_COLL_CONVEX_HULL::getSupport(CollVector& out, const CollVector& direction, uint32_t* index) const {
    CollVector local;
    getLocalSupport(local, directionToLocal(direction), index);
    out = pointToWorld(local);
}

// The octant is that of the local point itself, as seen from the local origin. One face with the
// point in front of it settles the answer and ends the walk; a point lying on a face plane still
// counts as inside.
bool S_COLL_CONVEX_HULL::containsPoint(const CollVector& point) const {
    const CollVector p = pointToLocal(point);
    bool inside = true;
    forEachHullFace(*data, getOctantIndex(p), [&](uint32_t face) {
        // The positive side of a face plane is taken as outside, so the faces must be wound to
        // give outward normals.
        if (!isBehindFacePlane(getHullFacePlane(*data, face), p)) {
            inside = false;
            return true;
        }
        return false;
    });
    return inside;
}

// Measures to the face triangles only, so a point inside the hull is also answered with a point on
// the surface. Distances are compared in local space, where their order matches the world's as
// long as the transform scales evenly.
void S_COLL_CONVEX_HULL::getClosestPoint(CollVector& out, const CollVector& point,
                                         uint32_t* faceIndex) const {
    S_COLL_HULL_CLOSEST_QUERY query;
    query.point = pointToLocal(point);
    // This vertex stands if no visited face improves on the query's starting distance.
    query.bestPoint = data->vertex(0);
    forEachHullFace(*data, getOctantIndex(query.point), [&](uint32_t face) {
        updateClosestFacePoint(query, *data, face);
        return false;
    });
    out = pointToWorld(query.bestPoint);
    if (faceIndex != nullptr)
        *faceIndex = query.faceIndex;
}

// Encloses the transformed local box rather than the vertices, which costs the same for any vertex
// count but can be loose: a box of half size 1 turned 45 degrees about z reaches about 1.414 along
// x and y, even where no vertex fills its corners.
void S_COLL_CONVEX_HULL::getBounds(S_COLL_BOUNDS& out) const {
    S_COLL_OBB box;
    boundsToObb(localBounds, box);
    transformObb(box, transform);
    out.max.w() = 0.0f;
    out.min.w() = 0.0f;
    getObbBounds(box, out);
}

void S_COLL_CONVEX_HULL::getHalfExtents(CollVector& out) const {
    S_COLL_BOUNDS world;
    getBounds(world);
    out = scale4(sub4(world.max, world.min), 0.5f);
}

// Scales the three axis rows and leaves the translation row alone, so the hull grows in place.
// Only s.x() enters the scale field, which setRotation and getRotation treat as one factor for all
// axes; field and matrix agree only while the components of s are equal.
void S_COLL_CONVEX_HULL::multiplyScale(const CollVector& s) {
    scale *= s.x();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            transform.at(row, col) *= getComponent(s, row);
}

// The matrix is rebuilt from the scale field, the new rotation and the current translation, so
// whatever else the axis rows held is replaced.
void S_COLL_CONVEX_HULL::setRotation(const Quaternion& q) {
    Matrix4::composeScaleRotationTranslation(&transform, Vector3(scale), q, transform.translation());
}

void S_COLL_CONVEX_HULL::getRotation(Quaternion& out) const {
    Matrix4 unscaled;
    // The scale is divided out first because a quaternion can only be taken from unscaled axes;
    // scale must not be zero.
    const float inverse = 1.0f / scale;
    Matrix4::scale(&unscaled, transform, Vector3(inverse));
    Quaternion::fromRotationMatrix(&out, unscaled);
}

void S_COLL_CONVEX_HULL::runFaceQuery(S_COLL_HULL_FACE_QUERY& query, const CollVector& direction) const {
    // Unit length keeps the alignment values comparable with the fixed epsilons in
    // updateFaceAlignment, however long the caller's direction is.
    query.direction = normalize3(directionToLocal(direction));
    forEachHullFace(*data, getOctantIndex(query.direction), [&](uint32_t face) {
        updateFaceAlignment(query, *data, face);
        return false;
    });
}

// Yields the three corners when a single face is best aligned. When several faces tie, as the two
// triangles of a flat square side do, it yields the tied vertices with the largest and smallest
// projection, or one point if they are the same vertex. A caller's index array needs room for
// three entries.
void S_COLL_CONVEX_HULL::getFacePointsAndIndices(S_COLL_POINT_SET& out, const CollVector& direction,
                                                 uint32_t* indices) const {
    S_COLL_HULL_FACE_QUERY query;
    runFaceQuery(query, direction);
    uint32_t chosen[3];
    if (query.tieCount == 1) {
        // The corners overwrite the extremes because copySelectedVertexIndices reads these same
        // fields; points and indices would disagree otherwise.
        query.maxVertex = query.faceVertices[0];
        query.minVertex = query.faceVertices[1];
        query.thirdVertex = query.faceVertices[2];
        out.count = 3;
    } else {
        out.count = query.maxVertex == query.minVertex ? 1 : 2;
    }
    chosen[0] = query.maxVertex;
    chosen[1] = query.minVertex;
    chosen[2] = query.thirdVertex;
    for (uint64_t i = 0; i < out.count; ++i)
        out.points[i] = pointToWorld(data->vertex(chosen[i]));
    if (indices != nullptr)
        copySelectedVertexIndices(query, out.count, indices);
}

void S_COLL_CONVEX_HULL::getFacePoints(S_COLL_POINT_SET& out, const CollVector& direction) const {
    getFacePointsAndIndices(out, direction, nullptr);
}

// Keeps a sorted list of at most three by insertion. Products 2, 5, 3, 4 give (2), (5, 2), (5, 3,
// 2) and (5, 4, 3). Direction and results are both in local space, and a hull with fewer than
// three vertices gives a smaller count.
void S_COLL_CONVEX_HULL::getTopThreeVertices(S_COLL_POINT_SET& out, const CollVector& direction) const {
    uint32_t best[3] = {0, 0, 0};
    float value[3] = {-COLL_LARGEST_FLOAT, -COLL_LARGEST_FLOAT, -COLL_LARGEST_FLOAT};
    uint64_t count = 0;
    for (uint32_t v = 0; v < data->vertexCount(); ++v) {
        const float d = dot3(data->vertex(v), direction);
        // Insert after every entry at least as good, so ties keep the earlier vertex.
        uint64_t at = count;
        while (at > 0 && d > value[at - 1])
            --at;
        if (at >= 3)
            continue;
        // Shifting starts at the free slot, or at slot 2 once the list is full, which drops the
        // weakest entry.
        for (uint64_t k = (count < 3 ? count : 2); k > at; --k) {
            value[k] = value[k - 1];
            best[k] = best[k - 1];
        }
        value[at] = d;
        best[at] = v;
        if (count < 3)
            ++count;
    }
    for (uint64_t i = 0; i < count; ++i)
        out.points[i] = withW(data->vertex(best[i]), 0.0f);
    out.count = count;
}

void computeHullVertexBounds(const CPolytopeResource& data, S_COLL_BOUNDS& out) {
    if (const S_POLYTOPE_SEARCH_TABLES* tables = data.searchTables()) {
        // The stored layout is four floats of maximum followed by four of minimum; code that fills
        // the table must keep that order.
        const float* b = tables->bounds;
        out.max = CollVector(b[0], b[1], b[2], b[3]);
        out.min = CollVector(b[4], b[5], b[6], b[7]);
        return;
    }
    computeHullVertexBoundsByScan(data, out);
}

void computeHullVertexBoundsByScan(const CPolytopeResource& data, S_COLL_BOUNDS& out) {
    CollVector hi(-COLL_LARGEST_FLOAT, -COLL_LARGEST_FLOAT, -COLL_LARGEST_FLOAT, 0.0f);
    CollVector lo(COLL_LARGEST_FLOAT, COLL_LARGEST_FLOAT, COLL_LARGEST_FLOAT, 0.0f);
    for (uint32_t v = 0; v < data.vertexCount(); ++v) {
        const CollVector p = data.vertex(v);
        for (int axis = 0; axis < 3; ++axis) {
            getComponent(hi, axis) = maxFloat(getComponent(p, axis), getComponent(hi, axis));
            getComponent(lo, axis) = minFloat(getComponent(p, axis), getComponent(lo, axis));
        }
    }
    const CollVector c = scale4(add4(hi, lo), 0.5f);
    // The half size grows by a thousandth about the centre: x from -1 to 3 has centre 1 and half
    // size 2.002, giving -1.002 to 3.002. The margin is relative, so a flat axis stays flat.
    const CollVector h = scale4(scale4(sub4(hi, lo), 0.5f), 1.001f);
    out.max = add4(c, h);
    out.min = sub4(c, h);
}

S_COLL_PLANE getHullFacePlane(const CPolytopeResource& data, uint32_t face) {
    return hullFaceTriangle(data, face).plane;
}

bool isBehindFacePlane(const S_COLL_PLANE& plane, const CollVector& point) {
    // Written as a negated comparison, so a NaN distance counts as behind and cannot rule a point
    // out.
    return !(planeDistance(plane, point) > 0.0f);
}

void updateClosestFacePoint(S_COLL_HULL_CLOSEST_QUERY& query, const CPolytopeResource& data, uint32_t face) {
    const S_COLL_TRIANGLE t = hullFaceTriangle(data, face);
    CollVector p;
    closestPointOnTriangle(t, p, query.point);
    const float distanceSq = lengthSquared3(sub3(p, query.point));
    // Strictly less, so a point nearest to an edge shared by two faces reports the face visited
    // first.
    if (distanceSq < query.bestDistanceSq) {
        query.bestDistanceSq = distanceSq;
        query.bestPoint = p;
        query.faceIndex = face;
    }
}

// Sorts a face into one of three cases: clearly better aligned restarts the record, nearly equal
// joins the tie, and anything else is ignored. A tie leaves bestDot unchanged, so a run of nearly
// equal faces cannot drift away from the first one.
void updateFaceAlignment(S_COLL_HULL_FACE_QUERY& query, const CPolytopeResource& data, uint32_t face) {
    const S_COLL_TRIANGLE t = hullFaceTriangle(data, face);
    const float dot = dot3(planeNormal(t.plane), query.direction);
    if (dot < 0.0f)
        return;
    uint16_t index[3];
    data.face(face, index);
    if (dot > query.bestDot + COLL_EPSILON) {
        query.tieCount = 1;
        for (int i = 0; i < 3; ++i)
            query.faceVertices[i] = index[i];
        query.bestDot = dot;
        // The extremes of the former best face must go, or its vertices would survive into the new
        // result.
        query.maxProjection = -COLL_LARGEST_FLOAT;
        query.minProjection = COLL_LARGEST_FLOAT;
    } else if (dot - query.bestDot > COLL_FINE_EPSILON || query.bestDot - dot > COLL_FINE_EPSILON) {
        return;
    } else {
        query.tieCount += 1;
    }
    for (int i = 0; i < 3; ++i) {
        const float p = dot3(data.vertex(index[i]), query.direction);
        if (p > query.maxProjection) {
            query.maxProjection = p;
            query.maxVertex = index[i];
        }
        // A separate test rather than an else, because after a reset the first vertex has to set
        // both extremes.
        if (p < query.minProjection) {
            query.minProjection = p;
            query.minVertex = index[i];
        }
    }
}

void copySelectedVertexIndices(const S_COLL_HULL_FACE_QUERY& query, uint64_t count, uint32_t* out) {
    const uint32_t slots[3] = {query.maxVertex, query.minVertex, query.thirdVertex};
    for (uint64_t i = 0; i < count && i < 3; ++i)
        out[i] = slots[i];
}

} // namespace vxgl
