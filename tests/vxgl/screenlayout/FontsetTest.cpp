// Font set files: the header and size checks, font tables kept inside the image, the advance
// measures and the page-932 character decoding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FontsetTestSupport.h"
#include "LayoutTestSupport.h"
#include "screenlayout/Fontset.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/Refusal.h"

namespace {

// Overwrites four bytes in place; the copy avoids any need for alignment. The position must lie
// inside the vector.
void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// Counts bulk reads, so a header-only file can be seen to need no second one.
class CountingStream final : public vxgl::CByteArrayInputStream {
public:
    // Only the call is counted. The data still comes from the base class, so loading behaves as it
    // would with a plain stream.
    uint64_t read(void* buffer, uint64_t offset, uint64_t count) override {
        ++reads;
        return CByteArrayInputStream::read(buffer, offset, count);
    }
    int reads = 0;
};

fontsetfile::Glyph advanceGlyph(int8_t advance, int8_t vertical = 0) {
    fontsetfile::Glyph glyph = scltext::metricGlyph(8, 16, 0, advance);
    glyph.vadvance = vertical;
    return glyph;
}

// Glyph 0 the fallback, 'a' 10, 'b' 11, 'c' 12 (vertical 20); U+3042 maps to 'a'.
std::vector<uint8_t> threeGlyphSet() {
    // A unit maps to a glyph by its position in the list, so 'a' takes glyph 1. U+3042 shares that
    // glyph and therefore also measures 10, which the page-932 test relies on.
    fontsetfile::File file;
    file.fonts.push_back({{advanceGlyph(4), advanceGlyph(10), advanceGlyph(11), advanceGlyph(12, 20)},
                          {{u'a', 1}, {u'b', 2}, {u'c', 3}, {u'\u3042', 1}},
                          0});
    file.palettes.resize(2);
    return fontsetfile::writeFontset(file);
}

// The stream ends with this call, so a font set that is returned has to hold its own copy of the
// image.
vxgl::CFontset* loadBytes(const std::vector<uint8_t>& bytes, vxgl::IMemoryAllocator* allocator) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return vxgl::CFontset::load(&stream, allocator);
}

TEST(FontsetTest, LoadsAValidFileAndAddressesItInPlace) {
    scltest::TestHeap heap(1 << 20);
    const std::vector<uint8_t> bytes = threeGlyphSet();
    vxgl::CFontset* fontset = loadBytes(bytes, heap.get());
    ASSERT_NE(fontset, nullptr);
    EXPECT_EQ(fontset->getRefCount(), 1u);
    EXPECT_EQ(fontset->getFileSize(), bytes.size());
    EXPECT_EQ(fontset->getFontCount(), 1u);
    EXPECT_EQ(std::memcmp(fontset->getImage(), bytes.data(), bytes.size()), 0);
    // None of these glyphs has pixels, so the bitmap area is empty and starts right at the end of
    // the file. An offset equal to the file size is thus valid.
    EXPECT_EQ(fontset->getBitmapArea(), fontset->getImage() + bytes.size());
    // The 32-byte header, 4 bytes for the one font offset and 64 bytes for palette 0 put palette 1
    // at 100.
    EXPECT_EQ(vxgl::CFontset::getPaletteOffset(1, 1), 32u + 4u * 17u);
    EXPECT_NE(fontset->getPalette(1), nullptr);
    EXPECT_EQ(fontset->getPalette(1u << 20), nullptr) << "a palette past the end of the file";
    EXPECT_EQ(fontset->getFontTable(1), nullptr);
    EXPECT_GT(heap.get()->getUsedSizeOfCategory(14), bytes.size()) << "object and image are one tag-14 block";
    fontset->release();
    EXPECT_EQ(heap.usedBlocks(), 0);
}

TEST(FontsetTest, RejectsBadHeadersSizesAndTablesAndReturnsTheMemory) {
    const std::vector<uint8_t> good = threeGlyphSet();
    // Each refusal names the check that failed.
    constexpr const char* kTables = "a font, glyph or palette table outside the file";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    // Every case starts from a fresh copy of the valid file and changes one thing, so the reason
    // given can only belong to that change.
    auto edit = [&](const char* name, const char* reason, auto change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        cases.push_back({name, bytes, reason});
    };
    edit("version 0001", "unknown version", [](std::vector<uint8_t>& b) { b[7] = '1'; });
    edit("magic reordered", "bad magic", [](std::vector<uint8_t>& b) { std::memcpy(b.data(), "G1N_", 4); });
    edit("declared size below the header", "stored size smaller than the header",
         [](std::vector<uint8_t>& b) { putU32(b, 8, 16); });
    edit("body shorter than declared", "file shorter than its stored size",
         [](std::vector<uint8_t>& b) { putU32(b, 8, uint32_t(b.size() + 1)); });
    // The first font offset follows the header at byte 32. A table that begins 100 bytes before
    // the end has no room for its character map.
    edit("font table past the end", kTables,
         [](std::vector<uint8_t>& b) { putU32(b, 32, uint32_t(b.size() - 100)); });
    // The table starts at 164, after the header, one font offset and two palettes of 64 bytes. The
    // map holds two bytes per unit, and index 4 is the first one past the four glyphs 0 to 3.
    edit("glyph index past the records", kTables, [](std::vector<uint8_t>& b) {
        const uint32_t table = 32 + 4 + 2 * 64;
        b[table + 2 * u'z'] = 4;
    });
    // Four bytes for each of 0x40000000 offsets make 2^32, which would wrap to 0 in 32-bit
    // arithmetic and look as if it fitted.
    edit("font count past the file", kTables, [](std::vector<uint8_t>& b) { putU32(b, 28, 0x40000000u); });
    // One byte past the end is refused, while an area starting exactly at the end is accepted.
    edit("bitmap area past the end", kTables,
         [](std::vector<uint8_t>& b) { putU32(b, 20, uint32_t(b.size() + 1)); });
    cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 31),
                     "file shorter than its header"});
    for (const Case& c : cases) {
        scltest::TestHeap heap(1 << 20);
        // Drops a reason left by an earlier load, so the one compared below comes from this case.
        vxgl::takeRefusal();
        EXPECT_EQ(loadBytes(c.bytes, heap.get()), nullptr) << c.name;
        EXPECT_EQ(vxgl::takeRefusal(), c.reason) << c.name;
        EXPECT_EQ(heap.usedBlocks(), 0) << c.name;
    }
}

