// The archive cursor: the byte layout of values, records and blobs; reads of short, long and
// missing records; the forward-only scan; and the bounds a malformed archive cannot get past.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../SaveTestSupport.h"
#include "data/files/ByteBuffer.h"
#include "save/archive/UserDataBase.h"

using savetest::bytesOf;
using savetest::copyInto;
using Bytes = std::vector<uint8_t>;

namespace {

class CursorTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_buffer.reserve(4096));
        m_cursor.attachAppend(&m_buffer);
    }
    // Re-reads what was written from offset 0.
    UserDataBase& reader() {
        m_reader.resetCursor();
        m_reader.attach(&m_buffer, 0);
        return m_reader;
    }
    ByteBuffer m_buffer;
    UserDataBase m_cursor;
    UserDataBase m_reader;
};

TEST_F(CursorTest, ValuesAreStoredMostSignificantByteFirstAndRecordsCountThemselves) {
    const int32_t one = 1;
    EXPECT_EQ(m_cursor.writeBytes(&one, 4, 4), 4u);
    const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
    m_cursor.writeBytes(six, 6, 4); // one whole element reversed, the last two bytes as they are
    const uint8_t three[3] = {7, 8, 9};
    m_cursor.writeBytes(three, 3, 4); // shorter than an element: reversed as one
    const uint16_t half = 0xABCD;
    m_cursor.writeBytes(&half, 2, 2);
    m_cursor.writeBytes("ab", 2, 1);
    EXPECT_EQ(bytesOf(m_buffer), (Bytes{0, 0, 0, 1, 4, 3, 2, 1, 5, 6, 9, 8, 7, 0xAB, 0xCD, 'a', 'b'}));
    EXPECT_EQ(six[0], 1); // the source is not changed

    m_buffer.clear();
    m_cursor.attachAppend(&m_buffer);
    const uint8_t money[8] = {};
    EXPECT_EQ(m_cursor.writeField("money", money, 8, 4), 18u);
    EXPECT_EQ(m_cursor.beginRecord("x"), 24u);
    EXPECT_EQ(m_cursor.endRecord(), 6u);
    const uint8_t blob[3] = {0xA, 0xB, 0xC};
    EXPECT_EQ(m_cursor.writeArray("arr", blob, 3, 1), 4u + 4 + 4 + 3);
    const Bytes expected = {18, 0, 0, 0, 'm', 'o', 'n', 'e', 'y', 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                            6,  0, 0, 0, 'x', 0,                                               //
                            15, 0, 0, 0, 'a', 'r', 'r', 0, 0, 0, 0, 3, 0xA, 0xB, 0xC};
    EXPECT_EQ(bytesOf(m_buffer), expected);
    EXPECT_FALSE(m_cursor.writeFailed());
}

TEST_F(CursorTest, ShortLongAndMissingFieldsReadWhatIsThere) {
    const uint32_t four = 0x11223344;
    const uint32_t eight[2] = {0x55667788, 0x99AABBCC};
    m_cursor.writeField("short", &four, 4, 4);
    m_cursor.writeField("long", eight, 8, 4);
    m_cursor.writeField("tail", &four, 4, 4);
    const uint32_t tailStart = 4 + 6 + 4 + 4 + 5 + 8;

    UserDataBase& r = reader();
    uint32_t dest[2] = {0xDEADBEEF, 0xDEADBEEF};
    EXPECT_FALSE(r.readField("short", dest, 8, 4)); // the payload holds 4 of the 8 bytes
    EXPECT_EQ(dest[0], four);
    EXPECT_EQ(dest[1], 0xDEADBEEFu);
    EXPECT_EQ(r.position(), 14u);
    EXPECT_FALSE(r.readField("long", dest, 4, 4)); // the other 4 are skipped
    EXPECT_EQ(dest[0], eight[0]);
    EXPECT_EQ(r.position(), tailStart);
    EXPECT_EQ(r.openRecordCount(), 0u);
    EXPECT_FALSE(r.readField("none", dest, 4, 4));
    EXPECT_EQ(r.position(), tailStart);
    EXPECT_TRUE(r.readField("tail", dest, 4, 4));

    // Forward only: B then A finds B and then not A.
    m_buffer.clear();
    m_cursor.attachAppend(&m_buffer);
    m_cursor.writeField("A", &four, 4, 4);
    m_cursor.writeField("B", &four, 4, 4);
    UserDataBase& again = reader();
    EXPECT_TRUE(again.readField("B", dest, 4, 4));
    EXPECT_FALSE(again.readField("A", dest, 4, 4));
}

TEST_F(CursorTest, BlobsFillSkipAndRefuseHugeCounts) {
    uint8_t ten[10];
    uint8_t twenty[20];
    for (int i = 0; i < 20; ++i)
        twenty[i] = uint8_t(i + 1);
    std::memcpy(ten, twenty, 10);
    m_cursor.writeArray("ten", ten, 10, 1);
    m_cursor.writeArray("twenty", twenty, 20, 1);
    m_cursor.writeField("after", ten, 1, 1);
    m_cursor.beginRecord("huge");
    const uint32_t hugeCount = UserDataBase::kMaximumBlobCount + 1;
    m_cursor.writeBytes(&hugeCount, 4, 4);
    m_cursor.endRecord();

    UserDataBase& r = reader();
    uint8_t dest[16];
    std::memset(dest, 0xEE, sizeof dest);
    uint32_t count = 0;
    EXPECT_TRUE(r.readArray("ten", dest, 16, 1, &count));
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(std::memcmp(dest, ten, 10), 0);
    EXPECT_EQ(std::memcmp(dest + 10, "\0\0\0\0\0\0", 6), 0);

    ASSERT_TRUE(r.findRecord("twenty"));
    EXPECT_TRUE(r.readBlob(dest, 16, 1, &count));
    EXPECT_EQ(count, 20u);
    EXPECT_EQ(std::memcmp(dest, twenty, 16), 0);
    EXPECT_TRUE(r.closeRecord()); // the 4 bytes beyond the destination were skipped
    uint8_t after = 0;
    EXPECT_TRUE(r.readField("after", &after, 1, 1));

    std::memset(dest, 0xEE, sizeof dest);
    EXPECT_FALSE(r.readArray("huge", dest, 16, 1, &count));
    EXPECT_EQ(dest[0], 0xEE);
}

