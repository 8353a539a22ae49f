// Layout text and math helpers: line and unit counting with breaks and tags, copies, glyph
// metrics over a small font set, rounding, colours, alignment tables and quad clipping.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LayoutTestSupport.h"
#include "screenlayout/LayoutUtils.h"

using namespace vxgl::scl;

namespace {

// A font set of fontCount fonts in which every unit maps to glyph 0 except 'W' (glyph 1) and
// U+3042 (glyph 2). Glyph records: width, height, -, height2, advance.
std::vector<uint8_t> makeTestFontset(uint32_t fontCount) {
    // Each font is a two-byte glyph index for every UTF-16 unit, then three 12-byte glyph records:
    // 131072 + 36 = 131108 bytes.
    const uint64_t fontBytes = 65536u * 2u + 3u * 12u;
    // The buffer starts zeroed, so a unit that is not written below keeps index 0 and resolves to
    // glyph 0.
    std::vector<uint8_t> set(32 + 4 * fontCount + fontCount * fontBytes, 0);
    std::memcpy(set.data() + 28, &fontCount, 4);
    for (uint32_t f = 0; f < fontCount; ++f) {
        // Offsets count from the start of the set, past the 32-byte header and the offset table.
        // With two fonts the first starts at byte 40 and the second at 40 + 131108 = 131148.
        const uint32_t offset = uint32_t(32 + 4 * fontCount + f * fontBytes);
        std::memcpy(set.data() + 32 + 4 * f, &offset, 4);
        uint8_t* font = set.data() + offset;
        const uint16_t w = 1, a = 2;
        std::memcpy(font + u'W' * 2, &w, 2);
        std::memcpy(font + 0x3042 * 2, &a, 2);
        uint8_t* records = font + 65536u * 2u;
        // The advance is one signed byte: -3 is stored as 253 and has to be read back as negative,
        // which the width tests below rely on.
        const uint8_t glyphs[3][5] = {{8, 20, 0, 4, 10}, {16, 20, 0, 30, uint8_t(-3)}, {24, 30, 0, 2, 24}};
        for (int g = 0; g < 3; ++g)
            std::memcpy(records + g * 12, glyphs[g], 5);
    }
    return set;
}

} // namespace

