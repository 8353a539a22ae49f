// A capsule swept along its displacement against the terrain of a height field: the earliest
// contact, as a fraction of the displacement, with a triangle around the capsule's start that faces
// against the motion, and the contact normal there. Only the 3 x 3 cells around the start are
// looked at, however long the displacement: callers sweep frame by frame.
#pragma once

#include "vxgl/collision/HeightField.h"

namespace vxgl {

// Smallest approach speed, as a fraction of the displacement's length, worth advancing towards.
inline constexpr float kSweepMinApproach = 0.04f;
// Conservative advances per triangle before it counts as not hit.
inline constexpr int kSweepAdvanceLimit = 5;

// True when a contact was found: outTime (0 to below 1) and outNormal (unit, w = 0, from the
// terrain towards the capsule) are written. Otherwise outTime is 1 and outNormal is left alone.
bool sweepCapsuleHeightField(const CHeightField& field, float& outTime, CollVector& outNormal,
                             const S_COLL_CAPSULE& capsule, const CollVector& displacement);
bool sweepCapsuleHeightFieldShape(const S_COLL_HEIGHT_FIELD& shape, float& outTime, CollVector& outNormal,
                                  const S_COLL_CAPSULE& capsule, const CollVector& displacement);

} // namespace vxgl
