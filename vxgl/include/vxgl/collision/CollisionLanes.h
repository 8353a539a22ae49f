// Collision vectors in one SSE register: the arithmetic of CollisionMath.h on all four floats at
// once, for the loops that run it on their chain of dependent steps (the portal refinement and the
// support mappings it calls). Each operation does the same products and sums in the same order as
// its scalar form, so the two give the same bits; the w lane follows the scalar forms too (0 where
// they write 0).
#pragma once

#include "vxgl/collision/CollisionMath.h"

#include <emmintrin.h>

namespace vxgl::lanes {

using Lanes = __m128;

inline Lanes load(const CollVector& v) {
    return _mm_load_ps(&v.x());
}
inline void store(CollVector& out, Lanes v) {
    _mm_store_ps(&out.x(), v);
}
inline CollVector toVector(Lanes v) {
    CollVector out;
    store(out, v);
    return out;
}
inline Lanes splat(float f) {
    return _mm_set1_ps(f);
}
// All bits set in x, y and z, clear in w.
inline Lanes xyzMask() {
    return _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
}
// v with w = 0.
inline Lanes clearW(Lanes v) {
    return _mm_and_ps(v, xyzMask());
}
// x, y, z of v with the w given.
inline Lanes withW(Lanes v, float w) {
    const Lanes t = _mm_shuffle_ps(_mm_set_ss(w), v, _MM_SHUFFLE(2, 2, 0, 0));
    return _mm_shuffle_ps(v, t, _MM_SHUFFLE(0, 2, 1, 0));
}
inline Lanes add(Lanes a, Lanes b) {
    return _mm_add_ps(a, b);
}
inline Lanes sub(Lanes a, Lanes b) {
    return _mm_sub_ps(a, b);
}
inline Lanes mul(Lanes a, Lanes b) {
    return _mm_mul_ps(a, b);
}
// Sign bits of x, y and z flipped, w kept.
inline Lanes negate3(Lanes v) {
    return _mm_xor_ps(v, _mm_castsi128_ps(_mm_set_epi32(0, int32_t(0x80000000u), int32_t(0x80000000u),
                                                        int32_t(0x80000000u))));
}
// (x * x' + y * y') + z * z', as dot3.
inline float dot3(Lanes a, Lanes b) {
    const Lanes p = _mm_mul_ps(a, b);
    const Lanes y = _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1));
    const Lanes z = _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2));
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(p, y), z));
}
// The cross product with w = 0, as cross.
inline Lanes cross(Lanes u, Lanes v) {
    const Lanes uYzx = _mm_shuffle_ps(u, u, _MM_SHUFFLE(3, 0, 2, 1));
    const Lanes vZxy = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 0, 2));
    const Lanes uZxy = _mm_shuffle_ps(u, u, _MM_SHUFFLE(3, 1, 0, 2));
    const Lanes vYzx = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 2, 1));
    return clearW(_mm_sub_ps(_mm_mul_ps(uYzx, vZxy), _mm_mul_ps(uZxy, vYzx)));
}
// a - b with w = 0, as sub3.
inline Lanes sub3(Lanes a, Lanes b) {
    return clearW(_mm_sub_ps(a, b));
}
// a * s with w = 0, as scale3.
inline Lanes scale3(Lanes a, float s) {
    return clearW(_mm_mul_ps(a, splat(s)));
}
// a + b * s over all four floats, as addScaled4.
inline Lanes addScaled4(Lanes a, Lanes b, float s) {
    return _mm_add_ps(a, _mm_mul_ps(b, splat(s)));
}
// Which of x, y, z (bits 0 to 2) and w (bit 3) are NaN.
inline int nanLanes(Lanes v) {
    return _mm_movemask_ps(_mm_cmpunord_ps(v, v));
}
// True when -tolerance < c < tolerance for each of x, y and z, as the scalar test of each.
inline bool isNearZero3(Lanes v, float tolerance) {
    const Lanes t = splat(tolerance);
    const Lanes inside = _mm_and_ps(_mm_cmplt_ps(_mm_sub_ps(_mm_setzero_ps(), t), v), _mm_cmplt_ps(v, t));
    return (_mm_movemask_ps(inside) & 7) == 7;
}

} // namespace vxgl::lanes