TEST(FontsetTest, AHeaderOnlyFileNeedsNoSecondRead) {
    std::vector<uint8_t> bytes = fontsetfile::writeFontset({});
    ASSERT_EQ(bytes.size(), 32u);
    // A byte beyond the declared 32 is no error. It must be neither read nor counted in the file
    // size.
    bytes.push_back(0xEE);
    CountingStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CFontset* fontset = vxgl::CFontset::load(&stream, nullptr);
    ASSERT_NE(fontset, nullptr);
    EXPECT_EQ(stream.reads, 1);
    EXPECT_EQ(fontset->getFileSize(), 32u);
    fontset->release();
}

TEST(FontsetTest, MeasuresTruncateEachGlyphBeforeSumming) {
    const std::vector<uint8_t> bytes = threeGlyphSet();
    vxgl::CFontset* fontset = vxgl::CFontset::create(bytes.data(), bytes.size());
    ASSERT_NE(fontset, nullptr);
    const uint8_t* table = fontset->getFontTable(0);
    EXPECT_EQ(vxgl::measureFontsetText(table, false, 0.5f, u"", 10), 0);
    // At half scale 'b' measures 5.5 and counts as 5, so the sum is 16. Rounding each glyph to the
    // nearest would give 17.
    EXPECT_EQ(vxgl::measureFontsetText(table, false, 0.5f, u"abc", 10), 16) << "5 + 5 + 6";
    EXPECT_EQ(vxgl::measureFontsetText(table, false, 1.0f, u"abc", 2), 21) << "maxCount stops it";
    EXPECT_EQ(vxgl::measureFontsetText(table, true, 1.0f, u"c", 10), 20) << "vertical advance";
    EXPECT_EQ(vxgl::measureFontsetText(table, false, 1.0f, u"?", 10), 4) << "unmapped units take glyph 0";
    // "a", U+3042 as page 932 bytes, "b": two characters are three bytes.
    EXPECT_EQ(vxgl::measureFontsetTextMB(table, false, 1.0f, "a\x82\xA0" "b", 2), 20);
    EXPECT_EQ(vxgl::measureFontsetTextMB(table, false, 1.0f, "a\x82\xA0" "b", 3), 31);
    EXPECT_EQ(vxgl::measureFontsetTextMB(table, false, 1.0f, "a\x82", 5), 10) << "a cut-off lead byte ends it";
    fontset->release();
}

TEST(FontsetTest, DecodesOnePage932Character) {
    // The cases cover plain ASCII, a single byte above it, a half-width katakana byte and pairs
    // from both lead byte ranges.
    struct Case {
        std::string bytes;
        int32_t consumed;
        char16_t unit; // 0: any (the byte has no fixed meaning)
    } const cases[] = {
        {"\x41", 1, u'A'},       {"\x80", 1, 0},          {"\xB1", 1, u'\uFF71'},
        {"\x82\xA0", 2, u'\u3042'}, {"\xE0\x40", 2, u'\u6F3E'},
    };
    for (const Case& c : cases) {
        // The unit starts at a value that no case expects, so a call that writes nothing is
        // noticed.
        char16_t unit = 0xFFFF;
        EXPECT_EQ(vxgl::decodeAnsiChar(c.bytes.c_str(), &unit), c.consumed) << int(uint8_t(c.bytes[0]));
        if (c.unit != 0) {
            EXPECT_EQ(unit, c.unit) << int(uint8_t(c.bytes[0]));
        }
    }
    char16_t unit = 0xFFFF;
    // The second byte is no valid trail byte, yet it is consumed, so a caller stepping through a
    // text moves past both.
    EXPECT_EQ(vxgl::decodeAnsiChar("\x82\x01", &unit), 2) << "an invalid pair still takes two bytes";
    EXPECT_EQ(unit, 0) << "and answers 0";
}

} // namespace
