// Pure sound math: the 0..128 pan scale of the game's requests, the clamped inverse-distance gain,
// a rate formula, and the placement of an emitter that is a polyline (a river bank, a road, a
// corridor) rather than a point. No state; callable from any thread. Dot products and lengths use
// x, y and z only.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

namespace SoundUtil {

// One polyline segment: two indices into the point array.
using LineSegment = int32_t[2];

// Pan 0 (left) .. 64 (centre) .. 128 (right) to -1..1; outside the scale it clamps.
float panToUnit(float pan);
// 1 when rolloff <= 0 or distance < nearDistance; else near / (near + rolloff * (min(distance,
// far) - near)): full gain up to near, falling with distance, constant beyond far.
float distanceGain(float distance, float nearDistance, float farDistance, float rolloff);
// 0 when b <= 0; else 16000 / (2 + 0.3 * b * (a * c - 2)) truncated, at least 1, and 23880 when
// the divisor is not above 0.67.
int32_t rateFromFactors(float a, float b, float c);

// Distance from point to the nearest segment (NaN when count is 0).
float nearestDistanceToLines(const Vector4& point, const Vector4* points, const LineSegment* segments,
                             int32_t count);
// The same distance; out receives the nearest point (w = 1). out is left alone when count is 0.
float nearestPointOnLines(Vector4& out, const Vector4& point, const Vector4* points, const LineSegment* segments,
                          int32_t count);
// Pulls accumulator.xyz toward every segment's nearest point by offset / (d2 + 1) and answers the
// smallest squared distance, -1 when count is 0.
float blendTowardLines(Vector4& accumulator, const Vector4& point, const Vector4* points,
                       const LineSegment* segments, int32_t count);
// Where a line emitter is heard from point: at the nearest segment's distance, leaning toward the
// other segments in proportion to their nearness. axis is expected to be of unit length. False
// (out untouched) without segments.
bool placeOnLines(Vector4& out, const Vector4& point, const Vector4& axis, const Vector4* points,
                  const LineSegment* segments, int32_t count);

} // namespace SoundUtil
