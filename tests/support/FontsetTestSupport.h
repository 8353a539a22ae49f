// Font set files made in code: fonts of given glyph records and character maps (units not mapped
// take glyph 0), behind a valid header.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace scltext {

struct SynthGlyph {
    uint8_t width = 0, height = 0;
    int8_t x = 0, top = 0, advance = 0, vx = 0, vy = 0, vadvance = 0;
    uint32_t bitmap = 0;
};

struct SynthFont {
    std::vector<SynthGlyph> glyphs;
    std::vector<std::pair<char16_t, uint16_t>> map;
};

inline void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

inline std::vector<uint8_t> makeFontset(const std::vector<SynthFont>& fonts, uint32_t palettes = 0) {
    const size_t n = fonts.size();
    std::vector<uint8_t> bytes(32 + 4 * n + 64 * palettes, 0);
    std::memcpy(bytes.data(), "_N1G0000", 8);
    putU32(bytes, 28, uint32_t(n));
    for (size_t i = 0; i < n; ++i) {
        const size_t table = bytes.size();
        putU32(bytes, 32 + 4 * i, uint32_t(table));
        bytes.resize(table + 0x20000 + 12 * fonts[i].glyphs.size(), 0);
        for (const auto& [unit, glyph] : fonts[i].map)
            std::memcpy(bytes.data() + table + 2 * size_t(unit), &glyph, 2);
        for (size_t g = 0; g < fonts[i].glyphs.size(); ++g) {
            const SynthGlyph& s = fonts[i].glyphs[g];
            const int8_t record[8] = {int8_t(s.width), int8_t(s.height), s.x, s.top, s.advance, s.vx, s.vy, s.vadvance};
            std::memcpy(bytes.data() + table + 0x20000 + 12 * g, record, 8);
            std::memcpy(bytes.data() + table + 0x20000 + 12 * g + 8, &s.bitmap, 4);
        }
    }
    putU32(bytes, 20, uint32_t(bytes.size()));
    putU32(bytes, 8, uint32_t(bytes.size()));
    return bytes;
}

// One font; every unit maps to glyph 0: width 10, height 20, advance 10.
inline std::vector<uint8_t> makeUniformFontset() {
    SynthGlyph glyph;
    glyph.width = 10;
    glyph.height = 20;
    glyph.top = 20;
    glyph.advance = 10;
    return makeFontset({SynthFont{{glyph}, {}}});
}

} // namespace scltext
