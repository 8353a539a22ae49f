// The curve a river is laid along: one cubic a segment between consecutive control points,
// K3 t^3 + K2 t^2 + K1 t + K0 for t in [0, 1], and the river's width between its two points' widths.
// The river's surface program draws exactly this curve, so anything that has to agree with the
// drawn water (the data that keeps walkers out of it, say) measures against the same curve.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Vector.h"

namespace vxgl {

// The coefficients of count points (three floats a point in each array, x y z). The quadratic
// terms come from a tridiagonal solve per axis, natural at the first point and with
// K2[n-2] + 4·K2[n-1] = 0 at the last; the last point's K3 and K1 are zero.
void computeRiverSplineCoefficients(const S_FLOAT_VECTOR4* points, uint32_t count, float* k3, float* k2, float* k1,
                                    float* k0);

// How far the point (x, z) lies, across the ground, from the nearer bank of the river through
// points (x, y, z, width): the distance to the curve less half its width there, negative in the
// water. The curve is sampled samplesPerSegment times a segment; past the river's ends the water
// stops square across the curve, as the drawn surface does. An empty or one-point river is far.
float riverBankDistance(const std::vector<S_FLOAT_VECTOR4>& points, float x, float z,
                        uint32_t samplesPerSegment = 64);

} // namespace vxgl
