// The text converter over a font set: measuring lines and tags, placing glyphs by alignment and
// offset, and fitting a one-line text into a narrower box.
#include <gtest/gtest.h>

#include <cstring>

#include "LayoutTestSupport.h"
#include "TextBoxTestSupport.h"
#include "screenlayout/FontRenderer.h"
#include "screenlayout/TextConverter.h"

using namespace vxgl::scl;

namespace {

class TextConverterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<uint8_t> bytes = scltext::makeUniformFontset();
        fontset = vxgl::CFontset::create(bytes.data(), bytes.size());
        converter = CTextConverter::create(&heap);
        converter->setFontset(fontset);
        resource = prvt::sclCreateAllocatorRes(&heap, &heap);
        commands.setAllocator(resource);
        chars.setAllocator(resource);
        chars.reserve(8);
    }
    void TearDown() override {
        commands.release();
        chars.release();
        commands.setAllocator(nullptr);
        chars.setAllocator(nullptr);
        prvt::sclReleaseRes(resource);
        converter->release();
        fontset->release();
        EXPECT_EQ(heap.usedBlocks(), 0);
    }
    float glyphX(uint32_t i) {
        float x;
        std::memcpy(&x, &commands.at(i)->words[1], sizeof(x));
        return x;
    }
    float glyphY(uint32_t i) {
        float y;
        std::memcpy(&y, &commands.at(i)->words[2], sizeof(y));
        return y;
    }

    scltest::SystemTestAllocator heap;
    vxgl::CFontset* fontset = nullptr;
    CTextConverter* converter = nullptr;
    prvt::CMemoryAllocatorRes* resource = nullptr;
    CTextConverter::CommandList commands;
    CTextConverter::CharList chars;
};

} // namespace

TEST_F(TextConverterFixture, MeasuresLinesWithoutTagsAndCountsCrLfOnce) {
    S_TEXT_GENERATOR_FORMAT format;
    format.spacing = 2;
    format.lineSpacing = 4;
    S_TEXT_EXTENT extent;
    ASSERT_TRUE(converter->measure(&extent, u"ab^c1~p~cd\r\nxyz", format, 100, 100));
    EXPECT_EQ(extent.width, 4 * 10 + 3 * 2) << "the tag takes no room";
    EXPECT_EQ(extent.lineCount, 2);
    EXPECT_EQ(extent.height, 20 + 4 + 20);
    format.fontIndex = 1;
    extent = S_TEXT_EXTENT{7, 7, 7};
    EXPECT_FALSE(converter->measure(&extent, u"ab", format, 100, 100)) << "a font beyond the set";
    EXPECT_EQ(extent.width, 7) << "a failed measure writes nothing";
}

TEST_F(TextConverterFixture, PlacesGlyphsByAlignmentAndOffset) {
    S_TEXT_GENERATOR_FORMAT format;
    format.alignment = 0x21;  // right, middle
    ASSERT_TRUE(converter->generate(&commands, &chars, u"abc", format, 100, 40, 0.5f, -1.0f));
    ASSERT_EQ(commands.getCount(), 3u);
    EXPECT_EQ(commands.at(0)->words[0], kFontRenderCmdGlyph);
    EXPECT_FLOAT_EQ(glyphX(0), 70.5f);
    EXPECT_FLOAT_EQ(glyphX(2), 90.5f);
    EXPECT_FLOAT_EQ(glyphY(1), 10.0f - 1.0f);
    EXPECT_EQ(chars.getCount(), 3u);
    EXPECT_TRUE(converter->generate(&commands, &chars, nullptr, format, 100, 40)) << "no text, nothing to do";
    EXPECT_EQ(commands.getCount(), 3u);
}

TEST_F(TextConverterFixture, FittingScalesOneLineIntoTheBox) {
    S_TEXT_GENERATOR_FORMAT format;
    format.alignment = 0x00;
    format.spacing = 10;
    S_TEXT_GENERATOR_FORMAT adjusted;
    // Ten units: 100 of glyphs and 90 of spacing in a box of 145; the spacing is the fixed part.
    ASSERT_TRUE(converter->generateFitted(&commands, &chars, &adjusted, u"abcdefghij", format, 145, 40, true));
    const float g = 0.99f * (145.0f - 90.0f) / (190.0f - 90.0f);
    EXPECT_FLOAT_EQ(adjusted.scaleX, g);
    EXPECT_FLOAT_EQ(adjusted.scaleY, 1.0f) << "the vertical scale is kept";
    EXPECT_EQ(adjusted.spacing, int16_t(10.0f * g));
    EXPECT_EQ(commands.getCount(), 10u);
    EXPECT_FALSE(converter->generateFitted(&commands, &chars, &adjusted, u"ab\ncd", format, 145, 40, false))
        << "two lines are not fitted";
    EXPECT_FALSE(converter->generateFitted(&commands, &chars, &adjusted, u"abcdefghij", format, 90, 40, false))
        << "the spacing alone fills the box";
    ASSERT_TRUE(converter->generateFitted(&commands, &chars, &adjusted, u"ab", format, 145, 40, false));
    EXPECT_FLOAT_EQ(adjusted.scaleX, 1.0f) << "a text that fits keeps its format";
}

TEST_F(TextConverterFixture, FontRendererKeepsGlyphsWithinTheCacheCells) {
    vxgl::CFontsetCacheMapper* mapper = vxgl::CFontsetCacheMapper::create(fontset, 2, nullptr, 1);
    vxgl::CFontsetWriter* writer = vxgl::CFontsetWriter::create(4, nullptr);
    prvt::CFontRenderer* renderer = prvt::createFontRenderer(nullptr, writer, &heap);
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(renderer->prepareGlyphs(S_TEXT_FORMAT{}, nullptr, 0)) << "not begun";
    ASSERT_TRUE(renderer->begin(mapper));
    EXPECT_FALSE(renderer->begin(mapper)) << "already begun";
    const vxgl::S_SCL_FONT_RENDER_CMD two[3] = {{{kFontRenderCmdGlyph, 0, 0, u'a', 0}},
                                          {{kFontRenderCmdGlyph, 0, 0, u'b', 0}},
                                          {{kFontRenderCmdGlyph, 0, 0, u'a', 0}}};
    EXPECT_TRUE(renderer->prepareGlyphs(S_TEXT_FORMAT{}, two, 3)) << "two distinct glyphs fill two cells";
    const vxgl::S_SCL_FONT_RENDER_CMD third = {{kFontRenderCmdGlyph, 0, 0, u'c', 0}};
    EXPECT_FALSE(renderer->prepareGlyphs(S_TEXT_FORMAT{}, &third, 1)) << "the cache is full";
    renderer->end();
    EXPECT_EQ(mapper->getRefCount(), 1) << "end gives the mapper back";
    renderer->release();
    writer->release();
    mapper->release();
}
