// A small font set with glyph bitmaps and two palettes for the glyph cache, writer and renderer
// tests, and the cache textures they write.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "LayoutDeviceTestSupport.h"
#include "screenlayout/Fontset.h"
#include "vxgl/dx11/GraphicsDevice.h"

#include "platform/gpu/GpuTest.h"

namespace glyphtest {

// The font set is made byte by byte, not with the font set writer, since these tests need glyphs
// whose bitmaps lie past the file or whose runs pass their end, which the writer refuses to make.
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

// Fonts of the given glyph records and character maps (units not mapped take glyph 0) behind a
// valid header, with room for `palettes` palettes of 16 entries after the font offsets.
inline std::vector<uint8_t> makeFontset(const std::vector<SynthFont>& fonts, uint32_t palettes) {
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

// Glyph indexes of the fixture's fonts.
enum : uint16_t { kBlank, kWide, kLetter, kPacked, kRuns, kLongRuns, kOutside, kReference, kHuge, kGlyphCount };

inline constexpr uint32_t kEncodingRuns = 1u << 28;

// Palette p, entry i: 0xFF000000 | i * 0x010101 in palette 0, 0x80000000 | i << 8 in palette 1.
inline uint32_t paletteTexel(uint32_t palette, uint32_t entry) {
    return palette == 0 ? 0xFF000000u | entry * 0x010101u : 0x80000000u | entry << 8;
}

// Two fonts of the same glyphs: 'W' 100 x 10 (advance 100), 'a' 8 x 12 (x 1, top 10, advance 10;
// vertical x 2, y 3, advance 14), 'p' 3 x 2 packed (1 2 3 / 4 5 6), 'r' 3 x 2 in runs (7 7 8 / 8 8 9),
// 'l' 3 x 2 whose one run of 16 would pass its end, 'o' whose bitmap lies past the file, U+3042
// 16 x 20 (advance 16), 'H' 200 x 10. Every other unit maps to a blank glyph.
inline std::vector<uint8_t> makeGlyphFontset() {
    std::vector<SynthGlyph> glyphs(kGlyphCount);
    glyphs[kWide] = SynthGlyph{100, 10, 0, 10, 100, 0, 0, 100, 0};
    glyphs[kLetter] = SynthGlyph{8, 12, 1, 10, 10, 2, 3, 14, 0};
    glyphs[kPacked] = SynthGlyph{3, 2, 0, 2, 4, 0, 0, 4, 0};
    glyphs[kRuns] = SynthGlyph{3, 2, 0, 2, 4, 0, 0, 4, kEncodingRuns | 4};
    glyphs[kLongRuns] = SynthGlyph{3, 2, 0, 2, 4, 0, 0, 4, kEncodingRuns | 7};
    glyphs[kOutside] = SynthGlyph{3, 2, 0, 2, 4, 0, 0, 4, 0x00FFFFF0u};
    glyphs[kReference] = SynthGlyph{16, 20, 0, 16, 16, 0, 0, 20, 0};
    glyphs[kHuge] = SynthGlyph{200, 10, 0, 10, 100, 0, 0, 10, 0};
    SynthFont font{glyphs,
                   {{u'W', kWide}, {u'a', kLetter}, {u'p', kPacked}, {u'r', kRuns}, {u'l', kLongRuns},
                    {u'o', kOutside}, {u'\u3042', kReference}, {u'H', kHuge}}};
    std::vector<uint8_t> bytes = makeFontset({font, font}, 2);
    for (uint32_t p = 0; p < 2; ++p)
        for (uint32_t i = 0; i < 16; ++i)
            putU32(bytes, 32 + 4 * (2 + 16 * p) + 4 * i, paletteTexel(p, i));
    // The bitmap area: packed rows at 0, runs at 4, the long run at 7.
    const uint8_t bitmaps[] = {0x12, 0x30, 0x45, 0x60, 0x17, 0x28, 0x09, 0xF1};
    bytes.insert(bytes.end(), bitmaps, bitmaps + sizeof bitmaps);
    putU32(bytes, 8, uint32_t(bytes.size()));
    return bytes;
}

inline vxgl::CFontset* loadGlyphFontset() {
    const std::vector<uint8_t> bytes = makeGlyphFontset();
    return vxgl::CFontset::create(bytes.data(), bytes.size());
}

// Holds a font set, a cache over it and the textures of its ring (dynamic, four 8-bit channels).
class GlyphCacheFixture : public scldraw::LayoutDeviceFixture {
protected:
    void TearDown() override {
        if (m_cache != nullptr)
            m_cache->release();
        for (vxgl::CDX11Texture* texture : m_textures)
            texture->release();
        if (m_fontset != nullptr)
            m_fontset->release();
        LayoutDeviceFixture::TearDown();
    }
    vxgl::CDX11Texture* makeTexture(uint32_t width, uint32_t height) {
        vxgl::CDX11Texture* texture = m_device->createTexture(width, height, 1, 1, 1);
        EXPECT_NE(texture, nullptr);
        m_textures.push_back(texture);
        return texture;
    }
    // A cache with a ring of `ring` textures of the given size.
    vxgl::CFontsetCacheMapper* makeCache(uint32_t width, uint32_t height, uint32_t capacity = 1024, uint32_t gap = 1,
                                         int ring = 3) {
        if (m_fontset == nullptr)
            m_fontset = loadGlyphFontset();
        EXPECT_NE(m_fontset, nullptr);
        m_cache = vxgl::CFontsetCacheMapper::create(m_fontset, capacity, nullptr, gap);
        EXPECT_NE(m_cache, nullptr);
        vxgl::CDX11Texture* ringTextures[6] = {};
        for (int i = 0; i < ring; ++i)
            ringTextures[i] = makeTexture(width, height);
        m_cache->setTextures(ringTextures[0], ringTextures[1], ringTextures[2], ringTextures[3], ringTextures[4],
                             ringTextures[5]);
        return m_cache;
    }
    // The texel at (x, y) of a texture as the GPU holds it.
    uint32_t texel(vxgl::CDX11Texture* texture, uint32_t x, uint32_t y) {
        platform::gpu::GpuTest gpu(m_device->getGpuDevice());
        const std::vector<uint8_t> bytes = gpu.subresourceBytes(texture->getData().resource, 0);
        const size_t pitch = bytes.size() / texture->getHeight();
        uint32_t value = 0;
        std::memcpy(&value, bytes.data() + y * pitch + x * 4, 4);
        return value;
    }

    vxgl::CFontset* m_fontset = nullptr;
    vxgl::CFontsetCacheMapper* m_cache = nullptr;
    std::vector<vxgl::CDX11Texture*> m_textures;
};

// The texel rectangle of a slot in a texture of the given size.
struct TexelRect {
    int x0, y0, x1, y1;
    bool operator==(const TexelRect&) const = default;
};
inline TexelRect texelRectOf(const vxgl::S_FONTSET_CACHE_SLOT* slot, int width, int height) {
    return TexelRect{int(slot->uLeft * float(width) + 0.5f), int(slot->vTop * float(height) + 0.5f),
                     int(slot->uRight * float(width) + 0.5f), int(slot->vBottom * float(height) + 0.5f)};
}
inline std::ostream& operator<<(std::ostream& out, const TexelRect& r) {
    return out << "(" << r.x0 << ", " << r.y0 << ")-(" << r.x1 << ", " << r.y1 << ")";
}

} // namespace glyphtest
