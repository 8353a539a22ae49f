// Shared routines of the contexts: semantics, result texts, the filter rule, the declaration hash
// and event texts.
#include "vxgl/dx11/DX11Support.h"

#include "platform/gpu/Gpu.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

namespace {

// The flag picks the column: SV_Position is row 0 with false, yet gives the miss value 14 with
// true. Case must match as well, so texcoord misses where TEXCOORD gives row 5.
TEST(DX11Support, SemanticsAreFoundInTheirColumnExactly) {
    struct Case {
        const char* name;
        bool plain;
        uint32_t row;
    } cases[] = {
        {"SV_Position", false, 0}, {"SV_Position", true, 14}, {"POSITION", true, 0},  {"POSITION", false, 14},
        {"TEXCOORD", true, 5},     {"texcoord", true, 14},    {"SV_Depth", false, 12}, {"SAMPLE", false, 13},
        {"", true, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vxgl::findSemantic(c.name, c.plain), c.row) << c.name << " " << c.plain;
    EXPECT_EQ(vxgl::findSemantic(nullptr, true), vxgl::kNoSemantic);
    EXPECT_STREQ(vxgl::getSemanticName(10), "COLOR");
    EXPECT_STREQ(vxgl::getSemanticName(14), "");
}

// The closing zero takes one byte of the given size, so 64 bytes hold at most 63 characters and 5
// bytes hold four.
TEST(DX11Support, ResultTextsAreCutToTheBuffer) {
    char buffer[64];
    EXPECT_STREQ(vxgl::getResultText(0x887A0005u, buffer, sizeof buffer), "Hardware device removed.");
    EXPECT_STREQ(vxgl::getResultText(0x887A000Cu, buffer, sizeof buffer),
                 std::string("The requested functionality is not supported by the device or the driver.")
                     .substr(0, 63)
                     .c_str());
    // An empty text and the Unknown Error fallback are separate answers.
    EXPECT_STREQ(vxgl::getResultText(0x087A0004u, buffer, sizeof buffer), "");
    EXPECT_STREQ(vxgl::getResultText(0x12345678u, buffer, sizeof buffer), "Unknown Error");
    // One byte has room for the zero alone; the preset x shows that it gets written.
    char tiny[1] = {'x'};
    EXPECT_STREQ(vxgl::getResultText(0x887A0005u, tiny, 1), "");
    char five[5];
    EXPECT_STREQ(vxgl::getResultText(0x887A000Au, five, 5), "Was ");
    EXPECT_STREQ(vxgl::getResultTextLocal(0x887C0002u), "File not found");
}

// Bit 0x10 is linear minification, 0x04 linear magnification, 0x01 linear mip steps and 0x80
// comparison, so {1, 1, 0, true} is 0x80 + 0x10 + 0x04 = 0x94. A 2 in either of the first two
// gives 0x55. Mip 0 holds the level limit at 0, while a value of 3 drops the linear bits and
// leaves the limit open.
TEST(DX11Support, FilterRuleAndLodLimit) {
    struct Case {
        uint32_t magnification, minification, mip;
        bool comparison;
        uint32_t filter;
        float maxLod;
    } cases[] = {
        {2, 0, 0, false, 0x55, 0.0f},     {0, 0, 0, false, 0x00, 0.0f},     {1, 1, 2, false, 0x15, FLT_MAX},
        {0, 1, 1, false, 0x10, FLT_MAX},  {1, 0, 2, false, 0x05, FLT_MAX},  {0, 0, 2, false, 0x01, FLT_MAX},
        {1, 1, 0, true, 0x94, 0.0f},      {3, 1, 0, false, 0x00, FLT_MAX},  {1, 1, 3, true, 0x80, FLT_MAX},
        {0, 2, 1, true, 0xD5, FLT_MAX},
    };
    for (const Case& c : cases) {
        // No row expects -1, so a limit left unwritten is noticed.
        float maxLod = -1;
        EXPECT_EQ(vxgl::translateSamplerFilter(c.magnification, c.minification, c.mip, &maxLod, c.comparison), c.filter)
            << c.magnification << c.minification << c.mip;
        EXPECT_EQ(maxLod, c.maxLod) << c.magnification << c.minification << c.mip;
    }
}

// Byte i weighs 31 to the power i + 1, and byte 0 adds once more with weight 1: a 1 there gives 1
// + 31 = 32.
TEST(DX11Support, DeclarationHashCountsTheFirstByteTwice) {
    const uint8_t zeros[8] = {};
    EXPECT_EQ(vxgl::hashVertexElements(zeros, 1), 0);
    const uint8_t one[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(vxgl::hashVertexElements(one, 1), 1 + 31);
    // Bytes are signed: 0xFF counts as -1.
    const uint8_t last[8] = {0, 0, 0, 0, 0, 0, 0, 0xFF};
    // 31 to the eighth exceeds 32 bits, so the product is taken unsigned, where wrapping is
    // defined.
    int32_t power = 1;
    for (int i = 0; i < 8; ++i)
        power = int32_t(uint32_t(power) * 31u);
    EXPECT_EQ(vxgl::hashVertexElements(last, 1), -power);
}

TEST(DX11Support, EventTextsBecomeBoundedUtf16WithoutSplitPairs) {
    EXPECT_EQ(vxgl::convertEventText("abc"), u"abc");
    EXPECT_EQ(vxgl::convertEventText("\xC3\xA9\xE2\x82\xAC"), u"\u00E9\u20AC");
    // Malformed bytes, overlong forms and encoded surrogates become replacement characters.
    EXPECT_EQ(vxgl::convertEventText("a\xFF" "b\xC0\xAF" "c\xED\xA0\x80"), u"a\uFFFDb\uFFFDc\uFFFD");
    EXPECT_EQ(vxgl::convertEventText("\xE2\x82"), u"\uFFFD");
    // 1,022 ASCII units then a character outside the basic plane: the pair would end past 1,023.
    std::string text(1022, 'x');
    text += "\xF0\x9F\x8E\xAE";
    const std::u16string converted = vxgl::convertEventText(text.c_str());
    // One unit is free and the pair needs two, so it is left out whole.
    EXPECT_EQ(converted.size(), 1022u);
    const std::u16string fits = vxgl::convertEventText(std::string(1021, 'y').append("\xF0\x9F\x8E\xAE").c_str());
    EXPECT_EQ(fits.size(), 1023u);
    EXPECT_EQ(fits[1021], char16_t(0xD83C));
    EXPECT_EQ(vxgl::convertEventText(std::string(5000, 'z').c_str()).size(), vxgl::kEventTextUnits - 1);
    EXPECT_TRUE(vxgl::convertEventText(nullptr).empty());
}

} // namespace
