// One contact between two shapes and the fixed set of contacts a contact query reports. A builder
// writes its entries from index 0 and leaves the entries behind them as they were.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionMath.h"

namespace vxgl {

struct S_COLL_CONTACT {
    CollVector pointA; // on shape A, w = 1
    CollVector pointB; // on shape B, w = 1
    CollVector normal; // unit, from A towards B, w = 0
    uint64_t featureA;
    uint64_t featureB;

    // Exchanges the two sides: points and features swapped, normal x, y, z negated (w kept).
    void flip() {
        const CollVector point = pointA;
        pointA = pointB;
        pointB = point;
        const uint64_t feature = featureA;
        featureA = featureB;
        featureB = feature;
        normal = CollVector(-normal.x(), -normal.y(), -normal.z(), normal.w());
    }
};

inline constexpr int kCollMaxContacts = 4;

struct S_COLL_CONTACT_SET {
    S_COLL_CONTACT contacts[kCollMaxContacts];
    uint32_t contactCount;
    // 1 when the pair involves a mesh or a height field (set by the pair dispatch).
    uint8_t meshContact;
    // 1 when contactCount is not 0 (set by the pair dispatch).
    uint8_t touching;
};

} // namespace vxgl