TEST(LayoutTextUtils, CountingLinesAndUnits) {
    struct Case {
        const char16_t* text;
        int32_t line;
        bool keepTags;
        int32_t units;
    };
    // With tags dropped, "^01" and the stretch between the tildes count nothing, so "^01~abc~X"
    // leaves only X. The unfinished "^0" at the end also counts nothing. A line past the last one
    // and a null text both give 0.
    const Case cases[] = {
        {u"^01AB", -1, false, 2}, {u"^01AB", -1, true, 5}, {u"^01~abc~X", -1, false, 1},
        {u"AB\r\nCD", 1, false, 2}, {u"AB\nCDE", 1, true, 3}, {u"AB", 3, true, 0},
        {u"A^0", -1, false, 1}, {nullptr, -1, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(countTextUnits(c.text, c.line, c.keepTags), c.units) << c.line << c.keepTags;
    // "\r\n" is a single break. A trailing break still opens a line, so "A\n\n" has three lines,
    // and an empty text has one.
    EXPECT_EQ(countTextLines(u"A\r\nB"), 2);
    EXPECT_EQ(countTextLines(u"A\n\n"), 3);
    EXPECT_EQ(countTextLines(u""), 1);
}

TEST(LayoutTextUtils, CopiesDropBreaksOrTagsAndRefuseSmallTargets) {
    char16_t out[16] = {};
    EXPECT_TRUE(copyTextWithoutBreaks(out, u"a\r\nb\nc", sizeof(out)));
    EXPECT_EQ(std::u16string(out), u"abc");
    EXPECT_TRUE(copyTextWithoutTags(out, u"^01x^02~p~y", sizeof(out)));
    EXPECT_EQ(std::u16string(out), u"xy");
    out[0] = u'z';
    // The size is in bytes: 8 bytes hold four units, but "abcd" with its terminator needs five.
    // The call refuses before it writes, so the 'z' stays.
    EXPECT_FALSE(copyTextWithoutBreaks(out, u"abcd", 8)) << "no room for the terminating 0";
    EXPECT_EQ(out[0], u'z');
    // A null source counts as empty text, for which two bytes are enough to hold the terminator.
    EXPECT_TRUE(copyTextWithoutBreaks(out, nullptr, 2));
}

TEST(LayoutTextUtils, StringAssignmentKeepsFixedStorageWhenTooLong) {
    scltest::TestHeap heap(1u << 16);
    scltest::ScopedLayoutResources scope(nullptr);
    char storage[4] = {};
    prvt::S_SCL_ARRAY_EX<char> fixed;
    // The array works on the caller's four bytes and has no allocator, so it cannot grow: "abc"
    // with its terminator fills it, and "abcd" would need a fifth byte.
    fixed.attachBuffer(storage, sizeof(storage));
    assignCharString(&fixed, "abc", 0, true);
    EXPECT_STREQ(fixed.data(), "abc");
    assignCharString(&fixed, "abcd", 0, true);
    EXPECT_STREQ(fixed.data(), "abc") << "no room for the terminating 0";
    fixed.release();

    prvt::CMemoryAllocatorRes* resource = prvt::sclCreateAllocatorRes(heap.get(), heap.get());
    prvt::S_SCL_ARRAY_EX<uint16_t> units;
    units.setAllocator(resource);
    // The test gives up its own reference here, and the array goes on allocating through the
    // resource in the next call.
    resource->release();
    // The length limits the copy to "hel", and the terminator makes the count 4.
    assignUnitString(&units, u"hello", 3);
    ASSERT_EQ(units.getCount(), 4u);
    EXPECT_EQ(units[2], u'l');
    EXPECT_EQ(units[3], 0);
}

TEST(LayoutTextUtils, GlyphMetricsOverAFontSet) {
    const std::vector<uint8_t> set = makeTestFontset(2);
    const S_FONTSET_HOLDER holder{set.data(), set.size()};
    EXPECT_EQ(measureLineWidth(u"aW\nxyz", holder, 0, 1.5f, 2, 0), 2 + 15 - 4);
    EXPECT_EQ(measureLineWidth(u"aW\nxyz", holder, 0, 1.0f, 2, 5), 0);
    EXPECT_EQ(measureLineWidth(u"a", holder, 0, 1.0f, 7, -1), 10) << "one unit adds no spacing";
    // Glyph 2 is 30 high, so the result is 30 * 0.5 plus the last argument of 1.
    EXPECT_EQ(getLineHeight(holder, 1, 0.5f, 1.0f), 16) << "always the glyph of U+3042";
    // The height difference wraps in a byte: 20 - 30 becomes 246, which makes the sum 266, not 10.
    EXPECT_EQ(getGlyphDrawHeight(holder, 0, u'W', 1.0f, 0.0f), 20 + uint8_t(20 - 30));
    const int32_t fonts[] = {0, 1, 5};
    EXPECT_EQ(measureMixedFontWidth(u"aW", fonts, holder, 1.0f, 1), 10 - 3 + 1);
    // A single unit with an unusable font makes the whole result -1 instead of a partial width.
    EXPECT_EQ(measureMixedFontWidth(u"aWa", fonts, holder, 1.0f, 1), -1) << "font 5 is beyond the set";
    EXPECT_EQ(measureMixedFontWidth(u"", fonts, holder, 1.0f, 1), 0);
    EXPECT_EQ(findGlyphRecord(holder, 2, u'a'), nullptr);
    // Forty bytes cover the header and both offsets but end exactly where the first font begins,
    // so the lookup must check the size before it reads a glyph index.
    const S_FONTSET_HOLDER truncated{set.data(), 40};
    EXPECT_EQ(findGlyphRecord(truncated, 0, u'a'), nullptr);
}

TEST(LayoutTextUtils, RoundingColoursAndAlignment) {
    EXPECT_EQ(roundHalfAway(-2.5f), -3);
    EXPECT_EQ(roundHalfAway(2.5f), 3);
    EXPECT_EQ(roundHalfAway(-0.4f), 0);
    uint32_t colour = 0x11223344u;
    setColorChannel(&colour, 0, 0x1FF);
    // Channel 0 is the lowest byte, and the oversized value does not spill into the 0x33 above it.
    // Channel 4 does not exist and changes nothing.
    EXPECT_EQ(colour, 0x112233FFu);
    setColorChannel(&colour, 4, 0);
    EXPECT_EQ(colour, 0x112233FFu);
    // Black and white are fixed points of a gamma curve, so what this shows is that the top byte,
    // 0x80 here, passes through uncorrected.
    EXPECT_EQ(gammaCorrectColor(0x80000000u), 0x80000000u);
    EXPECT_EQ(gammaCorrectColor(0x00FFFFFFu), 0x00FFFFFFu);
    // The high half is horizontal (0 left, 1 centre, 2 right) and the low half vertical (0 top, 1
    // middle, 2 bottom). The order is centre, the four sides, then the corners, and both
    // directions must agree on it.
    const uint8_t alignments[] = {0x11, 0x01, 0x21, 0x10, 0x12, 0x00, 0x02, 0x20, 0x22};
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(alignmentToPositionIndex(alignments[i]), i);
        EXPECT_EQ(positionIndexToAlignment(i), alignments[i]);
    }
    // Values outside the table fall back to the centre in both directions.
    EXPECT_EQ(alignmentToPositionIndex(0x13), 0);
    EXPECT_EQ(positionIndexToAlignment(9), 0x11);
}

TEST(LayoutTextUtils, QuadClippingMovesEdgesAndTheirCoordinates) {
    // Corners run top left, top right, bottom left, bottom right, the same order as the
    // coordinates.
    S_INT_POINT quad[4] = {{0, 0}, {100, 0}, {0, 50}, {100, 50}};
    S_UV uvs[4];
    setDefaultCornerUVs(&uvs[0], &uvs[1], &uvs[2], &uvs[3]);
    EXPECT_EQ(isUnitSquareUV(uvs[0], uvs[1], uvs[2], uvs[3]), 2);
    EXPECT_FALSE(clipQuadToRect(quad, uvs, S_INT_RECT{100, 0, 200, 50})) << "touching edges do not overlap";
    EXPECT_EQ(quad[1].x, 100);
    // The left edge moves 25 of 100, so u becomes 0.25. The top moves 10 of 50 for v = 0.2, and
    // the bottom ends at 40 of 50 for v = 0.8. The right edge lies inside the rectangle and keeps
    // u = 1.
    ASSERT_TRUE(clipQuadToRect(quad, uvs, S_INT_RECT{25, 10, 200, 40}));
    EXPECT_EQ(quad[0].x, 25);
    EXPECT_EQ(quad[2].y, 40);
    EXPECT_FLOAT_EQ(uvs[0].u, 0.25f);
    EXPECT_FLOAT_EQ(uvs[0].v, 0.2f);
    EXPECT_FLOAT_EQ(uvs[3].v, 0.8f);
    EXPECT_FLOAT_EQ(uvs[3].u, 1.0f);
    EXPECT_EQ(isUnitSquareUV(uvs[0], uvs[1], uvs[2], uvs[3]), 3);
    S_INT_RECT scaled;
    // Alignment 0x12 fixes the middle horizontally and the bottom vertically: the width doubles to
    // 200 around x = 50, and the height halves to 20 while the bottom stays at 40.
    scaleRectAboutAlignment(&scaled, S_INT_RECT{0, 0, 100, 40}, 0x12, 2.0f, 0.5f);
    EXPECT_EQ(scaled.left, -50);
    EXPECT_EQ(scaled.right, 150);
    EXPECT_EQ(scaled.top, 20);
    EXPECT_EQ(scaled.bottom, 40);
}
