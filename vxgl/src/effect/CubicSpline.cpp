// Natural cubic splines: layout, solving and evaluation.
#include "vxgl/effect/CubicSpline.h"

#include <cmath>
#include <cstring>

namespace vxgl {
namespace {

// Avoids the unsigned wrap of n - 1 when there are no points.
uint32_t splSegmentsOf(uint32_t n) { return n > 0 ? n - 1 : 0; }

Vector4 splMulAdd(const Vector4& a, float t, const Vector4& b) {
    return Vector4(a[0] * t + b[0], a[1] * t + b[1], a[2] * t + b[2], a[3] * t + b[3]);
}

} // namespace

// Each point takes a position and a quadratic term (32 bytes), each segment a linear and a cubic
// term and one scratch float (36 bytes). Four points need 64 + 128 + 108 = 300 bytes.
size_t getSplineSize(uint32_t n) {
    const size_t points = n > 0 ? n : 1;
    return 64 + 32 * points + 36 * (points - 1);
}

S_CUBIC_SPLINE* initSpline(void* memory, uint32_t n) {
    auto* spline = static_cast<S_CUBIC_SPLINE*>(memory);
    const uint32_t segments = splSegmentsOf(n);
    // Puts the arrays on a 16-byte boundary 48 to 63 bytes past the start, behind the header and
    // within the 64 bytes reserved for it.
    const uintptr_t base = (reinterpret_cast<uintptr_t>(memory) + 63) & ~uintptr_t(15);
    spline->count = n;
    spline->countCopy = n;
    spline->points = reinterpret_cast<Vector4*>(base);
    spline->linear = spline->points + n;
    spline->quadratic = spline->linear + segments;
    spline->cubic = spline->quadratic + n;
    spline->scratch = reinterpret_cast<float*>(spline->cubic + segments);
    return spline;
}

void setSplinePoint(S_CUBIC_SPLINE* spline, uint32_t i, const Vector4& p) { spline->points[i] = p; }

void solveSpline(S_CUBIC_SPLINE* spline) {
    const uint32_t n = spline->count;
    if (n < 2)
        return;
    const Vector4* p = spline->points;
    Vector4* q = spline->quadratic;
    float* w = spline->scratch;
    // Zero quadratic terms at both ends make the spline natural.
    q[0] = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    q[n - 1] = q[0];
    for (uint32_t i = 1; i + 1 < n; ++i)
        for (int c = 0; c < 4; ++c)
            q[i][c] = 3.0f * (p[i - 1][c] - 2.0f * p[i][c] + p[i + 1][c]);
    w[0] = 0.0f;
    for (uint32_t i = 1; i + 1 < n; ++i) {
        // Elimination for rows of the form 1, 4, 1. Values 0, 1, 0 have right side -6 and w =
        // 0.25, so the middle quadratic term is -1.5.
        w[i] = 1.0f / (4.0f - w[i - 1]);
        for (int c = 0; c < 4; ++c)
            q[i][c] = (q[i][c] - q[i - 1][c]) * w[i];
    }
    for (uint32_t i = n - 2; i >= 1; --i)
        for (int c = 0; c < 4; ++c)
            q[i][c] -= w[i] * q[i + 1][c];
    for (uint32_t i = 0; i + 1 < n; ++i)
        for (int c = 0; c < 4; ++c) {
            spline->cubic[i][c] = (q[i + 1][c] - q[i][c]) * 0.33333334f;
            // Chosen so that the segment reaches p[i + 1] exactly where t is 1.
            spline->linear[i][c] = p[i + 1][c] - p[i][c] - q[i][c] - spline->cubic[i][c];
        }
}

void evaluateSplineSegment(const S_CUBIC_SPLINE* spline, Vector4* out, uint32_t i, float t) {
    *out = splMulAdd(splMulAdd(splMulAdd(spline->cubic[i], t, spline->quadratic[i]), t, spline->linear[i]), t, spline->points[i]);
}

// The whole part of x selects the segment. With four points, 1.25 is segment 1 at t = 0.25, and 3
// is segment 2 at t = 1, the last point.
void evaluateSpline(const S_CUBIC_SPLINE* spline, Vector4* out, float x) {
    const uint32_t n = spline->count;
    if (n < 2) {
        *out = n == 1 ? spline->points[0] : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    // Negative (and NaN) parameters extrapolate the last segment, as do those past the end.
    const uint32_t last = n - 2;
    const float whole = std::floor(x);
    const uint32_t i = whole >= 0.0f && whole < float(last) ? uint32_t(whole) : last;
    evaluateSplineSegment(spline, out, i, x - float(i));
}

} // namespace vxgl
