// The glyph records of the UI's two bitmap fonts: the main font (the three languages' characters,
// the pad-button icons) and the number font (28 styled digit sets). Each font is one texture and a
// constant glyph table generated beside it by nerith-uifont; the tables are keyed by the bytes of
// a UTF-8 character packed into one word, lead byte highest ("A" 0x41, U+3042 0xE38182).
#pragma once

#include <cstdint>
#include <span>

struct JGlyph {
    uint32_t code;
    // The glyph's cell in the font texture, in texels.
    uint16_t x, y, width, height;
    // Offsets of the cell from the pen position and from the top of the line, in font pixels.
    int32_t bearingX, offsetY;
    uint16_t advance;
    uint16_t reserved0;
    // 1 only in the line-break pseudo-glyph.
    uint16_t lineBreak;
    uint16_t reserved1;
};

struct JFontInfo {
    uint32_t textureWidth;
    uint32_t textureHeight;
    const char* textureFile;
    // Entries of the main table; 0 for the number font, whose sets carry their own counts.
    uint32_t glyphCount;
};

inline constexpr int32_t kMainFontIndex = 0;
inline constexpr int32_t kNumberFontIndex = 1;
inline constexpr int32_t kNumberFontSetCount = 28;
// Icon glyphs are the two-byte sequences D0 90 .. D0 AA the layout makes of "<IM00>" .. "<IM26>".
inline constexpr uint32_t kFirstIconCode = 0xD090;
inline constexpr int32_t kIconGlyphCount = 27;
// U+25A0 BLACK SQUARE: drawn for characters the main font lacks.
inline constexpr uint32_t kFallbackGlyphCode = 0xE296A0;

struct JNumberFontSet {
    const char* name;
    float widthFactor;
    std::span<const JGlyph> glyphs;
};

// The tables glyph look-ups read: the main table sorted strictly ascending by code, and the 28
// number sets (scanned linearly).
struct JGlyphTables {
    std::span<const JGlyph> main;
    std::span<const JNumberFontSet> numberSets;
};

// The generated tables that match the shipped font textures.
const JGlyphTables& builtInGlyphTables();
// The texture sizes and files of fonts 0 and 1 (null for any other index).
const JFontInfo* builtInFontInfo(int32_t index);
