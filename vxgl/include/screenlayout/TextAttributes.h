// The typographic settings a text box keeps (filled by layout files and the pane text setters,
// copied by the pane cloner) and the text style made from them, the one record the text converter
// and the font renderer read. Colours carry red in the low byte and alpha in the top byte.
#pragma once

#include <cstdint>

namespace vxgl::scl {

// The formatting flags a freshly initialised attributes record takes (the converter's rule bits 0-4).
inline uint32_t& defaultTextFormattingFlags() {
    static uint32_t flags = 0;
    return flags;
}

struct S_TEXT_STYLE {
    const char16_t* text = nullptr; // the text drawn with this style; null right after conversion
    uint32_t colours[4] = {};       // top-left, top-right, bottom-left, bottom-right
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    int16_t charSpacing = 0;
    int16_t lineSpacing = 0;
    float offsetX = 0.0f; // added to every line position
    float offsetY = 0.0f;
    uint8_t fontIndex = 0;
    uint8_t paletteIndex = 0;
    uint8_t lineAlignment = 0; // the converter's line-alignment mode
    // High nibble horizontal (0 left, 1 centre, 2 right), low nibble vertical (top, middle, bottom).
    uint8_t alignment = 0;
    int32_t lineBreakMode = 0; // the converter's wrap mode
    uint8_t shadowEnabled = 0;
    float shadowOffsetX = 0.0f;
    float shadowOffsetY = 0.0f;
    uint32_t shadowColours[4] = {};
    uint8_t edgeEnabled = 0;
    int32_t edgeMode = 0; // 0 draws the eight-direction outline; other values draw no edge
    float edgeWidth = 0.0f;
    uint32_t edgeColour = 0;
    uint8_t fadeWidths[4] = {}; // left, top, right, bottom
    int32_t fitMode = 0;        // 1 and 2 shrink the text to fit its box (2 keeping the height)
    uint32_t formattingFlags = 0;
};

// Fields left at zero by the member initialisers are those a record in fresh layout memory has;
// initialize() sets the rest.
struct S_TEXT_ATTRIBUTES {
    uint32_t colours[4] = {};
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    int16_t charSpacing = 0;
    int16_t lineSpacing = 0;
    uint8_t fontIndex = 0;
    uint8_t paletteIndex = 0;
    uint8_t alignment = 0;
    uint8_t lineAlignment = 0;
    int32_t fitMode = 0;
    float shadowOffsetX = 0.0f;
    float shadowOffsetY = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    uint32_t shadowColours[4] = {};
    int32_t edgeMode = 0;
    float edgeWidth = 0.0f;
    uint32_t edgeColour = 0;
    uint8_t shadowEnabled = 0;
    int8_t lineBreakMode = 0;
    uint8_t edgeEnabled = 0;
    uint32_t formattingFlags = 0;
    uint8_t fadeWidths[4] = {};

    // Scales, shadow enabled and line-break mode are not touched.
    void initialize() {
        for (uint32_t& colour : colours)
            colour = 0x01010101u;
        charSpacing = 0;
        lineSpacing = 0;
        fontIndex = 0;
        paletteIndex = 0;
        alignment = 0x11;
        lineAlignment = 1;
        fitMode = 0;
        shadowOffsetX = shadowOffsetY = 0.0f;
        offsetX = offsetY = 0.0f;
        for (uint32_t& colour : shadowColours)
            colour = 0xFF000000u;
        edgeMode = 0;
        edgeWidth = 3.0f;
        edgeColour = 0xFF000000u;
        edgeEnabled = 0;
        formattingFlags = defaultTextFormattingFlags();
        for (uint8_t& width : fadeWidths)
            width = 0;
    }

    void toStyle(S_TEXT_STYLE* style) const {
        style->text = nullptr;
        for (int i = 0; i < 4; ++i)
            style->colours[i] = colours[i];
        style->scaleX = scaleX;
        style->scaleY = scaleY;
        style->charSpacing = charSpacing;
        style->lineSpacing = lineSpacing;
        style->offsetX = offsetX;
        style->offsetY = offsetY;
        style->fontIndex = fontIndex;
        style->paletteIndex = paletteIndex;
        style->lineAlignment = lineAlignment;
        style->alignment = alignment;
        style->lineBreakMode = lineBreakMode;
        style->shadowEnabled = shadowEnabled;
        style->shadowOffsetX = shadowOffsetX;
        style->shadowOffsetY = shadowOffsetY;
        for (int i = 0; i < 4; ++i)
            style->shadowColours[i] = shadowColours[i];
        style->edgeEnabled = edgeEnabled;
        style->edgeMode = edgeMode;
        style->edgeWidth = edgeWidth;
        style->edgeColour = edgeColour;
        for (int i = 0; i < 4; ++i)
            style->fadeWidths[i] = fadeWidths[i];
        style->fitMode = fitMode;
        style->formattingFlags = formattingFlags;
    }
    S_TEXT_STYLE toStyle() const {
        S_TEXT_STYLE style;
        toStyle(&style);
        return style;
    }

    bool isShadowEnabled() const { return shadowEnabled != 0; }
    void setShadowEnabled(bool on) { shadowEnabled = on ? 1 : 0; }
    bool isEdgeEnabled() const { return edgeEnabled != 0; }
    void setEdgeEnabled(bool on) { edgeEnabled = on ? 1 : 0; }
    float getEdgeWidth() const { return edgeWidth; }
    void setEdgeWidth(float width) { edgeWidth = width; }
    uint32_t getEdgeColour() const { return edgeColour; }
    void setEdgeColour(uint32_t colour) { edgeColour = colour; }
    void getShadowColours(uint32_t out[4]) const {
        for (int i = 0; i < 4; ++i)
            out[i] = shadowColours[i];
    }
    void setShadowColours(const uint32_t in[4]) {
        for (int i = 0; i < 4; ++i)
            shadowColours[i] = in[i];
    }
    void getShadowOffset(float* x, float* y) const {
        *x = shadowOffsetX;
        *y = shadowOffsetY;
    }
    void setShadowOffset(float x, float y) {
        shadowOffsetX = x;
        shadowOffsetY = y;
    }
    void getFadeWidths(uint8_t out[4]) const {
        for (int i = 0; i < 4; ++i)
            out[i] = fadeWidths[i];
    }
    void setFadeWidths(const uint8_t in[4]) {
        for (int i = 0; i < 4; ++i)
            fadeWidths[i] = in[i];
    }
    int8_t getLineBreakMode() const { return lineBreakMode; }
    void setLineBreakMode(int8_t mode) { lineBreakMode = mode; }
};

} // namespace vxgl::scl
