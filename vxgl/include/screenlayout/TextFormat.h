// The text records that travel from text boxes to the converter and the renderer: the font render
// commands and the parameters of one conversion, made from a text style.
#pragma once

#include <cstdint>
#include <cstring>

#include "screenlayout/TextAttributes.h"

namespace vxgl {

// One font render command: word 0 the kind, words 1-4 its fields (unused words zero).
//  0 glyph {UTF-16 unit, font index}      1 line feed             2 advance {width}
//  3 set pen {x, y (floats), use-x | use-y << 8}                  4 push pen {x, y, keep-x | keep-y << 8}
//  5 pop pen                               6 colour {rgba}         7 colour back to the style's
//  8 user pointer {low, high}              9 user data {byte offset, byte count}
// 10 inline object {callback low, high, width | height << 16, vertical alignment}
// 11 edge colour {rgba}   12 shadow colour {rgba}   13 shadow colour reset   14 edge colour reset
// 15 edge on/off {byte}   16 shadow on/off {byte}   17 font {index}          18 font reset
// 19 block open {block kind, has data, byte offset or -1, byte length}       20 block close {block kind}
struct S_SCL_FONT_RENDER_CMD {
    uint32_t words[5];
};
static_assert(sizeof(S_SCL_FONT_RENDER_CMD) == 20);

// A float field of a command as its word.
inline uint32_t fontCmdFloatWord(float value) {
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

enum E_FONT_RENDER_CMD_KIND : uint32_t {
    kFontCmdGlyph = 0,
    kFontCmdLineFeed = 1,
    kFontCmdAdvance = 2,
    kFontCmdSetPosition = 3,
    kFontCmdPushPosition = 4,
    kFontCmdPopPosition = 5,
    kFontCmdColor = 6,
    kFontCmdResetColor = 7,
    kFontCmdUserPointer = 8,
    kFontCmdUserData = 9,
    kFontCmdObject = 10,
    kFontCmdEdgeColor = 11,
    kFontCmdShadowColor = 12,
    kFontCmdResetShadowColor = 13,
    kFontCmdResetEdgeColor = 14,
    kFontCmdEdgeEnable = 15,
    kFontCmdShadowEnable = 16,
    kFontCmdFont = 17,
    kFontCmdResetFont = 18,
    kFontCmdBlockOpen = 19,
    kFontCmdBlockClose = 20,
};

} // namespace vxgl

namespace vxgl::scl {

// The option bits of a conversion: the line-break rules.
inline constexpr uint32_t kTextRuleNoLineStart = 1u << 0;
inline constexpr uint32_t kTextRuleNoLineEnd = 1u << 1;
inline constexpr uint32_t kTextRuleKeepDigits = 1u << 2;
inline constexpr uint32_t kTextRuleKeepWords = 1u << 3;
inline constexpr uint32_t kTextRuleHanging = 1u << 4;

// The parameters of one text conversion.
struct S_TEXT_FORMAT {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int16_t spacing = 0;     // pixels between two glyphs
    int16_t lineSpacing = 0; // pixels added to each line height
    float offsetX = 0.0f;    // added to every line position
    float offsetY = 0.0f;
    uint8_t fontIndex = 0;
    uint8_t paletteIndex = 0;
    // 0 none; 1, 2, 3: every other line left-aligned with, centred on, right-aligned with the widest.
    uint8_t lineAlignment = 0;
    // High nibble horizontal (0 left, 1 centre, 2 right), low nibble vertical (top, middle, bottom).
    uint8_t alignment = 0x11;
    // 0 break by width, 1 the same with words kept together, 2 only forced breaks; others break by
    // width with every rule off.
    int32_t wrapMode = 0;
    uint32_t options = 0; // kTextRule* bits, read in wrap modes 0 and 1
};

// The conversion parameters a text style gives.
inline S_TEXT_FORMAT textFormatOf(const S_TEXT_STYLE& style) {
    S_TEXT_FORMAT format;
    format.scaleX = style.scaleX;
    format.scaleY = style.scaleY;
    format.spacing = style.charSpacing;
    format.lineSpacing = style.lineSpacing;
    format.offsetX = style.offsetX;
    format.offsetY = style.offsetY;
    format.fontIndex = style.fontIndex;
    format.paletteIndex = style.paletteIndex;
    format.lineAlignment = style.lineAlignment;
    format.alignment = style.alignment;
    format.wrapMode = style.lineBreakMode;
    format.options = style.formattingFlags;
    return format;
}

} // namespace vxgl::scl
