// Cubic curve evaluation over motion channels.
#include "vxgl/model/Curve.h"

#include <algorithm>
#include <cstring>

namespace vxgl {

namespace {

struct CurveDescriptor {
    uint32_t segmentCount;
    uint32_t offset; // 16-byte units from the channel's start
};

// Descriptors sit 8 bytes apart after the channel's first 4 bytes, so curve 2 is read at byte 20.
// The memcpy spares the channel pointer any alignment demand, and the 64-bit product cannot wrap.
CurveDescriptor curveDescriptor(const uint8_t* channel, uint32_t curve) {
    CurveDescriptor descriptor;
    std::memcpy(&descriptor, channel + 4 + 8 * uint64_t(curve), sizeof descriptor);
    return descriptor;
}

} // namespace

// Coefficients run from the cube down to the constant, so u = 0 gives segment[3].
float evaluateCubic(const float* segment, float u) { return ((segment[0] * u + segment[1]) * u + segment[2]) * u + segment[3]; }

float findCurveSegment(const float* endTimes, uint32_t count, float t, uint32_t* segment) {
    if (count == 0) {
        *segment = 0;
        return 0.0f;
    }
    const float* found = std::upper_bound(endTimes, endTimes + count, t);
    // An end time equal to t belongs to the next segment, and a t past the last end stays in the
    // last one with u above 1. With end times {1, 3}, t = 1 gives k = 1, u = 0, and t = 4 gives k
    // = 1, u = 1.5.
    const uint32_t k = std::min(uint32_t(found - endTimes), count - 1);
    *segment = k;
    // An empty span (equal end times, or a first end time of 0) gives u = 0 rather than a
    // division by zero.
    const float start = k == 0 ? 0.0f : endTimes[k - 1];
    const float span = endTimes[k] - start;
    return span > 0.0f ? (t - start) / span : 0.0f;
}

const float* curveSegmentRecord(const uint8_t* channel, uint32_t curve, uint32_t k) {
    const CurveDescriptor descriptor = curveDescriptor(channel, curve);
    return reinterpret_cast<const float*>(channel + 16 * (uint64_t(descriptor.offset) + k));
}

const float* curveKeyTimes(const uint8_t* channel, uint32_t curve) {
    const CurveDescriptor descriptor = curveDescriptor(channel, curve);
    // The end times follow the last segment record directly, so the record one past the end is
    // their address.
    return curveSegmentRecord(channel, curve, descriptor.segmentCount);
}

float evaluateCurve(const uint8_t* channel, uint32_t curve, float t) {
    const CurveDescriptor descriptor = curveDescriptor(channel, curve);
    uint32_t k = 0;
    const float u = findCurveSegment(curveKeyTimes(channel, curve), descriptor.segmentCount, t, &k);
    return evaluateCubic(curveSegmentRecord(channel, curve, k), u);
}

} // namespace vxgl
