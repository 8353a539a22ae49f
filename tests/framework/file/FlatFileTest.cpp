// Flat data files: the byte layout, buffered writing, read-back, the refusal of reads beyond the
// data or of overlong texts, reported write failures, and Shift-JIS texts.
#include "ambrix/file/FlatDataFile.h"

#include "MountedRootSupport.h"
#include "files/FileFaultInjector.h"

#include <cstring>
#include <string>
#include <vector>

using ambrix::FlatDataFile;

namespace {

// Drives FlatDataFile through files below a mounted root: the class writes and the host side
// inspects the bytes, or the host side plants bytes and the class reads them. A writer goes
// through initWriter, openForWrite, the write calls and close, whose result tells whether the
// buffered bytes got out. A reader keeps a position, which a refused text leaves where it was, and
// an error flag. The fault tests install a hook that outlives their test body, so the fixture
// removes it.
class FlatFileTest : public testsupport::MountedRootTest {
protected:
    void TearDown() override {
        // The injectors are locals of a test body and are already destroyed here, so the hook has
        // to go before any further file operation could call through it.
        platform::setFileFaultHook(nullptr);
        MountedRootTest::TearDown();
    }

    // Writes raw bytes as a data file and opens it for reading.
    void openBytes(FlatDataFile& file, const std::string& bytes) {
        writeHostFile("raw.dat", bytes);
        // A failed ASSERT returns from this helper only; the calling test carries on with the file
        // as it is.
        ASSERT_TRUE(file.openForRead("ROOT:raw.dat"));
    }
};

// Copies the value in the machine's own byte order: on a little-endian machine 5 becomes 05 00 00
// 00. Passing 0xFFFFFFFF gives the prefix that reads as -1 when taken as signed.
std::string lengthPrefix(uint32_t length) { return std::string(reinterpret_cast<const char*>(&length), 4); }

} // namespace

TEST_F(FlatFileTest, WritesValuesInOrderWithoutGaps) {
    FlatDataFile file;
    file.initWriter();
    ASSERT_EQ(file.openForWrite("ROOT:out.dat"), 0);
    file.writeU32(257);
    file.writeString("ab");
    ASSERT_TRUE(file.close());
    // 257 is 0x101, hence 01 01 00 00, followed by the length 2 and two letters without a
    // terminator. The literal is split before "ab" because those letters would otherwise count as
    // hex digits, and the explicit 10 keeps the zero bytes.
    EXPECT_EQ(readHostFile("out.dat"), std::string("\x01\x01\x00\x00\x02\x00\x00\x00" "ab", 10));
}

