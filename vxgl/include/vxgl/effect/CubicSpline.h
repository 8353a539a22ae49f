// Natural cubic splines through runs of four-float points at parameters 0, 1, ..., n - 1, all four
// components at once. Trail and strip nodes build one per frame from their particles. One
// allocation holds the header and five arrays: points, linear, quadratic and cubic coefficients,
// and scratch floats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vxgl/math/Vector.h"

namespace vxgl {

struct S_CUBIC_SPLINE {
    uint32_t count;
    uint32_t countCopy;
    Vector4* points;
    Vector4* linear;
    Vector4* quadratic;
    Vector4* cubic;
    float* scratch;
};

// Bytes a spline of n points needs: 64 + 32n + 36(n - 1); n = 0 counts as 1.
size_t getSplineSize(uint32_t n);
// Lays the spline out in memory of getSplineSize(n) bytes (16-byte aligned arrays from the header
// address + 63 aligned down).
S_CUBIC_SPLINE* initSpline(void* memory, uint32_t n);
void setSplinePoint(S_CUBIC_SPLINE* spline, uint32_t i, const Vector4& p);
void solveSpline(S_CUBIC_SPLINE* spline);
void evaluateSplineSegment(const S_CUBIC_SPLINE* spline, Vector4* out, uint32_t i, float t);
// x from 0 at the first point to n - 1 at the last; values outside extrapolate the end segments.
// A spline of one point answers that point; of none, zeros.
void evaluateSpline(const S_CUBIC_SPLINE* spline, Vector4* out, float x);

} // namespace vxgl
