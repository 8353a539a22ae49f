// A capsule against a triangle mesh shape: the push-out vectors of the triangles it has sunk into
// and the swept capsule's first time of impact. Both carry the capsule into mesh space, prune the
// hierarchy by node boxes against the capsule's (or the swept) box, gather the touching triangles
// into a fixed list of 64 contacts and answer in world space. Nothing is allocated.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/collision/MeshContactQuery.h"

namespace vxgl {

inline constexpr uint64_t kMeshPushOutMax = 15;

// Up to 15 vectors into out: x, y, z the push direction in world space (from the contact point on
// the capsule toward its axis, carried by the mesh matrix, not normalised again), w minus the depth.
// A contact point on the capsule's core pushes along the touching triangle's normal.
uint64_t getCapsuleMeshPushOut(const S_COLL_MESH& mesh, CollVector* out, const S_COLL_CAPSULE& capsule);

// True when the capsule moved by displacement touches the mesh: time is the fraction of the
// displacement (0 to 1) and normal the unit world normal there. Otherwise time is 1.
bool sweepCapsuleAgainstMesh(const S_COLL_MESH& mesh, float& time, CollVector& normal, const S_COLL_CAPSULE& capsule,
                             const CollVector& displacement);

} // namespace vxgl
