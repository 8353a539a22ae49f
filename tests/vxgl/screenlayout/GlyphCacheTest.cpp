// The glyph cache: shelf packing, keys per font and palette, emptying at each update, full slots
// and textures, glyphs larger than the texture, the texture ring and the texels of packed and
// run-length bitmaps.
#include "GlyphTestSupport.h"

namespace {

using glyphtest::GlyphCacheFixture;
using glyphtest::paletteTexel;
using glyphtest::TexelRect;
using glyphtest::texelRectOf;
using vxgl::CFontsetCacheMapper;

using GlyphCacheTest = GlyphCacheFixture;

// The fixture's font set with count codes from 'A' on mapped to the 100 x 10 glyph in font 0.
vxgl::CFontset* fontsetWithWideCodes(int count) {
    std::vector<uint8_t> bytes = glyphtest::makeGlyphFontset();
    uint32_t table;
    // The word at byte 32, the first after the header, holds the offset of font 0's table, which
    // starts with one 16-bit glyph index per code unit. Font 1 has its own table and keeps the
    // fixture's mapping.
    std::memcpy(&table, bytes.data() + 32, 4);
    // Code 'A' (65) has its index at table + 130. Eleven codes run up to 'K' and so also replace
    // the 200-wide glyph that the fixture gives 'H'.
    for (char16_t code = u'A'; code < u'A' + count; ++code) {
        const uint16_t glyph = glyphtest::kWide;
        std::memcpy(bytes.data() + table + 2 * code, &glyph, 2);
    }
    return vxgl::CFontset::create(bytes.data(), bytes.size());
}

TEST_F(GlyphCacheTest, ElevenWideGlyphsFillOneShelfAndStartTheNext) {
    // Must be set before makeCache, which loads the fixture's own font set only while m_fontset is
    // null.
    m_fontset = fontsetWithWideCodes(11);
    CFontsetCacheMapper* cache = makeCache(1024, 64);
    ASSERT_TRUE(cache->beginUpdate());
    std::vector<TexelRect> rects;
    for (char16_t code = u'A'; code < u'A' + 11; ++code) {
        const vxgl::S_FONTSET_CACHE_SLOT* slot = cache->mapGlyph(code);
        ASSERT_NE(slot, nullptr) << char(code);
        rects.push_back(texelRectOf(slot, 1024, 64));
    }
    // Each glyph takes 100 texels and a gap of 1, so the tenth spans 909 to 1009. An eleventh on
    // this shelf would end at 1110, past the width of 1024.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(rects[i], (TexelRect{101 * i, 0, 101 * i + 100, 10})) << i;
    EXPECT_EQ(rects[10], (TexelRect{0, 11, 100, 21})) << "a new shelf at the previous next shelf top";
    cache->endUpdate();
}

TEST_F(GlyphCacheTest, OneCodeInTwoFontsOrPalettesTakesTwoSlotsAndEachFindsItsOwn) {
    CFontsetCacheMapper* cache = makeCache(256, 64);
    ASSERT_TRUE(cache->beginUpdate());
    const vxgl::S_FONTSET_CACHE_SLOT* plain = cache->mapGlyph(u'a');
    cache->selectFont(1);
    const vxgl::S_FONTSET_CACHE_SLOT* otherFont = cache->mapGlyph(u'a');
    cache->selectPalette(1);
    const vxgl::S_FONTSET_CACHE_SLOT* otherBoth = cache->mapGlyph(u'a');
    // Font and palette are selected separately: palette 1 stays selected here, which gives the one
    // pair not used yet.
    cache->selectFont(0);
    const vxgl::S_FONTSET_CACHE_SLOT* otherPalette = cache->mapGlyph(u'a');
    EXPECT_EQ(cache->getCount(), 4u);
    // A look-up uses the font and palette selected at that moment. From here each step changes one
    // of the two and must reach the slot made for that pair.
    EXPECT_EQ(cache->findGlyph(u'a'), otherPalette);
    cache->selectPalette(0);
    EXPECT_EQ(cache->findGlyph(u'a'), plain);
    cache->selectFont(1);
    EXPECT_EQ(cache->findGlyph(u'a'), otherFont);
    cache->selectPalette(1);
    EXPECT_EQ(cache->findGlyph(u'a'), otherBoth);
    // The code fills the low 16 bits, the font starts at bit 16 and the palette at bit 24: 0x61 |
    // 0x10000 | 0x1000000 = 0x01010061.
    EXPECT_EQ(otherBoth->key, uint32_t(u'a') | 1u << 16 | 1u << 24);
    EXPECT_EQ(cache->findGlyph(u'p'), nullptr) << "never added";
    EXPECT_EQ(cache->getCount(), 4u) << "look-ups add nothing";
    cache->endUpdate();
}

TEST_F(GlyphCacheTest, AnUpdateStartsEmptyAndGivesNewRectangles) {
    CFontsetCacheMapper* cache = makeCache(256, 64);
    ASSERT_TRUE(cache->beginUpdate());
    EXPECT_FALSE(cache->beginUpdate()) << "already mapped";
    ASSERT_NE(cache->mapGlyph(u'a'), nullptr);
    ASSERT_NE(cache->mapGlyph(u'p'), nullptr);
    cache->endUpdate();
    EXPECT_NE(cache->findGlyph(u'p'), nullptr) << "found until the next update";
    EXPECT_EQ(cache->mapGlyph(u'r'), nullptr) << "nothing is added while not mapped";
    ASSERT_TRUE(cache->beginUpdate());
    EXPECT_EQ(cache->findGlyph(u'a'), nullptr);
    EXPECT_EQ(cache->findGlyph(u'p'), nullptr);
    // In the first update 'p' came after 'a' and could not lie at the origin. Mapped first now, it
    // shows that the packing position is reset along with the keys.
    const vxgl::S_FONTSET_CACHE_SLOT* again = cache->mapGlyph(u'p');
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(texelRectOf(again, 256, 64), (TexelRect{0, 0, 3, 2})) << "packed from the start again";
    cache->endUpdate();
}

TEST_F(GlyphCacheTest, AFullTextureAnswersNullAndCountsNothing) {
    // 256 x 24: shelves at 0 and 11 hold two 100 x 10 glyphs each; a third shelf would end at 32.
    m_fontset = fontsetWithWideCodes(5);
    // A third glyph on a shelf would end at 2 x 101 + 100 = 302, past the width of 256. With 1024
    // slots by default, only the texture can run out.
    CFontsetCacheMapper* cache = makeCache(256, 24);
    ASSERT_TRUE(cache->beginUpdate());
    for (char16_t code = u'A'; code < u'A' + 4; ++code)
        ASSERT_NE(cache->mapGlyph(code), nullptr) << char(code);
    // 'E' is the fifth code mapped to the wide glyph, so the null comes from lack of room. The
    // failed call must leave neither a slot nor a key behind.
    EXPECT_EQ(cache->mapGlyph(u'E'), nullptr);
    EXPECT_EQ(cache->getCount(), 4u);
    EXPECT_EQ(cache->findGlyph(u'E'), nullptr);
    cache->endUpdate();
}

TEST_F(GlyphCacheTest, GlyphsLargerThanTheTextureAreRefusedWithoutMovingThePacking) {
    CFontsetCacheMapper* cache = makeCache(128, 16);
    ASSERT_TRUE(cache->beginUpdate());
    // 'H' is too large by its width alone and U+3042 (16 x 20) by its height alone, so each limit
    // is tested by itself.
    EXPECT_EQ(cache->mapGlyph(u'H'), nullptr) << "200 wide in a 128-wide texture";
    EXPECT_EQ(cache->mapGlyph(u'\u3042'), nullptr) << "20 high in a 16-high texture";
    EXPECT_EQ(cache->getCount(), 0u);
    // Had a refused glyph moved the packing position or opened a shelf, this one would not land at
    // the origin.
    const vxgl::S_FONTSET_CACHE_SLOT* slot = cache->mapGlyph(u'p');
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(texelRectOf(slot, 128, 16), (TexelRect{0, 0, 3, 2}));
    cache->endUpdate();
}

TEST_F(GlyphCacheTest, TheSlotArrayLimitsTheCount) {
    // The texture has ample room for three small glyphs, so the null for 'r' can only come from
    // the two slots.
    CFontsetCacheMapper* cache = makeCache(256, 64, 2);
    ASSERT_TRUE(cache->beginUpdate());
    EXPECT_NE(cache->mapGlyph(u'a'), nullptr);
    EXPECT_NE(cache->mapGlyph(u'p'), nullptr);
    EXPECT_TRUE(cache->isFull());
    EXPECT_EQ(cache->mapGlyph(u'r'), nullptr);
    EXPECT_NE(cache->mapGlyph(u'a'), nullptr) << "a cached glyph is still found";
    cache->endUpdate();
    // makeCache has loaded m_fontset by now, so this null is due to the capacity; the next call
    // has a small capacity but no font set.
    EXPECT_EQ(CFontsetCacheMapper::create(m_fontset, 65536, nullptr, 1), nullptr);
    EXPECT_EQ(CFontsetCacheMapper::create(nullptr, 16, nullptr, 1), nullptr);
}

TEST_F(GlyphCacheTest, RingsOfThreeAndSixRotateAtEachUpdate) {
    CFontsetCacheMapper* three = makeCache(16, 16, 16, 1, 3);
    vxgl::CDX11Texture* const first = three->getTexture(CFontsetCacheMapper::kWrite);
    std::vector<vxgl::CDX11Texture*> writes, draws;
    for (int update = 0; update < 6; ++update) {
        // Taken before the update begins, since the rotation then gives the write position to
        // another texture.
        writes.push_back(three->getTexture(CFontsetCacheMapper::kWrite));
        ASSERT_TRUE(three->beginUpdate());
        three->endUpdate();
        draws.push_back(three->getDrawTexture());
        EXPECT_EQ(draws.back(), writes.back()) << "the texture just written is drawn";
    }
    EXPECT_EQ(writes[3], first);
    EXPECT_EQ(writes[0], writes[3]);
    EXPECT_EQ(writes[1], writes[4]);
    EXPECT_NE(writes[0], writes[1]);
    EXPECT_NE(writes[1], writes[2]);
    EXPECT_NE(writes[0], writes[2]);

    // makeCache overwrites m_cache without releasing it, so the first cache is released by hand.
    // Its textures stay in m_textures until TearDown.
    three->release();
    m_cache = nullptr;
    CFontsetCacheMapper* six = makeCache(16, 16, 16, 1, 6);
    std::vector<vxgl::CDX11Texture*> sixWrites;
    for (int update = 0; update < 7; ++update) {
        sixWrites.push_back(six->getTexture(CFontsetCacheMapper::kWrite));
        ASSERT_TRUE(six->beginUpdate());
        six->endUpdate();
    }
    EXPECT_EQ(sixWrites[6], sixWrites[0]);
    for (int i = 1; i < 6; ++i)
        EXPECT_NE(sixWrites[i], sixWrites[0]) << i;
}

TEST_F(GlyphCacheTest, SetTexturesStopsAtTheFirstMissingRingMember) {
    CFontsetCacheMapper* cache = makeCache(16, 16, 16, 1, 0);
    vxgl::CDX11Texture* a = makeTexture(8, 8);
    vxgl::CDX11Texture* b = makeTexture(8, 8);
    vxgl::CDX11Texture* c = makeTexture(8, 8);
    // The arguments are write, draw, then resting 1 to 4. With draw null, the textures given from
    // resting 2 on are not stored.
    cache->setTextures(a, nullptr, b, c, a, b);
    EXPECT_EQ(cache->getTexture(CFontsetCacheMapper::kResting1), b) << "the first three are always stored";
    EXPECT_EQ(cache->getTexture(CFontsetCacheMapper::kResting2), nullptr) << "draw was missing";
    cache->setTextures(a, b, c, a, nullptr, b);
    EXPECT_EQ(cache->getTexture(CFontsetCacheMapper::kResting2), a);
    EXPECT_EQ(cache->getTexture(CFontsetCacheMapper::kResting4), nullptr) << "resting 3 was missing";
    // The second call must also drop the references of the first: a reference left from the
    // earlier write position would make this 4.
    EXPECT_EQ(a->getRefCount(), 3) << "ours and two ring positions";
}

TEST_F(GlyphCacheTest, PackedAndRunBitmapsReadBackTexelByTexelWithTheGapCleared) {
    CFontsetCacheMapper* cache = makeCache(16, 8, 16, 1);
    vxgl::CDX11Texture* target = cache->getTexture(CFontsetCacheMapper::kWrite);
    // Another cache without a gap fills the same texture first, so stale texels lie where the
    // gaps will be: 3-wide glyphs at x 0, 3, 6, 9, 12 and a second shelf from y 2.
    CFontsetCacheMapper* tight = CFontsetCacheMapper::create(m_fontset, 16, nullptr, 0);
    ASSERT_NE(tight, nullptr);
    // Sharing the target works because neither cache is in an update yet. This cache is not in
    // m_cache, so the test releases it itself.
    tight->setTextures(target, makeTexture(16, 8), makeTexture(16, 8));
    ASSERT_TRUE(tight->beginUpdate());
    for (uint32_t palette = 0; palette < 2; ++palette) {
        tight->selectPalette(palette);
        for (char16_t code : {u'p', u'r', u'l'})
            ASSERT_NE(tight->mapGlyph(code), nullptr);
    }
    tight->endUpdate();
    tight->release();
    // Without these stale texels the checks for zero below would also pass on a texture that was
    // never cleared.
    ASSERT_NE(texel(target, 3, 0), 0u);
    ASSERT_NE(texel(target, 0, 2), 0u);

    ASSERT_TRUE(cache->beginUpdate());
    ASSERT_NE(cache->mapGlyph(u'p'), nullptr); // x 0
    cache->selectPalette(1);
    ASSERT_NE(cache->mapGlyph(u'r'), nullptr); // x 4
    cache->selectPalette(0);
    ASSERT_NE(cache->mapGlyph(u'l'), nullptr); // x 8
    ASSERT_NE(cache->mapGlyph(u'o'), nullptr); // x 12, its bitmap outside the file
    cache->endUpdate();
    const uint32_t packed[2][3] = {{1, 2, 3}, {4, 5, 6}};
    // The 8s run on from the first row into the second, so a run is not cut at a row's end.
    const uint32_t runs[2][3] = {{7, 7, 8}, {8, 8, 9}};
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(texel(target, x, y), paletteTexel(0, packed[y][x])) << x << "," << y;
            EXPECT_EQ(texel(target, 4 + x, y), paletteTexel(1, runs[y][x])) << x << "," << y;
            EXPECT_EQ(texel(target, 8 + x, y), paletteTexel(0, 1)) << "the long run stops at the end";
            // The tight cache left its 'r' in palette 1 at x 12 to 14, so these zeros must have
            // been written over it.
            EXPECT_EQ(texel(target, 12 + x, y), 0u) << "nothing read from outside the file";
        }
        EXPECT_EQ(texel(target, 3, y), 0u) << "the gap right of the glyph";
    }
    for (uint32_t x = 0; x < 4; ++x)
        EXPECT_EQ(texel(target, x, 2), 0u) << "the gap below, as wide as the glyph and its right gap";
}

} // namespace
