// Ray queries against height fields: the ray is clipped to the grid's box, marched in steps of one
// cell size until it crosses the surface, and only the cells between the last two march points are
// tested triangle by triangle. An optional length limit counts from the ray's entry into the box.
#pragma once

#include <cstdint>

#include "vxgl/collision/HeightField.h"

namespace vxgl {

// The options record of a height-field cast: the second word is the maximum length (0 or less for
// none).
struct S_COLL_HF_RAY_OPTIONS {
    uint32_t reserved;
    float maxLength;
};

struct S_COLL_HF_RAY_QUERY {
    CollVector hitPoint;
    CollVector hitNormal;
    S_COLL_RAY ray; // grid coordinates (world + offsets)
    float maxLength;
    const CHeightField* grid;

    void init(const CHeightField* field, const S_COLL_RAY& worldRay);
    bool clipAndCast();
    bool clipAndTest();
    bool marchAndCast(const CollVector& entry, const CollVector& exit);
    bool marchAndTest(const CollVector& entry, const CollVector& exit);

private:
    // Clips the ray to the grid box; false when nothing of it is left.
    bool clip(CollVector& entry, CollVector& exit);
    // Marches from entry to exit; the last two march points into previous and current. False when
    // the march length is not finite.
    bool march(const CollVector& entry, const CollVector& exit, CollVector& previous, CollVector& current) const;
};

bool rayCastHeightField(CollVector& point, CollVector& normal, const S_COLL_HEIGHT_FIELD& shape, const S_COLL_RAY& ray,
                        const S_COLL_HF_RAY_OPTIONS* options = nullptr);
bool rayTestHeightField(const S_COLL_HEIGHT_FIELD& shape, const S_COLL_RAY& ray,
                        const S_COLL_HF_RAY_OPTIONS* options = nullptr);

} // namespace vxgl
