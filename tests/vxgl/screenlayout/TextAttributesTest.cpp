#include <gtest/gtest.h>

#include <cstring>

#include "screenlayout/TextAttributes.h"
#include "screenlayout/TextFormat.h"

using namespace vxgl::scl;

namespace {

TEST(TextAttributesTest, FreshAttributesGiveTheDefaultStyle) {
    S_TEXT_ATTRIBUTES attributes;
    // Fields the initialiser leaves alone keep what the memory held.
    attributes.scaleX = 0.75f;
    attributes.shadowEnabled = 1;
    attributes.lineBreakMode = -1;
    attributes.initialize();
    S_TEXT_STYLE style;
    const char16_t text[] = u"x";
    style.text = text;
    attributes.toStyle(&style);
    EXPECT_EQ(style.text, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(style.colours[i], 0x01010101u) << i;
        EXPECT_EQ(style.shadowColours[i], 0xFF000000u) << i;
        EXPECT_EQ(style.fadeWidths[i], 0) << i;
    }
    EXPECT_EQ(style.alignment, 0x11);
    EXPECT_EQ(style.lineAlignment, 1);
    EXPECT_EQ(style.edgeWidth, 3.0f);
    EXPECT_EQ(style.edgeColour, 0xFF000000u);
    EXPECT_EQ(style.edgeEnabled, 0);
    EXPECT_EQ(style.edgeMode, 0);
    EXPECT_EQ(style.shadowOffsetX, 0.0f);
    EXPECT_EQ(style.shadowOffsetY, 0.0f);
    EXPECT_EQ(style.fitMode, 0);
    EXPECT_EQ(style.scaleX, 0.75f);
    EXPECT_EQ(style.shadowEnabled, 1);
    EXPECT_EQ(style.lineBreakMode, -1) << "the int8 mode is sign-extended";
}

TEST(TextAttributesTest, InitialFormattingFlagsFollowTheLibraryDefault) {
    const uint32_t saved = defaultTextFormattingFlags();
    defaultTextFormattingFlags() = 0x13;
    S_TEXT_ATTRIBUTES attributes;
    attributes.initialize();
    defaultTextFormattingFlags() = saved;
    EXPECT_EQ(attributes.toStyle().formattingFlags, 0x13u);
}

TEST(TextAttributesTest, StyleCopiesEveryFieldAndStaysApart) {
    S_TEXT_ATTRIBUTES attributes;
    attributes.initialize();
    const uint32_t colours[4] = {1, 2, 3, 4};
    const uint32_t shadows[4] = {5, 6, 7, 8};
    const uint8_t fades[4] = {9, 10, 11, 12};
    std::memcpy(attributes.colours, colours, sizeof(colours));
    attributes.scaleX = 0.5f;
    attributes.scaleY = 2.0f;
    attributes.charSpacing = -3;
    attributes.lineSpacing = 7;
    attributes.fontIndex = 2;
    attributes.paletteIndex = 4;
    attributes.alignment = 0x20;
    attributes.lineAlignment = 3;
    attributes.fitMode = 2;
    attributes.setShadowOffset(1.5f, -2.5f);
    attributes.offsetX = 11.0f;
    attributes.offsetY = -12.0f;
    attributes.setShadowColours(shadows);
    attributes.edgeMode = 1;
    attributes.setEdgeWidth(1.25f);
    attributes.setEdgeColour(0x80FF00FFu);
    attributes.setShadowEnabled(true);
    attributes.setLineBreakMode(1);
    attributes.setEdgeEnabled(true);
    attributes.formattingFlags = 0x1B;
    attributes.setFadeWidths(fades);

    const S_TEXT_STYLE style = attributes.toStyle();
    attributes.initialize();
    attributes.scaleX = 9.0f;

    EXPECT_EQ(std::memcmp(style.colours, colours, sizeof(colours)), 0);
    EXPECT_EQ(std::memcmp(style.shadowColours, shadows, sizeof(shadows)), 0);
    EXPECT_EQ(std::memcmp(style.fadeWidths, fades, sizeof(fades)), 0);
    EXPECT_EQ(style.scaleX, 0.5f);
    EXPECT_EQ(style.scaleY, 2.0f);
    EXPECT_EQ(style.charSpacing, -3);
    EXPECT_EQ(style.lineSpacing, 7);
    EXPECT_EQ(style.fontIndex, 2);
    EXPECT_EQ(style.paletteIndex, 4);
    EXPECT_EQ(style.alignment, 0x20);
    EXPECT_EQ(style.lineAlignment, 3);
    EXPECT_EQ(style.fitMode, 2);
    EXPECT_EQ(style.shadowOffsetX, 1.5f);
    EXPECT_EQ(style.shadowOffsetY, -2.5f);
    EXPECT_EQ(style.offsetX, 11.0f);
    EXPECT_EQ(style.offsetY, -12.0f);
    EXPECT_EQ(style.edgeMode, 1);
    EXPECT_EQ(style.edgeWidth, 1.25f);
    EXPECT_EQ(style.edgeColour, 0x80FF00FFu);
    EXPECT_EQ(style.shadowEnabled, 1);
    EXPECT_EQ(style.lineBreakMode, 1);
    EXPECT_EQ(style.edgeEnabled, 1);
    EXPECT_EQ(style.formattingFlags, 0x1Bu);

    // The conversion parameters come from the style's formatter fields.
    const S_TEXT_FORMAT format = textFormatOf(style);
    EXPECT_EQ(format.spacing, -3);
    EXPECT_EQ(format.offsetY, -12.0f);
    EXPECT_EQ(format.paletteIndex, 4);
    EXPECT_EQ(format.lineAlignment, 3);
    EXPECT_EQ(format.alignment, 0x20);
    EXPECT_EQ(format.wrapMode, 1);
    EXPECT_EQ(format.options, 0x1Bu);
}

} // namespace
