// The vertex every framework 2D primitive draws with: a four-float position, a packed colour and
// a texture coordinate, 28 bytes without padding, and its vertex declaration.
#pragma once

#include <cstdint>

#include "vxgl/dx11/VertexDeclaration.h"

namespace ambrix {

struct AXPrimVertex2D {
    float position[4];
    // Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31: the bytes in memory are r, g, b, a.
    uint32_t color;
    float texCoord[2];

    static constexpr uint32_t packColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
        return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16 | uint32_t(alpha) << 24;
    }
    // The primitives always write w = 1.
    void setPosition(float x, float y, float z) {
        position[0] = x;
        position[1] = y;
        position[2] = z;
        position[3] = 1.0f;
    }
    void setColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
        color = packColor(red, green, blue, alpha);
    }
    void setTexCoord(float u, float v) {
        texCoord[0] = u;
        texCoord[1] = v;
    }
};
static_assert(sizeof(AXPrimVertex2D) == 28, "the vertex layout the device reads");

inline constexpr uint32_t kPrimVertexSize2D = sizeof(AXPrimVertex2D);
inline constexpr uint32_t kPrimVertexElementCount2D = 3;
extern const vxgl::S_VERTEX_ELEMENT primVertexElements2D[kPrimVertexElementCount2D];

} // namespace ambrix
