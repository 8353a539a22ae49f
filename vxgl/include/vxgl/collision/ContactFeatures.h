// Feature ids of contacts: which face, edge, vertex, cap or triangle of a shape touches, packed into
// 64 bits so that a contact found in one step can be matched with the same contact in the next one,
// and the operations that find a shape's feature at a contact point and turn an id back into its
// geometry (up to four world points, a normal and an added radius).
//
// Layout: bits 0-7 the kind; bits 8-21 index 0 (vertex, end or cap; a box edge's first vertex code);
// bits 22-36 index 1 (an edge's second end); bits 8-36 a face index (for a box, its face flag);
// kind 5 holds three 16-bit hull vertex indices in bits 8-23, 24-39 and 40-55; height-field ids hold
// a 25-bit cell index in bits 8-32 and a triangle selector in bits 33-36. Writing a feature replaces
// the kind byte and the index bits it names and keeps the others.
//
// Box sides (face flags and vertex codes): bit 0 minus x, 1 minus y, 2 minus z, 3 plus x, 4 plus y,
// 5 plus z, along the box's own axes. A face flag has one bit, a vertex code one bit per axis.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

enum CollFeatureKind : uint8_t {
    COLL_FEATURE_FACE = 0,
    COLL_FEATURE_EDGE = 1,
    COLL_FEATURE_VERTEX = 2,
    COLL_FEATURE_CAP = 4,
    COLL_FEATURE_TRIANGLE = 5,
    // No feature found (the hull point query's empty candidates).
    COLL_FEATURE_NONE = 6,
};

// A direction counts as leaving a box side when its dot product with the axis exceeds this.
inline constexpr float kObbSideTolerance = 0.0175f;
// Vertex ids of contact builders keep only their vertex index.
inline constexpr uint64_t kVertexFeatureMask = 0x3FFFFF;

inline uint32_t getFeatureKind(uint64_t id) {
    return uint32_t(id & 0xFF);
}
inline void setFeatureKind(uint64_t& id, uint32_t kind) {
    id = (id & ~uint64_t(0xFF)) | (kind & 0xFF);
}
inline uint32_t getFeatureIndex0(uint64_t id) {
    return uint32_t((id >> 8) & 0x3FFF);
}
inline uint32_t getFeatureIndex1(uint64_t id) {
    return uint32_t((id >> 22) & 0x7FFF);
}
inline uint32_t getFeatureFaceIndex(uint64_t id) {
    return uint32_t((id >> 8) & 0x1FFFFFFF);
}
inline void setFeatureIndex0(uint64_t& id, uint32_t index) {
    id = (id & ~(uint64_t(0x3FFF) << 8)) | (uint64_t(index & 0x3FFF) << 8);
}
inline void setFeatureIndex1(uint64_t& id, uint32_t index) {
    id = (id & ~(uint64_t(0x7FFF) << 22)) | (uint64_t(index & 0x7FFF) << 22);
}
inline void setFeatureFaceIndex(uint64_t& id, uint32_t index) {
    id = (id & ~(uint64_t(0x1FFFFFFF) << 8)) | (uint64_t(index & 0x1FFFFFFF) << 8);
}
// Vertex ids keep only the kind and index 0.
inline void maskVertexFeature(uint64_t& id) {
    if (getFeatureKind(id) == COLL_FEATURE_VERTEX)
        id &= kVertexFeatureMask;
}

// An edge id with its two indices in ascending order.
void normalizeEdgeFeatureId(uint64_t& id);

// --- Box sides ---
inline bool hasSideMinusX(uint32_t v) { return (v & 1u) != 0; }
inline bool hasSideMinusY(uint32_t v) { return (v & 2u) != 0; }
inline bool hasSideMinusZ(uint32_t v) { return (v & 4u) != 0; }
inline bool hasSidePlusX(uint32_t v) { return (v & 8u) != 0; }
inline bool hasSidePlusY(uint32_t v) { return (v & 16u) != 0; }
inline bool hasSidePlusZ(uint32_t v) { return (v & 32u) != 0; }
inline void setSideMinusX(uint64_t& v) { v |= 1u; }
inline void setSideMinusY(uint64_t& v) { v |= 2u; }
inline void setSideMinusZ(uint64_t& v) { v |= 4u; }
inline void setSidePlusX(uint64_t& v) { v |= 8u; }
inline void setSidePlusY(uint64_t& v) { v |= 16u; }
inline void setSidePlusZ(uint64_t& v) { v |= 32u; }

// A direction classified against a box: the sides it clearly leaves and the count of axes nearly
// perpendicular to it (0 a vertex, 1 an edge, 2 a face, 3 a zero direction).
struct S_COLL_OBB_FEATURE_QUERY {
    uint64_t faceFlags;
    uint64_t flatAxes;
    const S_COLL_OBB* box;
};

