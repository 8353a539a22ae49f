// The river's curve: its per-segment cubic coefficients and the distance of a ground point from
// the banks it draws.
#include "vxgl/water/RiverSpline.h"

#include <algorithm>
#include <cmath>

namespace vxgl {

void computeRiverSplineCoefficients(const S_FLOAT_VECTOR4* p, uint32_t count, float* k3, float* k2, float* k1,
                                    float* k0) {
    if (count == 0)
        return;
    for (uint32_t k = 0; k < count; ++k)
        for (int a = 0; a < 3; ++a)
            k0[3 * k + a] = (&p[k].x())[a];
    // The elimination factors live in K3 until it is made.
    for (int a = 0; a < 3; ++a) {
        k2[a] = 0.0f;
        k3[a] = 0.0f;
        for (uint32_t k = 1; k < count; ++k) {
            const float r =
                k + 1 < count ? 3.0f * (k0[3 * (k - 1) + a] - 2.0f * k0[3 * k + a] + k0[3 * (k + 1) + a]) : 0.0f;
            const float divisor = 4.0f - k3[3 * (k - 1) + a];
            k3[3 * k + a] = 1.0f / divisor;
            k2[3 * k + a] = (r - k2[3 * (k - 1) + a]) / divisor;
        }
        for (uint32_t k = count - 1; k-- > 0;)
            k2[3 * k + a] -= k3[3 * k + a] * k2[3 * (k + 1) + a];
    }
    for (uint32_t k = 0; k < count; ++k)
        for (int a = 0; a < 3; ++a) {
            if (k + 1 < count) {
                k3[3 * k + a] = (k2[3 * (k + 1) + a] - k2[3 * k + a]) / 3.0f;
                k1[3 * k + a] = k0[3 * (k + 1) + a] - k0[3 * k + a] - k2[3 * k + a] - k3[3 * k + a];
            } else {
                k3[3 * k + a] = 0.0f;
                k1[3 * k + a] = 0.0f;
            }
        }
}

float riverBankDistance(const std::vector<S_FLOAT_VECTOR4>& points, float x, float z, uint32_t samplesPerSegment) {
    constexpr float kFar = 1e30f;
    const uint32_t count = uint32_t(points.size());
    if (count < 2 || samplesPerSegment == 0)
        return kFar;
    std::vector<float> k3(3 * count), k2(3 * count), k1(3 * count), k0(3 * count);
    computeRiverSplineCoefficients(points.data(), count, k3.data(), k2.data(), k1.data(), k0.data());
    // The curve as a fine chain of chords, each with the width at its two ends.
    struct Sample {
        float x, z, halfWidth;
    };
    std::vector<Sample> chain;
    chain.reserve(size_t(count - 1) * samplesPerSegment + 1);
    for (uint32_t s = 0; s + 1 < count; ++s) {
        for (uint32_t i = 0; i < samplesPerSegment + (s + 2 == count ? 1u : 0u); ++i) {
            const float t = float(i) / float(samplesPerSegment);
            const float* c3 = &k3[3 * s];
            const float* c2 = &k2[3 * s];
            const float* c1 = &k1[3 * s];
            const float* c0 = &k0[3 * s];
            const float cx = ((c3[0] * t + c2[0]) * t + c1[0]) * t + c0[0];
            const float cz = ((c3[2] * t + c2[2]) * t + c1[2]) * t + c0[2];
            const float width = points[s].w() * (1.0f - t) + points[s + 1].w() * t;
            chain.push_back({cx, cz, 0.5f * width});
        }
    }
    // Past either end line the water stops square: straight beyond the line within the end's span,
    // else to its nearer corner. There only chords the point lies square beside count as well;
    // elsewhere the nearest chord counts, clamped to its ends where the curve bends.
    const auto pastEnd = [&](const Sample& end, const Sample& inward) {
        const float dx = end.x - inward.x, dz = end.z - inward.z;
        const float length = std::hypot(dx, dz);
        if (!(length > 0.0f))
            return -1.0f;
        const float beyond = ((x - end.x) * dx + (z - end.z) * dz) / length;
        if (beyond <= 0.0f)
            return -1.0f;
        const float side = std::fabs((x - end.x) * dz - (z - end.z) * dx) / length;
        return side <= end.halfWidth ? beyond : std::hypot(beyond, side - end.halfWidth);
    };
    const float pastFirst = pastEnd(chain.front(), chain[1]);
    const float pastLast = pastEnd(chain.back(), chain[chain.size() - 2]);
    const bool outside = pastFirst > 0.0f || pastLast > 0.0f;
    float nearest = outside ? std::max(pastFirst, pastLast) : kFar;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        const Sample& a = chain[i];
        const Sample& b = chain[i + 1];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float length2 = dx * dx + dz * dz;
        float t = length2 > 0.0f ? ((x - a.x) * dx + (z - a.z) * dz) / length2 : 0.0f;
        if (outside && (t < 0.0f || t > 1.0f))
            continue;
        t = std::clamp(t, 0.0f, 1.0f);
        const float halfWidth = a.halfWidth + (b.halfWidth - a.halfWidth) * t;
        nearest = std::min(nearest, std::hypot(x - a.x - dx * t, z - a.z - dz * t) - halfWidth);
    }
    return nearest;
}

} // namespace vxgl
