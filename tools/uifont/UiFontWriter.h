// Renders the UI's two bitmap fonts through FreeType: the main font (ASCII and Latin-1,
// punctuation, kana, fullwidth forms, CJK ideographs until the texture is full, U+25A0 and 27
// pad-button icon pictures at the codes D0 90 .. D0 AA) into a 2048 x 1024 texture and the number
// font (28 styled digit sets) into a 512 x 1024 one, with the glyph tables that describe their
// cells. The tables are written as C++ source for the game; the textures as ".g1t" files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace uifont {

inline constexpr uint32_t kMainWidth = 2048;
inline constexpr uint32_t kMainHeight = 1024;
inline constexpr uint32_t kNumberWidth = 512;
inline constexpr uint32_t kNumberHeight = 1024;
inline constexpr const char* kMainFile = "MainFontHD720_0.g1t";
inline constexpr const char* kNumberFile = "SubFont_hd720.g1t";

struct GlyphRow {
    uint32_t code = 0;
    uint16_t x = 0, y = 0, width = 0, height = 0;
    int32_t bearingX = 0, offsetY = 0;
    uint16_t advance = 0;
};

struct NumberSet {
    std::string name;
    float widthFactor = 1.0f;
    std::vector<GlyphRow> glyphs;
};

struct FontFaces {
    // Latin, punctuation and the digits of the number font.
    std::string latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string latinBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // Kana, CJK punctuation and ideographs.
    std::string cjk = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
};

struct UiFonts {
    std::vector<uint8_t> mainRgba;
    std::vector<GlyphRow> mainRows;
    std::vector<uint8_t> numberRgba;
    std::vector<NumberSet> numberSets;
};

// The packed code of a code point: its UTF-8 bytes, lead byte highest.
uint32_t packedCode(uint32_t codePoint);
bool renderUiFonts(const FontFaces& faces, UiFonts* fonts, std::string* error);
// The two texture files (".g1t", one RGBA8 level each).
std::vector<uint8_t> mainFontFile(const UiFonts& fonts);
std::vector<uint8_t> numberFontFile(const UiFonts& fonts);
// The game's glyph-table source (builtInGlyphTables and builtInFontInfo).
std::string glyphTableSource(const UiFonts& fonts);

} // namespace uifont