void classifyObbDirection(S_COLL_OBB_FEATURE_QUERY& out, const S_COLL_OBB& box, const CollVector& direction);
// The two vertex codes of the edge along the axis missing from flags (minus end first); nothing when
// flags name all three axes.
void makeObbEdgeCodes(uint64_t codes[2], uint64_t flags);
// ORs the four vertex codes of the face into codes (a face without a flag writes nothing).
void makeObbFaceCodes(uint64_t codes[4], uint64_t faceFlag);
// The face's four world corners, w = 0.
void getObbFacePoints(CollVector points[4], const S_COLL_OBB& box, uint64_t faceFlag);
// Corners of the given codes in world space (w = 0); each point starts from its previous content and
// takes the coordinates its code names.
void getObbCornerPoints(CollVector* points, const S_COLL_OBB& box, const uint64_t* codes, uint32_t count);
// Corners of a box given by its local minimum and maximum, without a transform.
void getAabbCornerCoords(CollVector* points, const CollVector& minimum, const CollVector& maximum,
                         const uint64_t* codes, uint32_t count);
// The corner across the axis of the lowest minus bit; codes with a plus bit lowest stay.
uint64_t adjacentObbVertexCode(uint64_t code);
// The box's corner, edge or face facing a direction: 1, 2 or 4 points (0 for a zero direction).
// codes is zeroed by the caller.
uint32_t getObbExtremePoints(CollVector points[4], uint64_t codes[4], const S_COLL_OBB& box,
                             const CollVector& direction);

// --- Feature at a contact (point and direction in world space) ---
void getObbFeature(uint64_t& id, const S_COLL_OBB& box, const CollVector& point, const CollVector& direction);
void getCapsuleFeature(uint64_t& id, const S_COLL_CAPSULE& capsule, const CollVector& point,
                       const CollVector& direction);
void getCylinderFeature(uint64_t& id, const S_COLL_CYLINDER& cylinder, const CollVector& point,
                        const CollVector& direction);
void getSphereFeature(uint64_t& id);
void getTriangleFeature(uint64_t& id);
inline void getSphereFeature(uint64_t& id, const S_COLL_SPHERE&, const CollVector&, const CollVector&) {
    getSphereFeature(id);
}
inline void getTriangleFeature(uint64_t& id, const S_COLL_TRIANGLE&, const CollVector&, const CollVector&) {
    getTriangleFeature(id);
}

// --- Feature geometry: points (world, w = 1), indices, normal and added radius; answers the point
// count. An id whose indices lie outside the shape's tables answers 0 and writes nothing. ---
uint32_t getObbFeaturePoints(CollVector points[4], uint16_t indices[4], CollVector& normal, float& radius,
                             const S_COLL_OBB& box, uint64_t id);
uint32_t getSphereFeaturePoints(CollVector points[4], uint16_t indices[4], CollVector& normal, float& radius,
                                const S_COLL_SPHERE& sphere, uint64_t id);
uint32_t getCylinderFeaturePoints(CollVector points[4], uint16_t indices[4], CollVector& normal, float& radius,
                                  const S_COLL_CYLINDER& cylinder, uint64_t id);
uint32_t getCapsuleFeaturePoints(CollVector points[4], uint16_t indices[4], CollVector& normal, float& radius,
                                 const S_COLL_CAPSULE& capsule, uint64_t id);
uint32_t getTriangleFeaturePoints(CollVector points[4], uint16_t indices[4], CollVector& normal, float& radius,
                                  const S_COLL_TRIANGLE& triangle, uint64_t id);
uint32_t getHullFeaturePoints(CollVector points[4], uint16_t indices[4], CollVector& normal, float& radius,
                              const S_COLL_CONVEX_HULL& hull, uint64_t id);
uint32_t getMeshFeaturePoints(CollVector points[4], uint16_t indices[4], CollVector& normal, float& radius,
                              const S_COLL_MESH& mesh, uint64_t id);
uint32_t getHeightFieldFeaturePoints(CollVector points[4], uint16_t indices[4], CollVector& normal, float& radius,
                                     const S_COLL_HEIGHT_FIELD& field, uint64_t id);

// The hull feature named by three portal vertex ids: a vertex when all agree, an edge when two do, a
// triangle (smallest id first, cyclic order kept) when all differ, or the triangle's longest side when
// its corners are collinear. An id that names no vertex of the hull (the portal did not record one)
// counts as equal to its neighbour, so no table is read through it; when none names a vertex the kind
// becomes COLL_FEATURE_NONE.
void makeHullFeatureId(uint64_t& id, const CPolytopeResource& data, int32_t a, int32_t b, int32_t c);

} // namespace vxgl
