// Pair queries of a height field (kind 7) against every other kind but itself. The closest points and
// the overlap judge the shape against the 18 triangles of the 3 x 3 cells under its lowest point,
// worked near the origin (the shape and the patch moved by minus the shape's reference point) so far
// fields keep their precision. The penetration and the contacts sample the ground under the points of
// the shape's downward feature: a point strictly below the ground height under it is inside. The
// shape comes first, the height field second.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionContact.h"
#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

#define VXGL_HEIGHT_FIELD_PAIR_QUERIES(Shape)                                                                       \
    bool getClosestPoints(CollVector& pointOnShape, CollVector& pointOnField, const Shape& shape,                   \
                          const S_COLL_HEIGHT_FIELD& field);                                                        \
    bool testOverlap(const Shape& shape, const S_COLL_HEIGHT_FIELD& field);                                         \
    bool getPenetration(CollVector& pointOnShape, CollVector& pointOnField, const Shape& shape,                     \
                        const S_COLL_HEIGHT_FIELD& field, CollVector* normal);                                      \
    uint32_t buildContact(S_COLL_CONTACT_SET& set, const Shape& shape, const S_COLL_HEIGHT_FIELD& field);

VXGL_HEIGHT_FIELD_PAIR_QUERIES(S_COLL_OBB)
VXGL_HEIGHT_FIELD_PAIR_QUERIES(S_COLL_SPHERE)
VXGL_HEIGHT_FIELD_PAIR_QUERIES(S_COLL_CYLINDER)
VXGL_HEIGHT_FIELD_PAIR_QUERIES(S_COLL_CAPSULE)
VXGL_HEIGHT_FIELD_PAIR_QUERIES(S_COLL_TRIANGLE)
VXGL_HEIGHT_FIELD_PAIR_QUERIES(S_COLL_CONVEX_HULL)
VXGL_HEIGHT_FIELD_PAIR_QUERIES(S_COLL_MESH)

#undef VXGL_HEIGHT_FIELD_PAIR_QUERIES

// Feature ids of height-field contacts: kind 3 with the cell index in bits 8-32 and the triangle
// selector in bits 33-36.
inline constexpr uint32_t kHeightFieldFeatureCell = 3;
uint64_t makeHeightFieldCellFeature(uint64_t cellIndex, uint32_t selector);

} // namespace vxgl
