// The four-byte colour UI nodes take as their tint: channels r, g, b, a in that byte order, 255
// full intensity (a = 255 opaque). Packed into one 32-bit word the bytes stand in memory as r, g,
// b, a, so on this little-endian machine red is bits 0-7 of the word, as the 2D primitives take
// their vertex colours.
#pragma once

#include <cstdint>

struct ColorRGBA8 {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr ColorRGBA8() = default;
    constexpr ColorRGBA8(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha) {}

    // The word whose bytes in memory are r, g, b, a.
    constexpr uint32_t toWord() const { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }
    static constexpr ColorRGBA8 fromWord(uint32_t word) {
        return ColorRGBA8(uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24));
    }
    // Per channel x * y / 255, truncated: the product of two tints.
    static constexpr ColorRGBA8 modulate(const ColorRGBA8& x, const ColorRGBA8& y) {
        return ColorRGBA8(uint8_t(x.r * y.r / 255), uint8_t(x.g * y.g / 255), uint8_t(x.b * y.b / 255),
                          uint8_t(x.a * y.a / 255));
    }
    constexpr bool operator==(const ColorRGBA8&) const = default;
};
static_assert(sizeof(ColorRGBA8) == 4);
