// The font set writer: files the loader takes, both bitmap encodings byte for byte, refused
// inputs, and fonts rasterised from a system font.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FontsetFileWriter.h"
#include "FontsetTestSupport.h"
#include "screenlayout/Fontset.h"

namespace {

// Reads through a copy, because the address inside the image need not be aligned for a 32-bit
// load.
uint32_t u32At(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// The advance is the width plus one, so the three pixel wide glyph below advances by 4. The pixels
// hold one value per byte and are packed only when the file is written.
fontsetfile::Glyph pixelGlyph(uint8_t width, uint8_t height, uint8_t encoding, std::vector<uint8_t> pixels) {
    fontsetfile::Glyph glyph = scltext::metricGlyph(width, height, int8_t(height), int8_t(width + 1));
    glyph.encoding = encoding;
    glyph.pixels = std::move(pixels);
    return glyph;
}

TEST(FontsetWriterTest, WritesBothEncodingsWhereTheRecordsPoint) {
    // 3 x 2 packed: rows of two bytes, the odd pixel in the high nibble of the second.
    const fontsetfile::Glyph packed = pixelGlyph(3, 2, fontsetfile::kPacked, {1, 2, 3, 4, 5, 6});
    // 9 x 2 run-length: a run of 17 sevens (16 + 1, the first across the row end), then one 15.
    std::vector<uint8_t> runs(18, 7);
    runs[17] = 15;
    const fontsetfile::Glyph runLength = pixelGlyph(9, 2, fontsetfile::kRunLength, runs);
    fontsetfile::File file;
    // Glyph 0 has no pixels and stands in for unmapped units; the two encodings under test are
    // glyphs 1 and 2.
    file.fonts.push_back({{scltext::metricGlyph(4, 4, 4, 5), packed, runLength}, {{u'p', 1}, {u'r', 2}}, 0});
    file.palettes = {fontsetfile::whiteRamp(), fontsetfile::blackRamp()};
    std::string error;
    const std::vector<uint8_t> bytes = fontsetfile::writeFontset(file, &error);
    ASSERT_FALSE(bytes.empty()) << error;

    vxgl::CFontset* fontset = vxgl::CFontset::create(bytes.data(), bytes.size());
    ASSERT_NE(fontset, nullptr);
    EXPECT_EQ(fontset->getFontCount(), 1u);
    EXPECT_EQ(fontset->getPalette(0)[15], 0xFFFFFFFFu);
    EXPECT_EQ(fontset->getPalette(1)[0], 0x00000000u);
    // Each step of the black ramp adds 0x11 to the alpha, so level 0 is clear and only the alpha
    // changes.
    EXPECT_EQ(fontset->getPalette(1)[1], 0x11000000u);
    const uint8_t* table = fontset->getFontTable(0);
    const uint8_t* blank = vxgl::fontsetGlyph(table, u'?');
    const uint8_t* p = vxgl::fontsetGlyph(table, u'p');
    const uint8_t* r = vxgl::fontsetGlyph(table, u'r');
    // The word at byte 8 of a record carries two things: the encoding in its top four bits and the
    // offset into the bitmap area in the other 28.
    EXPECT_EQ(u32At(blank + 8) >> 28, uint32_t(fontsetfile::kNoPixels)) << "a glyph without pixels";
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(int8_t(p[4]), 4);
    EXPECT_EQ(u32At(p + 8) >> 28, uint32_t(fontsetfile::kPacked));
    EXPECT_EQ(u32At(r + 8) >> 28, uint32_t(fontsetfile::kRunLength));
    const uint8_t* packedBytes = fontset->getBitmapArea() + (u32At(p + 8) & 0x0FFFFFFFu);
    const uint8_t* runBytes = fontset->getBitmapArea() + (u32At(r + 8) & 0x0FFFFFFFu);
    // The first row 1, 2, 3 becomes 0x12 0x30 and the second 4, 5, 6 becomes 0x45 0x60. Each row
    // starts on a new byte.
    EXPECT_EQ(std::vector<uint8_t>(packedBytes, packedBytes + 4), (std::vector<uint8_t>{0x12, 0x30, 0x45, 0x60}));
    // The low nibble is the pixel value and the high nibble the run length minus one. 0xF7 gives
    // sixteen sevens, 0x07 one more and 0x0F a single 15, 18 pixels in all.
    EXPECT_EQ(std::vector<uint8_t>(runBytes, runBytes + 3), (std::vector<uint8_t>{0xF7, 0x07, 0x0F}));
    EXPECT_EQ(runBytes + 3, fontset->getImage() + fontset->getFileSize()) << "the bitmaps end the file";

    std::vector<uint8_t> decoded;
    ASSERT_TRUE(fontsetfile::decodeBitmap(packedBytes, 4, fontsetfile::kPacked, 3, 2, &decoded));
    EXPECT_EQ(decoded, packed.pixels);
    ASSERT_TRUE(fontsetfile::decodeBitmap(runBytes, 3, fontsetfile::kRunLength, 9, 2, &decoded));
    EXPECT_EQ(decoded, runs);
    // Without the third byte the runs cover 17 of the 18 pixels, which is a failure and not a
    // partly filled result.
    EXPECT_FALSE(fontsetfile::decodeBitmap(runBytes, 2, fontsetfile::kRunLength, 9, 2, &decoded)) << "cut short";
    EXPECT_FALSE(fontsetfile::decodeBitmap(packedBytes, 3, fontsetfile::kPacked, 3, 2, &decoded)) << "cut short";
    fontset->release();

    // Run-length takes 3 bytes here against 10 packed, five for each row of nine. The other glyph
    // has no repeats, so six runs would cost 6 bytes against 4 packed.
    EXPECT_EQ(fontsetfile::smallerEncoding(runLength), fontsetfile::kRunLength);
    EXPECT_EQ(fontsetfile::smallerEncoding(packed), fontsetfile::kPacked);
}

TEST(FontsetWriterTest, RefusesGlyphsAndMapsThatDoNotHoldTogether) {
    struct Case {
        const char* name;
        fontsetfile::Font font;
        const char* reason;
    };
    const fontsetfile::Glyph plain = scltext::metricGlyph(2, 2, 2, 3);
    // Each case breaks one rule: the pixel count, the 4-bit pixel range, a mapped index, the index
    // for unmapped units, or the need for at least one glyph.
    const std::vector<Case> cases = {
        {"pixels short of the box", {{pixelGlyph(2, 2, fontsetfile::kPacked, {1, 2, 3})}, {}, 0}, "3 pixels for a 2x2"},
        {"pixel above 15", {{pixelGlyph(1, 1, fontsetfile::kRunLength, {16})}, {}, 0}, "pixel value 16"},
        {"map past the glyphs", {{plain}, {{u'a', 1}}, 0}, "maps to glyph 1 of 1"},
        {"unmapped glyph past the glyphs", {{plain}, {}, 2}, "unmapped units"},
        {"no glyphs", {{}, {}, 0}, "0 glyphs"},
    };
    for (const Case& c : cases) {
        fontsetfile::File file;
        // A valid font goes first, so the message has to name font 1, which shows that the index
        // of the faulty font is reported and not just the first one.
        file.fonts = {fontsetfile::Font{{plain}, {}, 0}, c.font};
        std::string error;
        EXPECT_TRUE(fontsetfile::writeFontset(file, &error).empty()) << c.name;
        EXPECT_NE(error.find("font 1"), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(FontsetWriterTest, RasterisesASystemFontWithABoxForMissingCharacters) {
    // The test needs this font on the machine; without it the rasterising step fails.
    const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    fontsetfile::File file;
    file.fonts.resize(1);
    std::string error;
    // U+3042 is requested although the face lacks it, while 'Z' further down is never requested.
    // Both have to end at glyph 0.
    ASSERT_TRUE(fontsetfile::rasteriseFont(path, 20, {u'A', u'i', u' ', u'\u3042'}, &file.fonts[0], &error)) << error;
    const std::vector<uint8_t> bytes = fontsetfile::writeFontset(file, &error);
    vxgl::CFontset* fontset = vxgl::CFontset::create(bytes.data(), bytes.size());
    ASSERT_NE(fontset, nullptr) << error;
    const uint8_t* table = fontset->getFontTable(0);
    const uint8_t* a = vxgl::fontsetGlyph(table, u'A');
    const uint8_t* i = vxgl::fontsetGlyph(table, u'i');
    const uint8_t* space = vxgl::fontsetGlyph(table, u' ');
    const uint8_t* box = vxgl::fontsetGlyph(table, u'\u3042');
    // The glyph records start directly after the character map, so the first record there is glyph
    // 0.
    EXPECT_EQ(box, table + vxgl::kFontsetCharMapBytes) << "a character the face lacks takes the box, glyph 0";
    EXPECT_EQ(vxgl::fontsetGlyph(table, u'Z'), box) << "so does one not asked for";
    EXPECT_EQ(box[1], 20) << "the box is an em high";
    EXPECT_GT(a[0], i[0]);
    EXPECT_GT(int8_t(a[3]), 10) << "capitals rise well above the baseline";
    EXPECT_LT(u32At(a + 8) >> 28, 2u) << "a drawn glyph has pixels";
    EXPECT_EQ(space[0], 0);
    // The advance is read as a signed byte, as the loader's measures treat it, and a width of 0
    // means there is nothing to draw.
    EXPECT_GT(int8_t(space[4]), 0) << "a space only advances";
    EXPECT_EQ(u32At(space + 8) >> 28, uint32_t(fontsetfile::kNoPixels));
    EXPECT_EQ(vxgl::measureFontsetText(table, false, 1.0f, u"AA", 10), 2 * int8_t(a[4]));
    std::vector<uint8_t> pixels;
    const uint8_t* bitmap = fontset->getBitmapArea() + (u32At(a + 8) & 0x0FFFFFFFu);
    // The record gives no length for the bitmap, so the rest of the file is passed as the limit.
    // Decoding ends once the glyph's box is full.
    ASSERT_TRUE(fontsetfile::decodeBitmap(bitmap, size_t(fontset->getImage() + fontset->getFileSize() - bitmap),
                                          uint8_t(u32At(a + 8) >> 28), a[0], a[1], &pixels));
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), 15), 0) << "solid strokes are fully covered";
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), 0), 0);
    fontset->release();

    EXPECT_FALSE(fontsetfile::rasteriseFont("/nonexistent.ttf", 20, {u'A'}, &file.fonts[0], &error));
    // The message must name the path, so that a user can tell which font could not be opened.
    EXPECT_NE(error.find("/nonexistent.ttf"), std::string::npos) << error;
    // Metrics such as the advance are read as signed bytes, which end at 127 and cannot hold a
    // size of 200.
    EXPECT_FALSE(fontsetfile::rasteriseFont(path, 200, {u'A'}, &file.fonts[0], &error)) << "records hold bytes";
}

} // namespace
