// The records of the broad phase's grid queries: an overlap query collects the registered objects
// whose shapes intersect a given object; a sweep query finds the nearest object a ray meets,
// walking the grid one primary slab width at a time.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

class CCollisionObject;

class ICollisionBpFilter {
public:
    virtual ~ICollisionBpFilter() = default;
    virtual bool accept(CCollisionObject* candidate) = 0;
};

// Mask modes: with mode 0 a candidate whose group bits meet the mask is rejected; with any other
// mode a candidate whose group bits do not meet it is. A mask of 0 tests nothing.
struct S_BP_OVERLAP_QUERY {
    CCollisionObject* object = nullptr;
    uint64_t capacity = 0;
    CCollisionObject** results = nullptr;
    ICollisionBpFilter* filter = nullptr;
    uint64_t mask = 0;
    uint8_t maskMode = 1;
    // Optional caller memory for the two candidate bit sets (CCollisionBpGrid::queryBitBytes
    // bytes, 4-byte aligned) and its size; without it, or when it is too small for the grid's
    // objects, the query takes bit sets of its own.
    void* bitSetMemory = nullptr;
    uint64_t bitSetBytes = 0;
};

struct S_BP_SWEEP_QUERY {
    // Outputs (w = 0).
    CollVector hitPoint{0.0f, 0.0f, 0.0f, 0.0f};
    CollVector hitNormal{0.0f, 0.0f, 0.0f, 0.0f};
    CollVector origin{0.0f, 0.0f, 0.0f, 0.0f};
    // Need not be unit length: the walk measures distances along its unit direction.
    CollVector direction{0.0f, 0.0f, 0.0f, 0.0f};
    // What each candidate's own sweep test reads beside the ray (CCollisionObject::castRay's
    // options: a mesh's cull-back-faces byte, a height field's ray options); null for none.
    const void* sweptShape = nullptr;
    CCollisionObject* hitObject = nullptr;
    ICollisionBpFilter* filter = nullptr;
    uint64_t mask = 0;
    float maximumDistance = 1000.0f;
    uint8_t maskMode = 1;
    // As in the overlap query.
    void* bitSetMemory = nullptr;
    uint64_t bitSetBytes = 0;
};

} // namespace vxgl
