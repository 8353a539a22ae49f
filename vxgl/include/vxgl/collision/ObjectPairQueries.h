// Pair queries on collision objects: every question about two objects (closest points, overlap,
// penetration, contacts) and about one object against a plane reaches the routine written for the
// exact pair of shape kinds. The routine always takes the shape of the lower kind first; when the
// caller's first object has the higher kind the objects are exchanged on the way in and the outputs
// turned back on the way out, so every output stays with its object. Pairs of two meshes or two
// height fields have no routine and answer false, 0 or -1 without work.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionContact.h"
#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

class CCollisionObject;

inline constexpr int kCollPairCount = 34;

// (higher kind << 16) | lower kind, in pair-index order.
extern const uint32_t kCollPairKeys[kCollPairCount];

// The pair index of two kinds (either order), or -1 for mesh-mesh and height field-height field.
int32_t getKindPairIndex(CollShapeKind a, CollShapeKind b);
// As getKindPairIndex for the objects' kinds; exchanged is set when a's kind is greater than b's.
int32_t getShapePairIndex(bool& exchanged, const CCollisionObject& a, const CCollisionObject& b);

// True when the shapes are apart; pointOnA lies on a, pointOnB on b.
bool getObjectClosestPoints(CollVector& pointOnA, CollVector& pointOnB, const CCollisionObject& a,
                            const CCollisionObject& b);
bool testObjectOverlap(const CCollisionObject& a, const CCollisionObject& b);
// True when touching or overlapping; the normal (when given) points from a toward b.
bool getObjectPenetration(CollVector& pointOnA, CollVector& pointOnB, const CCollisionObject& a,
                          const CCollisionObject& b, CollVector* normal);
// The same two queries on bare shape records of the given kinds.
bool getShapeClosestPoints(CollVector& pointOnA, CollVector& pointOnB, CollShapeKind kindA, const void* a,
                           CollShapeKind kindB, const void* b);
bool getShapePenetration(CollVector& pointOnA, CollVector& pointOnB, CollShapeKind kindA, const void* a,
                         CollShapeKind kindB, const void* b, CollVector* normal);
// Fills the set (point A, feature A and the normal refer to a) and answers its count.
uint32_t buildObjectContacts(S_COLL_CONTACT_SET& set, const CCollisionObject& a, const CCollisionObject& b);

// The geometry of one feature of an object (see ContactFeatures.h): in feature id and object, out
// the points, normal, indices, count and added radius.
struct S_COLL_FEATURE_POINTS_QUERY {
    CollVector points[4];
    CollVector normal;
    uint16_t indices[4];
    uint64_t count;
    float radius;
    uint64_t featureId;
    const CCollisionObject* object;
};

// Clears the radius, then asks the object's kind for the feature's geometry and stores its count.
void getObjectFeaturePoints(S_COLL_FEATURE_POINTS_QUERY& query);

// One object against a plane, shape first. Height fields answer false.
bool testObjectPlane(const CCollisionObject& a, const S_COLL_PLANE& plane);
bool getObjectPlaneContact(CollVector& pointOnShape, CollVector& pointOnPlane, const CCollisionObject& a,
                           const S_COLL_PLANE& plane, CollVector* normal);
bool getObjectPlaneClosestPoints(CollVector& pointOnShape, CollVector& pointOnPlane, const CCollisionObject& a,
                                 const S_COLL_PLANE& plane);

// Negates x, y and z of *v when v is given and flag is set.
void negateIf(CollVector* v, bool flag);

} // namespace vxgl