TEST_F(CursorTest, NestedRecordsAndSectionsBoundTheScan) {
    const int32_t value = 42;
    m_cursor.beginRecord("section1");
    m_cursor.beginRecord("group");
    m_cursor.writeField("inner", &value, 4, 4);
    m_cursor.endRecord();
    m_cursor.endRecord();
    m_cursor.beginRecord("section2");
    m_cursor.writeField("missing", &value, 4, 4);
    m_cursor.endRecord();

    UserDataBase& r = reader();
    ASSERT_TRUE(r.findRecord("section1"));
    EXPECT_EQ(r.getRecordLength(), 4u + 9 + 4 + 6 + 4 + 6 + 4);
    // A field the section lacks is not taken from the section that follows it.
    int32_t dest = 0;
    EXPECT_FALSE(r.readField("missing", &dest, 4, 4));
    ASSERT_TRUE(r.findRecord("group"));
    EXPECT_TRUE(r.readField("inner", &dest, 4, 4));
    EXPECT_EQ(dest, 42);
    EXPECT_TRUE(r.closeRecord());
    EXPECT_TRUE(r.closeRecord());
    ASSERT_TRUE(r.findRecord("section2"));
    EXPECT_TRUE(r.readField("missing", &dest, 4, 4));
}

TEST_F(CursorTest, MalformedRecordsEndTheScanWithoutLeavingTheBuffer) {
    // Each case is a record standing after a good one ("ok"); its damage must end the scan
    // before "want", which follows it, and the cursor stays where the scan began.
    struct Case {
        const char* what;
        Bytes record;
    };
    const Case cases[] = {
        {"length below its header", {5, 0, 0, 0, 'b', 0}},
        {"length of the length field alone", {4, 0, 0, 0}},
        {"length past the buffer", {0xFF, 0xFF, 0, 0, 'b', 0}},
        {"length wrapping the offset", {0xFF, 0xFF, 0xFF, 0xFF, 'b', 0}},
        {"name without terminator", {7, 0, 0, 0, 'b', 'c', 'd'}},
        {"empty name", {6, 0, 0, 0, 0, 0}},
        {"zero length", {0, 0, 0, 0, 'b', 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = {6, 0, 0, 0, 'o', 0};
        image.insert(image.end(), c.record.begin(), c.record.end());
        const Bytes want = {10, 0, 0, 0, 'w', 'a', 'n', 't', 0, 9};
        image.insert(image.end(), want.begin(), want.end());
        ByteBuffer buffer;
        copyInto(buffer, image);
        UserDataBase r;
        r.attach(&buffer, 0);
        EXPECT_FALSE(r.findRecord("want"));
        EXPECT_EQ(r.position(), 0u);
        EXPECT_EQ(r.openRecordCount(), 0u);
    }

    // A record inside a section may not run past the section's end, even inside the buffer.
    Bytes image = {20, 0, 0, 0, 's', 0, 15, 0, 0, 0, 'f', 0, 1, 2, 3, 4, 5, 6, 7, 8};
    image.resize(64, 0);
    image[20] = 0xAA;
    ByteBuffer buffer;
    copyInto(buffer, image);
    UserDataBase r;
    r.attach(&buffer, 0);
    ASSERT_TRUE(r.findRecord("s"));
    EXPECT_FALSE(r.findRecord("f"));
    // A truncated buffer: the record's bytes run out and nothing beyond the buffer is read.
    copyInto(buffer, {12, 0, 0, 0, 'f', 0, 1, 2});
    r.resetCursor();
    r.attach(&buffer, 0);
    uint8_t dest[6] = {};
    EXPECT_FALSE(r.readField("f", dest, 6, 1));
    EXPECT_EQ(r.position(), 0u);
}

TEST_F(CursorTest, WritesPastTheReservedCapacityAreRefused) {
    ByteBuffer small;
    ASSERT_TRUE(small.reserve(16));
    UserDataBase w;
    w.attachAppend(&small);
    const uint8_t bytes[12] = {};
    w.writeField("ab", bytes, 6, 1); // 4 + 3 + 6 = 13 bytes: fits
    EXPECT_FALSE(w.writeFailed());
    w.writeField("cd", bytes, 6, 1);
    EXPECT_TRUE(w.writeFailed());
    EXPECT_LE(small.size(), 16u);
    EXPECT_EQ(small.capacity(), 16u); // never grown
    EXPECT_EQ(small.data()[0], 13);

    // A record without a name could never be found again: refused too.
    UserDataBase nameless;
    nameless.attachAppend(&m_buffer);
    nameless.beginRecord("");
    nameless.endRecord();
    EXPECT_TRUE(nameless.writeFailed());
    EXPECT_FALSE(nameless.findRecord(nullptr));
}

} // namespace
