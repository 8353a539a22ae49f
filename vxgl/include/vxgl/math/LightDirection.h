// The direction light travels when it comes from an azimuth and an elevation in degrees; every
// light direction of the environment is built this way.
#pragma once

#include "vxgl/math/Vector.h"

namespace vxgl {

// Writes x, y, z of the unit direction (elevation 90 points straight down, azimuth 0 at elevation
// 0 along -z); the fourth component is left as it is. Answers out.
Vector4& lightDirectionFromAngles(Vector4& out, float azimuthDegrees, float elevationDegrees);

} // namespace vxgl
