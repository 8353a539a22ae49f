// The text records that travel from text boxes to the renderer: the text attributes a text box
// keeps, the text format (draw parameters) made from them with the text pointer, and the font
// render commands of laid-out glyphs. Text conversion itself belongs to the text subsystem.
#pragma once

#include <cstdint>

namespace vxgl {

// One font render command; kind 3 is a placed glyph whose words 1 and 2 are its x and y
// (floats) in the box.
struct S_SCL_FONT_RENDER_CMD {
    uint32_t words[5];
};
static_assert(sizeof(S_SCL_FONT_RENDER_CMD) == 20);

} // namespace vxgl

namespace vxgl::scl {

// The generator format of a text.
struct S_TEXT_GENERATOR_FORMAT {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int16_t spacing = 0;
    int16_t lineSpacing = 0;
    // The shadow offset in text pixels.
    float shadowOffsetX = 0.0f;
    float shadowOffsetY = 0.0f;
    uint8_t fontIndex = 0;
    uint8_t shadow = 0;
    uint8_t outline = 0;
    // High nibble horizontal (0 left, 1 centre, 2 right), low nibble vertical.
    uint8_t alignment = 0x11;
    // Bit 0: outlines are drawn without the eight offset passes.
    uint8_t flags = 0;
    uint8_t reserved[3] = {};
    int32_t outlineWidth = 0;
};

inline constexpr uint8_t kTextFlagNoOutlinePass = 1;

struct S_TEXT_ATTRIBUTES {
    S_TEXT_GENERATOR_FORMAT format;
    uint8_t scrollEdges[4] = {};
    int32_t fitMode = 0;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

// The text draw parameters.
struct S_TEXT_FORMAT {
    const char16_t* text = nullptr;
    S_TEXT_GENERATOR_FORMAT format;
    uint8_t scrollEdges[4] = {};
    int32_t fitMode = 0;
    // Added to the text position when the text is laid out.
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

// The conversion leaves the text pointer null; the caller sets it.
inline S_TEXT_FORMAT textAttributesToFormat(const S_TEXT_ATTRIBUTES& attributes) {
    S_TEXT_FORMAT format;
    format.format = attributes.format;
    for (int i = 0; i < 4; ++i)
        format.scrollEdges[i] = attributes.scrollEdges[i];
    format.fitMode = attributes.fitMode;
    format.offsetX = attributes.offsetX;
    format.offsetY = attributes.offsetY;
    return format;
}

} // namespace vxgl::scl
