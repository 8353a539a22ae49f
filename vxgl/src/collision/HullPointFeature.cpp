// The feature of a convex hull at a surface point.
#include "vxgl/collision/HullPointFeature.h"

#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionOps.h"
#include "vxgl/collision/ContactFeatures.h"
#include "vxgl/collision/PolytopeResource.h"

namespace vxgl {

namespace {

// Names the part of a convex hull (vertex, edge or face) at a world-space point as a 64-bit code.
// findHullPointFeature runs the steps in a fixed order: init moves point and direction into the
// hull's space, a walk shows faces to the query, and finish picks the answer. The visit methods
// answer true to go on and false to end the walk. They share result, which faces in the point's
// plane rewrite, and the candidate slots, which keep matches for a caller that passed a hint.
uint64_t withNoneKind(uint64_t id) {
    setFeatureKind(id, COLL_FEATURE_NONE);
    return id;
}

S_COLL_TRIANGLE hullPointTriangle(const CPolytopeResource& data, const uint16_t vertices[3]) {
    S_COLL_TRIANGLE t;
    initTriangle(t, withW(data.vertex(vertices[0]), 0.0f), withW(data.vertex(vertices[1]), 0.0f),
                 withW(data.vertex(vertices[2]), 0.0f));
    return t;
}

void setHullFaceId(uint64_t& id, uint32_t triangleIndex) {
    setFeatureKind(id, COLL_FEATURE_FACE);
    setFeatureFaceIndex(id, triangleIndex);
}

} // namespace

// Must run before any visit. It keeps the address of shape, so the hull has to outlive the query.
// The local point serves the face tests, the world point the closest-point search in finish.
void S_COLL_HULL_POINT_QUERY::init(const S_COLL_CONVEX_HULL& shape, const CollVector& worldPointIn,
                                   const CollVector& worldDirection, const uint64_t* hintIn) {
    worldPoint = worldPointIn;
    pointToLocal(shape.transform, point, worldPointIn);
    point.w() = 0.0f;
    CollVector d;
    directionToLocal(shape.transform, d, worldDirection);
    // Normalised because the hull's transform can change its length, and snapToFace compares it
    // with face normals component by component.
    direction = withW(normalize3(d), worldDirection.w());
    hull = &shape;
    hint = withNoneKind(0);
    result = withNoneKind(0);
    for (uint64_t& c : candidate)
        c = withNoneKind(0);
    if (hintIn != nullptr)
        hint = *hintIn;
}

bool S_COLL_HULL_POINT_QUERY::storeCandidate(int k) {
    candidate[k] = result;
    return true;
}

// Narrows result from the face to a corner or edge under the point; with no match it stays as it
// was. The first match wins.
void S_COLL_HULL_POINT_QUERY::classifyOnFace(const S_COLL_TRIANGLE& triangle, const uint16_t vertices[3]) {
    const CollVector n = planeNormal(triangle.plane);
    for (int k = 0; k < 3; ++k) {
        const int j = (k + 1) % 3;
        const CollVector& uk = triangle.vertex[k];
        const CollVector& uj = triangle.vertex[j];
        const CollVector offset = sub3(point, uk);
        if (isWithinAbs(offset.x(), COLL_EPSILON) && isWithinAbs(offset.y(), COLL_EPSILON) &&
            isWithinAbs(offset.z(), COLL_EPSILON)) {
            // The corner takes 14 bits from bit 8 and the next corner starts at bit 22, above the
            // kind in the low byte. For vertices {4, 9, 2} and a point on the first corner, 4 and
            // 9 are stored.
            result = (result & 0xFF) | (uint64_t(vertices[k] & 0x3FFF) << 8) | (uint64_t(vertices[j]) << 22);
            setFeatureKind(result, COLL_FEATURE_VERTEX);
            return;
        }
        const CollVector e = normalize3(sub3(uj, uk));
        // An edge counts only when the direction is nearly perpendicular to it, since a normal at
        // an edge has no part along that edge.
        if (!isWithinAbs(dot3(e, direction), kHullEdgePerpendicularBand))
            continue;
        // m lies in the face, perpendicular to the edge, so its dot product with offset is the
        // signed distance from the edge's line.
        const CollVector m = normalize3(cross(n, e));
        if (isWithinAbs(dot3(offset, m), COLL_EPSILON)) {
            setFeatureKind(result, COLL_FEATURE_EDGE);
            setFeatureIndex0(result, vertices[k]);
            setFeatureIndex1(result, vertices[j]);
            normalizeEdgeFeatureId(result);
            return;
        }
    }
}

// Writes slot 4 as well as result, so finish can still find this face after a later one has
// rewritten result.
bool S_COLL_HULL_POINT_QUERY::snapToFace(const S_COLL_TRIANGLE& triangle, uint32_t triangleIndex) {
    if (!isOnTriangle(triangle, point))
        return false;
    const CollVector n = planeNormal(triangle.plane);
    if (!isWithin(n.x(), direction.x(), COLL_EPSILON) || !isWithin(n.y(), direction.y(), COLL_EPSILON) ||
        !isWithin(n.z(), direction.z(), COLL_EPSILON))
        return false;
    setHullFaceId(candidate[4], triangleIndex);
    setHullFaceId(result, triangleIndex);
    return true;
}

// The hint's kind decides which finding is kept and in which slot. finish reads slots 0 to 3
// upwards, so a face hint prefers a snapped face (0), then a vertex (1), then an edge (3). Without
// a hint, an edge or vertex ends the walk at once, and a plain face ends it only if snapToFace
// accepts it.
bool S_COLL_HULL_POINT_QUERY::visitPlaneFace(const S_COLL_TRIANGLE& triangle, const uint16_t vertices[3],
                                             uint32_t triangleIndex) {
    classifyOnFace(triangle, vertices);
    const uint32_t found = getFeatureKind(result);
    switch (getFeatureKind(hint)) {
    case COLL_FEATURE_NONE:
        break;
    case COLL_FEATURE_FACE:
        if (snapToFace(triangle, triangleIndex))
            return storeCandidate(0);
        if (found == COLL_FEATURE_EDGE)
            return storeCandidate(3);
        if (found == COLL_FEATURE_VERTEX)
            return storeCandidate(1);
        break;
    case COLL_FEATURE_EDGE:
        if (found == COLL_FEATURE_EDGE)
            return storeCandidate(2);
        if (found == COLL_FEATURE_VERTEX) {
            // The vertex and the next vertex of the face already make the edge's two indices.
            setFeatureKind(result, COLL_FEATURE_EDGE);
            return storeCandidate(2);
        }
        break;
    default:
        if (found == COLL_FEATURE_EDGE) {
            // The hint itself becomes an edge, so the faces that follow take the edge case, and
            // findHullPointFeature hands the changed hint back.
            setFeatureKind(hint, COLL_FEATURE_EDGE);
            return storeCandidate(2);
        }
        if (found == COLL_FEATURE_VERTEX) {
            setFeatureKind(hint, COLL_FEATURE_EDGE);
            setFeatureKind(result, COLL_FEATURE_EDGE);
            return storeCandidate(2);
        }
        break;
    }
    if (getFeatureKind(result) != COLL_FEATURE_FACE)
        return false;
    return !snapToFace(triangle, triangleIndex);
}

bool S_COLL_HULL_POINT_QUERY::visitOctantFace(const S_COLL_TRIANGLE& triangle, const uint16_t vertices[3],
                                              uint32_t triangleIndex) {
    if (!isWithinAbs(planeDistance(triangle.plane, point), COLL_EPSILON))
        return true;
    // Sets the kind back to face, so a vertex or edge found on an earlier face doesn't carry over
    // into this one.
    setHullFaceId(result, triangleIndex);
    return visitPlaneFace(triangle, vertices, triangleIndex);
}

bool S_COLL_HULL_POINT_QUERY::visitFace(const S_COLL_TRIANGLE& triangle, const uint16_t vertices[3],
                                        uint32_t triangleIndex) {
    // Skips a face whose normal points away from the local point, as seen from the hull's origin.
    if (dot3(planeNormal(triangle.plane), point) < 0.0f)
        return true;
    setFeatureFaceIndex(result, triangleIndex);
    if (!isWithinAbs(planeDistance(triangle.plane, point), COLL_EPSILON))
        return true;
    setFeatureKind(result, COLL_FEATURE_FACE);
    return visitPlaneFace(triangle, vertices, triangleIndex);
}

// Without a hint, result stays as the walk left it. Otherwise the lowest filled slot wins, then
// the snapped face in slot 4, and last the face nearest to the point.
void S_COLL_HULL_POINT_QUERY::finish() {
    if (getFeatureKind(hint) == COLL_FEATURE_NONE)
        return;
    for (int k = 0; k < 4; ++k) {
        if (getFeatureKind(candidate[k]) != COLL_FEATURE_NONE) {
            result = candidate[k];
            return;
        }
    }
    if (getFeatureKind(candidate[4]) != COLL_FEATURE_NONE) {
        result = candidate[4];
        return;
    }
    CollVector closest;
    uint32_t face = 0;
    hull->getClosestPoint(closest, worldPoint, &face);
    setHullFaceId(result, face);
}

bool walkHullOctantFaces(const CPolytopeResource& data, S_COLL_HULL_POINT_QUERY& query, const CollVector& octantOf) {
    const uint32_t octant = getOctantIndex(octantOf);
    const uint32_t count = data.octantFaceCount(octant);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = data.octantFace(octant, i);
        uint16_t vertices[3];
        data.face(index, vertices);
        if (!query.visitOctantFace(hullPointTriangle(data, vertices), vertices, index))
            return false;
    }
    return true;
}

