// Tuning constants of the field-map camera (`CameraCFieldMap`): its angle limits and steps (radians)
// and its unit vectors. The camera scales each step by the frame time over a 30 Hz frame.
#pragma once

#include "vxgl/math/ScalarMath.h"
#include "vxgl/math/Vector.h"

namespace camera_field_map {

// The player zoom's limits: the zoom reach without camera data, and the field of view's bounds.
inline const float kUserZoomLimitDefault = degToRad(8.2f);
inline const float kZoomFovMin = degToRad(8.2f);
inline const float kZoomFovMax = degToRad(89.0f);
inline const float kSlowStep = degToRad(3.0f);        // per 30 Hz frame
inline const float kFastStep = degToRad(7.5f);        // per 30 Hz frame
inline constexpr float kReferenceFrameSeconds = 0.033333335f;

inline const Vector3 kForward(0.0f, 0.0f, 1.0f);
inline const Vector3 kDown(0.0f, -1.0f, 0.0f);
inline const Vector3 kUp(0.0f, 1.0f, 0.0f);

// A step scaled to a frame of dt seconds (dt already times the camera-speed option).
inline float stepForFrame(float step, float dt) { return step * (dt / kReferenceFrameSeconds); }

} // namespace camera_field_map
