// Font set fixtures written with the font set writer: glyphs given by their metrics alone, and a
// uniform set for tests that only need some font.
#pragma once

#include <cstdint>
#include <vector>

#include "FontsetFileWriter.h"

namespace scltext {

// A glyph without pixels: its box, its height above the baseline and its advance.
inline fontsetfile::Glyph metricGlyph(uint8_t width, uint8_t height, int8_t top, int8_t advance) {
    fontsetfile::Glyph glyph;
    glyph.width = width;
    glyph.height = height;
    glyph.top = top;
    glyph.advance = advance;
    return glyph;
}

// One font; every unit maps to glyph 0: width 10, height 20, advance 10.
inline std::vector<uint8_t> makeUniformFontset() {
    fontsetfile::File file;
    file.fonts.push_back({{metricGlyph(10, 20, 20, 10)}, {}, 0});
    return fontsetfile::writeFontset(file);
}

} // namespace scltext
