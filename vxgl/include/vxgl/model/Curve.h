// Cubic curves of motion channels. A channel starts with a uint32 kind, then one 8-byte descriptor
// per curve {segment count n, offset of the first segment from the channel's start in 16-byte
// units}; at that offset lie n segments of four floats (c0, c1, c2, c3), followed directly by the
// n segment end times (ascending; segment 0 starts at time 0). The motion reader checks that
// every curve it hands these routines lies inside its file.
#pragma once

#include <cstdint>

namespace vxgl {

// ((c0 * u + c1) * u + c2) * u + c3 over the segment's four floats.
float evaluateCubic(const float* segment, float u);

// The first segment k whose end time is greater than t, in *segment, and the position u of t
// inside it: (t - end(k - 1)) / (end(k) - end(k - 1)), or t / end(0) for k = 0. A t on end time k
// is segment k + 1 at u 0. A t at or past the last end time (callers keep it below) answers the
// last segment; a curve without segments, or a segment of no length, answers u 0.
float findCurveSegment(const float* endTimes, uint32_t count, float t, uint32_t* segment);

// Segment k of a curve of the channel, and the curve's end times.
const float* curveSegmentRecord(const uint8_t* channel, uint32_t curve, uint32_t k);
const float* curveKeyTimes(const uint8_t* channel, uint32_t curve);

// The curve's value at t: evaluateCubic of the segment findCurveSegment finds.
float evaluateCurve(const uint8_t* channel, uint32_t curve, float t);

} // namespace vxgl
