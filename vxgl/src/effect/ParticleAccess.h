// Reading and writing a particle's fields through its element's attribute table, for the forces,
// vector sources and motion operators. An absent field reads as zeros (a matrix as the identity,
// a mass as 1) and is never written.
#pragma once

#include <cstdint>
#include <cstring>

#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectLocator.h"
#include "vxgl/math/Matrix4.h"

namespace vxgl::particleaccess {

inline void readVector(const uint8_t* node, const uint8_t* particle, int32_t field, float out[4]) {
    const int32_t at = attributeOffset(node, field);
    if (at >= 0)
        std::memcpy(out, particle + at, 16);
    else
        out[0] = out[1] = out[2] = out[3] = 0.0f;
}

inline void writeVector(const uint8_t* node, uint8_t* particle, int32_t field, const float v[4]) {
    const int32_t at = attributeOffset(node, field);
    if (at >= 0)
        std::memcpy(particle + at, v, 16);
}

inline float readScalar(const uint8_t* node, const uint8_t* particle, int32_t field, float absent) {
    const int32_t at = attributeOffset(node, field);
    if (at < 0)
        return absent;
    float v;
    std::memcpy(&v, particle + at, 4);
    return v;
}

inline void writeScalar(const uint8_t* node, uint8_t* particle, int32_t field, float v) {
    const int32_t at = attributeOffset(node, field);
    if (at >= 0)
        std::memcpy(particle + at, &v, 4);
}

inline Matrix4 readMatrix(const uint8_t* node, const uint8_t* particle, int32_t field) {
    const int32_t at = attributeOffset(node, field);
    if (at < 0)
        return Matrix4::identity();
    Matrix4 m;
    std::memcpy(m.raw(), particle + at, 64);
    return m;
}

// The particle's frame: three rows of four floats (x, y, z used); identity rows when absent.
inline void readFrame(const uint8_t* node, const uint8_t* particle, int32_t field, float rows[12]) {
    const int32_t at = attributeOffset(node, field);
    if (at >= 0) {
        std::memcpy(rows, particle + at, 48);
        return;
    }
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::memcpy(rows, identity, sizeof identity);
}

// The parent locator the particle holds (null when it has none or the field is absent).
inline const uint8_t* parentLocator(const uint8_t* node, const uint8_t* particle, int32_t field) {
    const int32_t at = attributeOffset(node, field);
    return at >= 0 ? static_cast<const uint8_t*>(loadPointer(particle + at)) : nullptr;
}

// x, y, z replaced by x * row0 + y * row1 + z * row2 of the rows (four floats apart); w kept.
inline void turnByRows(float v[4], const float* rows) {
    float r[3];
    for (int c = 0; c < 3; ++c)
        r[c] = v[0] * rows[c] + v[1] * rows[4 + c] + v[2] * rows[8 + c];
    v[0] = r[0];
    v[1] = r[1];
    v[2] = r[2];
}

// Turned by the 3 x 3 part of the parent locator's inverse transform (nothing without a parent).
inline void turnByParentInverse(float v[4], const uint8_t* locator) {
    if (locator == nullptr)
        return;
    float rows[12];
    std::memcpy(rows, locator + kLocatorInverse, 48);
    turnByRows(v, rows);
}

} // namespace vxgl::particleaccess
