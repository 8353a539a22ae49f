// The field's collision as the field characters ask it: whether a straight line hits the
// collision bodies of a mask. The collision system provides the implementation.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

// Mask of the field's static collision.
inline constexpr uint32_t kFieldCollisionMask = 2;

class FMFieldCollision {
public:
    virtual ~FMFieldCollision() = default;
    virtual bool hitsLine(const Vector3& from, const Vector3& to, uint32_t mask) const = 0;
};