bool walkHullFaces(const CPolytopeResource& data, S_COLL_HULL_POINT_QUERY& query) {
    for (uint32_t index = 0; index < data.faceCount(); ++index) {
        uint16_t vertices[3];
        data.face(index, vertices);
        if (!query.visitFace(hullPointTriangle(data, vertices), vertices, index))
            return false;
    }
    return true;
}

bool walkHullPointFaces(S_COLL_HULL_POINT_QUERY& query, const CPolytopeResource& data) {
    if (data.octantFaceTable() != nullptr)
        return walkHullOctantFaces(data, query, query.point);
    return walkHullFaces(data, query);
}

// A hull without data yields a none-kind result and gives the hint back as it came. hintInOut may
// be null; otherwise it is both read and written.
void findHullPointFeature(uint64_t& resultOut, const S_COLL_CONVEX_HULL& hull, const CollVector& point,
                          const CollVector& direction, uint64_t* hintInOut) {
    S_COLL_HULL_POINT_QUERY query;
    query.init(hull, point, direction, hintInOut);
    if (hull.data != nullptr) {
        walkHullPointFaces(query, *hull.data);
        query.finish();
    }
    resultOut = query.result;
    if (hintInOut != nullptr)
        *hintInOut = query.hint;
}

} // namespace vxgl
