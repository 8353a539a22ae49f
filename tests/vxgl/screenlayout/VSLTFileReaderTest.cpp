// The sprite-sheet reader over sheets written by the sheet writer: formats by version, entry tables
// of every version, block order, embedded sheets, lookups and the reader's states, and sheets that
// break the format's rules (the entry yields no texture, nothing outside the data is read).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "LayoutDeviceTestSupport.h"
#include "SpriteSheetWriter.h"
#include "screenlayout/VSLTFileReader.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureFormats.h"
#include "vxgl/system/Refusal.h"

using Reader = vxgl::scl::CVSLTFileReader<vxgl::CByteArrayInputStream>;
using Bytes = std::vector<uint8_t>;

namespace {

// An empty result means the writer gave up, and its message goes into the test output. The check
// does not stop the test, so the empty bytes still reach the caller.
Bytes write(const spritesheet::Sheet& sheet) {
    std::string error;
    Bytes bytes = spritesheet::writeSheet(sheet, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

// The pixel bytes follow rowBytes and rows alone, while width and height go into the entry as
// given. The two may therefore disagree, which the tests for broken entries use. A rowBytes of 0
// gives no pixels at all.
spritesheet::Entry rawEntry(const std::string& name, uint32_t code, int16_t width, int16_t height, uint32_t rowBytes,
                            uint32_t rows) {
    spritesheet::Entry entry;
    entry.name = name;
    entry.code = code;
    entry.width = width;
    entry.height = height;
    entry.rowBytes = rowBytes;
    for (uint32_t i = 0; i < rowBytes * rows; ++i)
        entry.pixels.push_back(uint8_t(i * 7 + 1));
    return entry;
}

class VSLTFileReaderTest : public scldraw::LayoutDeviceFixture {
protected:
    // Opens the reader on bytes from base; the stream lives as long as the test.
    bool open(Reader& reader, const Bytes& bytes, uint32_t base = 0) {
        // Callers keep the bytes in a named local for as long as they use the reader. There is one
        // stream for the whole fixture, so opening a second reader through this helper repoints
        // the stream under the first.
        m_stream.setBuffer(bytes.data(), 0, bytes.size());
        // The base is passed in two ways: the stream is placed there, and the reader is told the
        // number so that it can find blocks relative to it later.
        m_stream.setPosition(base);
        return reader.open(&m_stream, base, m_device, &m_allocator, false);
    }
    // Reads the first subresource back from the device. The result may contain padding after each
    // row, so callers work out the row pitch from its size and do not assume packed pixels.
    Bytes textureBytes(vxgl::scl::CTextureObject* object) {
        platform::gpu::GpuTest gpu(m_device->getGpuDevice());
        return gpu.subresourceBytes(object->getTexture()->getData().resource, 0);
    }

    vxgl::CByteArrayInputStream m_stream;
};

TEST_F(VSLTFileReaderTest, FormatCodesAreAcceptedFromTheirVersion) {
    struct Case {
        const char* version;
        uint32_t code;
        int32_t format; // -1: no texture
    };
    // Codes 7 and 8 (formats 87 and 88) are refused by "1100" before the device is asked; the
    // device has no formats 87 and 88 yet, so later versions cannot show them loading here.
    const Case cases[] = {
        {"1100", 0, 1}, {"1100", 1, 6}, {"1100", 4, 16}, {"1100", 6, 18}, {"1100", 7, -1},
        {"1100", 8, -1}, {"2100", 3, 8}, {"3100", 5, 17}, {"3100", 9, -1}, {"2100", 200, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " code " + std::to_string(c.code));
        spritesheet::Sheet sheet;
        sheet.version = c.version;
        // Whole rows (or the one block row, or the piece) of a 4 x 4 texture of the format.
        const uint32_t bits = uint32_t(std::max(vxgl::getFormatCodeBitsPerPixel(c.format), 4));
        // Codes 1 to 3 hold 4 x 4 blocks and 4 to 6 a single piece. Sixteen pixels take bits x 2
        // bytes: 8 for a format of 4 bits a pixel. A plain row of four pixels takes bits / 2,
        // which is 16 bytes at 32 bits. The minimum of 4 bits keeps entries that expect no texture
        // from being empty.
        const bool blocks = c.code >= 1 && c.code <= 3, piece = c.code >= 4 && c.code <= 6;
        spritesheet::Entry entry =
            blocks ? rawEntry("tex", c.code, 4, 4, bits * 2, 1) : rawEntry("tex", c.code, 4, 4, bits / 2, 4);
        if (piece)
            entry.pixels.resize(bits * 2);
        sheet.entries.push_back(entry);
        const Bytes bytes = write(sheet);
        Reader reader(m_device, &m_allocator);
        // The sheet opens even when its only entry has a code its version does not know. The
        // refusal comes later, from createTexture, and concerns that entry alone.
        ASSERT_TRUE(open(reader, bytes));
        vxgl::scl::CTextureObject* texture = reader.createTexture(0u);
        if (c.format < 0) {
            EXPECT_EQ(texture, nullptr);
            continue;
        }
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(int32_t(texture->getTexture()->getFormatCode()), c.format);
        EXPECT_EQ(texture->getTexture()->getWidth(), 4);
        // The caller holds a reference to each texture it receives, so every successful
        // createTexture in these tests is paired with a release.
        texture->release();
    }
}

TEST_F(VSLTFileReaderTest, TablesOfEveryVersionNameTheirEntriesAndReachBlocksInAnyOrder) {
    for (const char* version : {"1100", "2100", "3100"}) {
        for (bool reverse : {false, true}) {
            SCOPED_TRACE(std::string(version) + (reverse ? " reversed" : " in order"));
            spritesheet::Sheet sheet;
            sheet.version = version;
            // Reverses the pixel blocks but not the table, so index i still means the i-th entry
            // although its block lies elsewhere. A reader that took blocks one after another would
            // load the wrong pixels.
            sheet.reverseBlocks = reverse;
            sheet.entries.push_back(spritesheet::solidEntry("btn_a", 2, 2, 0xFF0000FFu));
            // Begins with the whole of the previous name, so names that ran together or were cut
            // at the wrong length would show.
            sheet.entries.push_back(spritesheet::solidEntry("btn_a_long", 3, 1, 0xFF00FF00u));
            sheet.entries.push_back(spritesheet::solidEntry("icon", 1, 3, 0x80FF0000u));
            const Bytes bytes = write(sheet);
            Reader reader(m_device, &m_allocator);
            ASSERT_TRUE(open(reader, bytes));
            ASSERT_EQ(reader.getTextureCount(), 3);
            EXPECT_STREQ(reader.getTextureName(0), "btn_a");
            EXPECT_STREQ(reader.getTextureName(2), "icon");
            EXPECT_EQ(reader.getTextureName(3), nullptr);
            EXPECT_EQ(reader.getTextureName(-1), nullptr);
            for (uint32_t i = 0; i < 3; ++i) {
                vxgl::scl::CTextureObject* texture = reader.createTexture(i);
                ASSERT_NE(texture, nullptr) << i;
                const spritesheet::Entry& entry = sheet.entries[i];
                EXPECT_EQ(texture->getTexture()->getWidth(), uint16_t(entry.width));
                EXPECT_EQ(texture->getTexture()->getHeight(), uint16_t(entry.height));
                const Bytes pixels = textureBytes(texture);
                // The device may pad rows, so the pitch is the total size divided by the height,
                // and only the entry's own bytes of each row are compared.
                const size_t pitch = pixels.size() / size_t(entry.height);
                for (int16_t row = 0; row < entry.height; ++row)
                    EXPECT_EQ(std::memcmp(pixels.data() + size_t(row) * pitch,
                                          entry.pixels.data() + size_t(row) * entry.rowBytes, entry.rowBytes),
                              0)
                        << "row " << row;
                texture->release();
            }
            // Older versions carry no coordinates: the unit square.
            const vxgl::scl::S_TEXTURE_READ_PROPERTY* property = reader.findProperty("icon");
            ASSERT_NE(property, nullptr);
            // Corner 3 is (1, 1) and corner 1 is (1, 0), so these two values tell the unit square
            // from coordinates left at zero and from u and v exchanged.
            EXPECT_EQ(property->entry.corners[3][0], 1.0f);
            EXPECT_EQ(property->entry.corners[1][1], 0.0f);
        }
    }
}

TEST_F(VSLTFileReaderTest, LookupsByNameAndIndexAreExact) {
    spritesheet::Sheet sheet;
    // The longer name comes first and the widths are 1, 2 and 3, so the width of the loaded
    // texture names the entry that was found. Matching by prefix would give 1 and taking the last
    // duplicate would give 3; the expected answer is 2.
    sheet.entries.push_back(spritesheet::solidEntry("cmn_btn_long", 1, 1, 0xFFFFFFFFu));
    sheet.entries.push_back(spritesheet::solidEntry("cmn_btn", 2, 1, 0xFFFFFFFFu));
    sheet.entries.push_back(spritesheet::solidEntry("cmn_btn", 3, 1, 0xFFFFFFFFu));
    spritesheet::Entry hidden = spritesheet::solidEntry("hidden", 1, 1, 0);
    hidden.noTexture = true;
    sheet.entries.push_back(hidden);
    const Bytes bytes = write(sheet);
    Reader reader(m_device, &m_allocator);
    ASSERT_TRUE(open(reader, bytes));
    // A prefix of an earlier name finds the entry of exactly that name, the first of two.
    vxgl::scl::CTextureObject* texture = reader.createTexture("cmn_btn");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getTexture()->getWidth(), 2);
    texture->release();
    // One letter short and a few letters long: the length has to match as well as the characters.
    EXPECT_EQ(reader.createTexture("cmn_bt"), nullptr);
    EXPECT_EQ(reader.createTexture("cmn_btn_longer"), nullptr);
    // Four entries make 3 the last index, so 4 is the first one refused. The next call passes
    // 4294967295, which must not turn into a valid index when arithmetic is done on it.
    EXPECT_EQ(reader.createTexture(4u), nullptr);
    EXPECT_EQ(reader.createTexture(uint32_t(-1)), nullptr);
    // The no-texture flag keeps the entry listed and named.
    EXPECT_EQ(reader.getTextureCount(), 4);
    EXPECT_STREQ(reader.getTextureName(3), "hidden");
    EXPECT_EQ(reader.createTexture("hidden"), nullptr);
    EXPECT_EQ(reader.createTexture(3u), nullptr);
}

TEST_F(VSLTFileReaderTest, OpenAndCloseStates) {
    spritesheet::Sheet sheet;
    sheet.entries.push_back(spritesheet::solidEntry("a", 1, 1, 0xFFFFFFFFu));
    const Bytes bytes = write(sheet);
    Reader reader(m_device, &m_allocator);
    EXPECT_EQ(reader.getTextureCount(), 0);
    ASSERT_TRUE(open(reader, bytes));
    // Kept to show that the refused second open does not move the reader or swap its stream.
    const uint64_t position = reader.getPosition();
    // A second open fails and changes nothing.
    spritesheet::Sheet other;
    const Bytes otherBytes = write(other);
    vxgl::CByteArrayInputStream second;
    second.setBuffer(otherBytes.data(), 0, otherBytes.size());
    // The second sheet is itself valid, as its successful open further down shows, so this failure
    // can only come from the reader being open already.
    EXPECT_FALSE(reader.open(&second, 0, m_device, &m_allocator, false));
    EXPECT_EQ(reader.getTextureCount(), 1);
    EXPECT_EQ(reader.getPosition(), position);
    reader.close();
    EXPECT_EQ(reader.getTextureCount(), 0);
    // After close the reader needs a device again.
    m_stream.setPosition(0);
    // The constructor was given a device, but that one no longer counts after close, so a null
    // here makes open fail.
    EXPECT_FALSE(reader.open(&m_stream, 0, nullptr, &m_allocator, false));
    // A failed open is followed by close before the next attempt, and the stream is put back to
    // the start because an attempt may have moved it.
    reader.close();
    m_stream.setPosition(0);
    EXPECT_TRUE(reader.open(&m_stream, 0, m_device, &m_allocator, false));

    // No entries with no name block is an empty sheet; entries with no name block are refused.
    Reader empty(m_device, &m_allocator);
    ASSERT_TRUE(open(empty, otherBytes));
    EXPECT_EQ(empty.getTextureCount(), 0);
    Bytes namesMissing = bytes;
    // Clears the header field for the name block while the entry count stays at 1, so only the
    // combination of the two is wrong.
    std::memset(namesMissing.data() + 20, 0, 4);
    Reader refused(m_device, &m_allocator);
    EXPECT_FALSE(open(refused, namesMissing));
}

TEST_F(VSLTFileReaderTest, AnEmbeddedSheetReadsItsBlocksFromItsBase) {
    spritesheet::Sheet sheet;
    sheet.entries.push_back(spritesheet::solidEntry("first", 2, 1, 0x11223344u));
    sheet.entries.push_back(spritesheet::solidEntry("second", 1, 2, 0x55667788u));
    const Bytes inner = write(sheet);
    // An odd base, so nothing in the embedded sheet lands on the alignment it had when written
    // alone.
    const uint32_t base = 37;
    // Filler on both sides: if an offset were taken from the start of the data and not from the
    // base, the comparison below would meet bytes from the wrong place.
    Bytes outer(base, 0xEE);
    outer.insert(outer.end(), inner.begin(), inner.end());
    outer.insert(outer.end(), 16, 0xEE);
    Reader reader(m_device, &m_allocator);
    ASSERT_TRUE(open(reader, outer, base));
    // Taken backwards: the second block first, then a seek back to base + the first's offset.
    for (uint32_t i : {1u, 0u}) {
        vxgl::scl::CTextureObject* texture = reader.createTexture(i);
        ASSERT_NE(texture, nullptr);
        const Bytes pixels = textureBytes(texture);
        // Four bytes are the first pixel only. That is enough to tell the blocks apart and needs
        // no knowledge of the row pitch.
        EXPECT_EQ(std::memcmp(pixels.data(), sheet.entries[i].pixels.data(), 4), 0);
        texture->release();
    }
}

TEST_F(VSLTFileReaderTest, ABlockFormatCopiesWholeBlockRows) {
    // Code 1 (format 6, 8 bytes per 4 x 4 block) at 8 x 30: 30 / 4 = 7 block rows of 16 bytes.
    spritesheet::Sheet sheet;
    // The row count is rounded down, so the last two pixel rows have no block row in the sheet: 7
    // x 16 = 112 bytes are stored.
    sheet.entries.push_back(rawEntry("bc", 1, 8, 30, 16, 7));
    const Bytes bytes = write(sheet);
    Reader reader(m_device, &m_allocator);
    ASSERT_TRUE(open(reader, bytes));
    vxgl::scl::CTextureObject* texture = reader.createTexture(0u);
    ASSERT_NE(texture, nullptr);
    // The only block ends the file, so standing at its end shows that exactly seven rows were
    // read, not the eight that the texture has.
    EXPECT_EQ(reader.getPosition(), bytes.size());
    const Bytes pixels = textureBytes(texture);
    // The texture rounds up where the sheet rounds down: (30 + 3) / 4 = 8 block rows. Dividing by
    // 7 would give a wrong pitch. The eighth row is not compared, as the sheet has no data for it.
    const size_t pitch = pixels.size() / 8;
    for (size_t row = 0; row < 7; ++row)
        EXPECT_EQ(std::memcmp(pixels.data() + row * pitch, sheet.entries[0].pixels.data() + row * 16, 16), 0) << row;
    texture->release();
}

TEST_F(VSLTFileReaderTest, EntriesBreakingTheRulesYieldNoTextureAndTheRestStillLoads) {
    struct Case {
        const char* what;
        spritesheet::Entry entry;
    };
    // Each case breaks one rule. For instance, 4 x 4 with rows of 16 bytes needs 64 bytes but only
    // 2 x 16 = 32 are written, and the 30000 x 30000 entry has a rowBytes of 0, so it announces a
    // huge texture with no pixels behind it.
    const Case cases[] = {
        {"width 0", rawEntry("bad", 0, 0, 1, 4, 1)},
        {"negative height", rawEntry("bad", 0, 1, -2, 4, 1)},
        {"rows longer than the texture's pitch", rawEntry("bad", 0, 1, 1, 4096, 1)},
        {"pixels past the end of the data", rawEntry("bad", 0, 4, 4, 16, 2)},
        {"a large texture over rows too short to fill it", rawEntry("bad", 0, 30000, 30000, 0, 1)},
        {"a piece larger than the texture", [] {
             spritesheet::Entry e = rawEntry("bad", 4, 4, 4, 64, 4);
             // One MiB of data really is present, so the reader cannot refuse this for running off
             // the end; it has to compare the piece with a 4 x 4 texture.
             e.pixelBytes = 1u << 20;
             e.pixels.resize(1u << 20, 0);
             return e;
         }()},
        {"code 7 rows beyond the texture's block rows", rawEntry("bad", 7, 4, 8, 16, 8)},
        {"no such code", rawEntry("bad", 12, 1, 1, 4, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spritesheet::Sheet sheet;
        sheet.entries.push_back(spritesheet::solidEntry("good", 1, 1, 0xFFFFFFFFu));
        sheet.entries.push_back(c.entry);
        sheet.entries.push_back(spritesheet::solidEntry("after", 1, 1, 0xFFFFFFFFu));
        // The bad entry's block is written last so that a short block runs off the data's end.
        std::swap(sheet.entries[1], sheet.entries[2]);
        const Bytes bytes = write(sheet);
        Reader reader(m_device, &m_allocator);
        ASSERT_TRUE(open(reader, bytes));
        // The bad entry is asked for first, so the loads that follow also show that a failed one
        // leaves the reader usable.
        EXPECT_EQ(reader.createTexture("bad"), nullptr);
        for (const char* name : {"good", "after"}) {
            vxgl::scl::CTextureObject* texture = reader.createTexture(name);
            // A check that does not stop the test, with the null guard after it, lets the
            // remaining names and cases still run.
            EXPECT_NE(texture, nullptr) << name;
            if (texture != nullptr)
                texture->release();
        }
    }
}

TEST_F(VSLTFileReaderTest, TablesAndNamesOutsideTheDataAreRefused) {
    spritesheet::Sheet sheet;
    sheet.entries.push_back(spritesheet::solidEntry("first", 1, 1, 0xFFFFFFFFu));
    sheet.entries.push_back(spritesheet::solidEntry("second", 1, 1, 0xFFFFFFFFu));
    const Bytes bytes = write(sheet);

    // An entry count the data cannot hold is refused before anything is reserved.
    Bytes huge = bytes;
    // 268,435,456 entries of 56 bytes are about 15 billion bytes, more than 32 bits can hold, so
    // the size must be compared in a way that does not wrap.
    const uint32_t count = 0x10000000u;
    std::memcpy(huge.data() + 8, &count, 4);
    Reader hugeReader(m_device, &m_allocator);
    // Counted once the reader exists, so the later comparison covers only what the failed open
    // might have kept.
    const size_t before = m_allocator.liveBlocks();
    // Takes away any reason left by an earlier call, so the text read after open belongs to this
    // attempt.
    vxgl::takeRefusal();
    EXPECT_FALSE(open(hugeReader, huge));
    EXPECT_EQ(vxgl::takeRefusal(), "entry count or name block larger than the file");
    EXPECT_EQ(m_allocator.liveBlocks(), before);
    hugeReader.close();

    // A name running past the name block leaves its entry (and those after it) unnamed.
    Bytes longName = bytes;
    const uint32_t length = 40;
    // The header has 64 bytes and each table entry 56, so this is the start of the second entry,
    // where its name length lies. The first entry is untouched and keeps its name.
    std::memcpy(longName.data() + 64 + 56, &length, 4);
    Reader named(m_device, &m_allocator);
    ASSERT_TRUE(open(named, longName));
    EXPECT_STREQ(named.getTextureName(0), "first");
    EXPECT_EQ(named.getTextureName(1), nullptr);
    // The entry is still in the table, but a lookup by name has nothing to match.
    EXPECT_EQ(named.createTexture("second"), nullptr);

    // A block offset beyond the data yields no texture.
    Bytes farBlock = bytes;
    const uint32_t offset = uint32_t(bytes.size()) - 10;
    // Past the header and both entries, at 64 + 2 x 56 = 176, lies the block offset of entry 0. It
    // now points ten bytes before the end of the data, while entry 1 keeps its own offset and
    // still loads.
    std::memcpy(farBlock.data() + 64 + 2 * 56, &offset, 4);
    Reader far(m_device, &m_allocator);
    ASSERT_TRUE(open(far, farBlock));
    EXPECT_EQ(far.createTexture(0u), nullptr);
    vxgl::scl::CTextureObject* second = far.createTexture(1u);
    EXPECT_NE(second, nullptr);
    if (second != nullptr)
        second->release();

    // Short or foreign headers are refused, each with its reason.
    const struct {
        Bytes bytes;
        // Each variant spoils one thing in a valid sheet, so the reason is unambiguous: 63 bytes
        // are one short of the header, byte 4 begins the version and byte 0 the magic.
        const char* reason;
    } headers[] = {{Bytes(bytes.begin(), bytes.begin() + 63), "file shorter than its header"},
                   {[&] {
                        Bytes b = bytes;
                        b[4] = '4';
                        return b;
                    }(),
                    "unknown version"},
                   {[&] {
                        Bytes b = bytes;
                        b[0] = 'X';
                        return b;
                    }(),
                    "bad magic"}};
    for (const auto& bad : headers) {
        Reader reader(m_device, &m_allocator);
        // Emptied before each header, or the reason from the previous one could satisfy the
        // comparison.
        vxgl::takeRefusal();
        EXPECT_FALSE(open(reader, bad.bytes));
        EXPECT_EQ(vxgl::takeRefusal(), bad.reason);
    }
}

} // namespace