TEST_F(FlatFileTest, RoundTripsEveryValueKind) {
    FlatDataFile writer;
    writer.initWriter();
    EXPECT_NE(writer.openForWrite("ROOT:Saves/FieldMap/npc/fm_data_npc.dat"), 0) << "folders are not created";
    EXPECT_TRUE(writer.hasWriteError());
    std::filesystem::create_directories(hostPath("Saves/FieldMap/npc"));
    ASSERT_EQ(writer.openForWrite("ROOT:Saves/FieldMap/npc/fm_data_npc.dat"), 0);
    EXPECT_FALSE(writer.hasWriteError()) << "a new open starts clean";
    writer.writeU8(0xAB);
    writer.writeBool(true);
    writer.writeU16(0xBEEF);
    writer.writeU32(0xDEADBEEF);
    writer.writeF32(-1.5f);
    writer.writeString("");
    // The longest text the reader accepts; a length of 4096 is refused in a later test.
    writer.writeString(std::string(4095, 'x'));
    writer.writeString("\x93\xFA\x96\x7B"); // Shift-JIS
    ASSERT_TRUE(writer.close());

    FlatDataFile reader;
    ASSERT_TRUE(reader.openForRead("ROOT:Saves/FieldMap/npc/fm_data_npc.dat"));
    // Each text costs four bytes of length besides its own bytes, so the empty one still takes 4.
    // The sum is 4123.
    EXPECT_EQ(reader.getReadSize(), 1u + 1 + 2 + 4 + 4 + 4 + 4 + 4095 + 4 + 4);
    EXPECT_EQ(reader.readU8(), 0xAB);
    EXPECT_TRUE(reader.readBool());
    EXPECT_EQ(reader.readU16(), 0xBEEF);
    EXPECT_EQ(reader.readU32(), 0xDEADBEEFu);
    EXPECT_EQ(reader.readF32(), -1.5f);
    EXPECT_EQ(reader.readString(), "");
    EXPECT_EQ(reader.readString(), std::string(4095, 'x'));
    EXPECT_EQ(reader.readStringShiftJis(), "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(reader.getReadPosition(), reader.getReadSize());
    EXPECT_FALSE(reader.hasReadError());
    uint8_t past = 0x55;
    // The call returns the position, still 4123, rather than a count of bytes read, and the
    // destination is zeroed instead of keeping 0x55.
    EXPECT_EQ(reader.readBytes(&past, 1), reader.getReadSize()) << "the end of the data is not passed";
    EXPECT_EQ(past, 0);
    EXPECT_TRUE(reader.hasReadError());
    EXPECT_TRUE(reader.close());
}

TEST_F(FlatFileTest, LargeAppendsAreFlushedBeforeTheNextAppend) {
    FlatDataFile file;
    file.initWriter();
    ASSERT_EQ(file.openForWrite("ROOT:big.dat"), 0);
    const std::vector<uint8_t> block(FlatDataFile::kFlushThreshold, 7);
    ASSERT_TRUE(file.writeBytes(block.data(), block.size()));
    EXPECT_EQ(std::filesystem::file_size(hostPath("big.dat")), 0u) << "exactly the threshold stays buffered";
    // One byte more takes the buffer over the threshold, and the flush writes out everything
    // including this byte, hence the threshold + 1 on disk before close.
    ASSERT_TRUE(file.writeU8(8));
    EXPECT_EQ(std::filesystem::file_size(hostPath("big.dat")), FlatDataFile::kFlushThreshold + 1);
    ASSERT_TRUE(file.close());
}

TEST_F(FlatFileTest, ReadsAreRefusedBeyondTheDataOrTheTextLimit) {
    struct Case {
        const char* what;
        std::string bytes;
        bool refusedAsShiftJis; // lengths of 0 or less are empty Shift-JIS texts
    };
    // The first case promises 5 bytes where 4 follow. The second has all its bytes and fails on
    // the limit alone. The third is refused only by readString, and the last has two of the four
    // prefix bytes.
    const Case cases[] = {
        {"length beyond the data", lengthPrefix(5) + "abcd", true},
        {"length above 4095", lengthPrefix(4096) + std::string(4096, 'y'), true},
        {"negative length", lengthPrefix(0xFFFFFFFFu) + "abcd", false},
        {"length cut short", std::string("\x02\x00", 2), true},
    };
    for (const Case& c : cases) {
        FlatDataFile file;
        openBytes(file, c.bytes);
        EXPECT_EQ(file.readString(), "") << c.what;
        EXPECT_TRUE(file.hasReadError()) << c.what;
        EXPECT_EQ(file.getReadPosition(), 0u) << c.what << ": nothing is consumed";
        if (!c.refusedAsShiftJis)
            continue;
        std::string kept = "kept";
        EXPECT_FALSE(file.readStringShiftJisInto(kept)) << c.what;
        EXPECT_EQ(kept, "kept") << c.what;
        EXPECT_EQ(file.getReadPosition(), 0u) << c.what;
    }
}

TEST_F(FlatFileTest, ShiftJisTextsOfLengthZeroOrLessAreEmpty) {
    FlatDataFile file;
    // The three texts end at 4, 8 and 14: two bare prefixes, then a prefix with two bytes of text.
    openBytes(file, lengthPrefix(0) + lengthPrefix(0xFFFFFFFFu) + lengthPrefix(2) + "\x82\xA0");
    EXPECT_EQ(file.readStringShiftJis(), "");
    EXPECT_EQ(file.getReadPosition(), 4u);
    std::string kept = "kept";
    EXPECT_TRUE(file.readStringShiftJisInto(kept));
    // An empty text counts as a success but leaves the caller's string untouched, so true does not
    // mean that the string was replaced.
    EXPECT_EQ(kept, "kept");
    EXPECT_EQ(file.getReadPosition(), 8u);
    EXPECT_TRUE(file.readStringShiftJisInto(kept));
    EXPECT_EQ(kept, "\xE3\x81\x82");
    EXPECT_FALSE(file.hasReadError());
}

TEST_F(FlatFileTest, AMissingFileHoldsNoData) {
    FlatDataFile file;
    EXPECT_FALSE(file.openForRead("ROOT:missing.dat"));
    EXPECT_EQ(file.getReadSize(), 0u);
    EXPECT_EQ(file.readU32(), 0u);
    EXPECT_TRUE(file.hasReadError());
    EXPECT_EQ(file.readString(), "");
}

TEST_F(FlatFileTest, FailedWritesAreReported) {
    FlatDataFile unopened;
    unopened.initWriter();
    EXPECT_NE(unopened.openForWrite("ROOT:no/folder/x.dat"), 0);
    // The write is accepted into the buffer although no file is open; the loss shows when close
    // tries to flush it.
    unopened.writeU32(1);
    EXPECT_FALSE(unopened.close()) << "bytes with nowhere to go";
    EXPECT_TRUE(unopened.hasWriteError());

    platform::FileFaultInjector faults;
    faults.setPathFilter("full.dat");
    faults.failWritesFrom(1, 112);
    platform::setFileFaultHook(&faults);
    FlatDataFile file;
    file.initWriter();
    ASSERT_EQ(file.openForWrite("ROOT:full.dat"), 0);
    // One byte over the threshold makes writeBytes flush at once. A block of exactly the threshold
    // would stay buffered and the failure would surface only in close.
    const std::vector<uint8_t> block(FlatDataFile::kFlushThreshold + 1, 1);
    EXPECT_FALSE(file.writeBytes(block.data(), block.size())) << "the flush it caused failed";
    EXPECT_TRUE(file.hasWriteError());
    EXPECT_FALSE(file.close());

    platform::FileFaultInjector shortWrites;
    shortWrites.setPathFilter("short.dat");
    shortWrites.shortenWrite(1, 3);
    platform::setFileFaultHook(&shortWrites);
    FlatDataFile cut;
    cut.initWriter();
    ASSERT_EQ(cut.openForWrite("ROOT:short.dat"), 0);
    // These eight bytes stay far below the threshold, so the first write to the file happens
    // inside close, and that is the one cut short.
    cut.writeU32(1);
    cut.writeU32(2);
    EXPECT_FALSE(cut.close()) << "a short write is a failure";
}
