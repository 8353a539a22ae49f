// Queries of the convex-hull shape (kind 5): support point, containment, closest surface point,
// world bounds, scale and rotation, the face most aligned with a direction, and the bounds of a
// hull's vertices. The record is S_COLL_CONVEX_HULL; its data is a CPolytopeResource. Octant lists,
// when the image has them, narrow the vertices and faces scanned.
#pragma once

#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/collision/PolytopeResource.h"

namespace vxgl {

// Working record of the face-alignment query.
struct S_COLL_HULL_FACE_QUERY {
    CollVector direction; // local, unit
    float maxProjection = -COLL_LARGEST_FLOAT;
    float minProjection = COLL_LARGEST_FLOAT;
    uint16_t faceVertices[3] = {0, 0, 0};
    uint64_t tieCount = 0;
    float bestDot = -COLL_LARGEST_FLOAT;
    // Also the output slots: with one best face its three vertices, otherwise the extreme two.
    uint32_t maxVertex = 0;
    uint32_t minVertex = 0;
    uint32_t thirdVertex = 0;
};

// Working record of the closest-point query.
struct S_COLL_HULL_CLOSEST_QUERY {
    CollVector bestPoint;
    float bestDistanceSq = COLL_LARGEST_FLOAT;
    CollVector point; // local, w = 0
    uint32_t faceIndex = 0;
};

// Local box of all vertices, grown by 1.001 about its centre: read from the resource's search tables
// when it has them (they hold this same box), else computed by the scan below.
void computeHullVertexBounds(const CPolytopeResource& data, S_COLL_BOUNDS& out);
void computeHullVertexBoundsByScan(const CPolytopeResource& data, S_COLL_BOUNDS& out);
// The plane of face i from its vertices in stored order.
S_COLL_PLANE getHullFacePlane(const CPolytopeResource& data, uint32_t face);
// True when the point's signed distance from the plane is not greater than 0.
bool isBehindFacePlane(const S_COLL_PLANE& plane, const CollVector& point);
// One face of the closest-point loop.
void updateClosestFacePoint(S_COLL_HULL_CLOSEST_QUERY& query, const CPolytopeResource& data, uint32_t face);
// One face of the face-alignment loop.
void updateFaceAlignment(S_COLL_HULL_FACE_QUERY& query, const CPolytopeResource& data, uint32_t face);
// Copies count vertex indices from a finished query's output slots.
void copySelectedVertexIndices(const S_COLL_HULL_FACE_QUERY& query, uint64_t count, uint32_t* out);

} // namespace vxgl
