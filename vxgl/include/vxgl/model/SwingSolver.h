// One step of one swing bone: from its parent's matrix, its rest pose, its simulation state and
// its parameters, the bone's new matrix. The type byte picks one of ten solvers; they share the
// forces (gravity, a noise-modulated spring toward a rest target, delayed wind) and the explicit
// integration, and differ in the point they simulate (the bone, a tip in front of it, or both),
// how they constrain it (angle limits, an offset box, a fixed length) and whether the bone turns
// to face it. There is no collision: the limits are the only constraints.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/model/SwingStd.h"

namespace vxgl {

// Components below this size count as zero in the limits.
inline constexpr float kSwingEpsilon = 1.1920929e-05f;
// The tip of solver types 4, 6, 7 and 9 lies this many units per unit of tip length in front of
// the bone (this many when the tip length is not positive).
inline constexpr float kSwingTipUnits = 20.0f;

// The dispatch. O is the bone matrix (written), A the parent matrix, X the previous position, r
// the rest offset, V the velocity, firstFrame places the point at rest, Lr the rest local matrix;
// flag c non-zero places the point at rest as well.
void swingSolve(CSwingParamStd& p, float dt, float gravityScale, int32_t flag, Matrix4& O, const Matrix4& A,
                Vector4& X, const Vector4& r, Vector4& V, bool firstFrame, const Matrix4& Lr);

// The smoothed angle limiter on components c0, c1, c2 (of a point in a frame) of length L:
// pair A in the plane of axes 0 and 1, pair B in the plane of axes 0 and 2.
void limitAngles(CSwingParamStd& p, float& c0, float& c1, float& c2, float length);
// The delayed wind on a point: advances the read index by the frame's 1/60 s steps and pushes the
// point by the ring entry the delay names.
void applyWind(CSwingParamStd& p, Vector4& point, float dt);
// O = the rotation turning R's local X axis toward target, times R.
void aimAxisX(const Vector4& target, const Matrix4& R, Matrix4& O);
// The offset box on the components.
void clampOffsets(const CSwingParamStd& p, float& c0, float& c1, float& c2);
// value x (|noise| + 1), advancing the noise phase.
float noiseStiffnessFactor(CSwingParamStd& p, float value);

} // namespace vxgl
