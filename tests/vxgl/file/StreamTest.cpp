// The stream interfaces and their byte-array and file implementations, the file object, the
// directory finder and the pad log, over an engine system with a file device.
#include "FileDeviceTestSupport.h"
#include "EngineSystemSupport.h"

#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/file/FileFind.h"
#include "vxgl/file/NormalFile.h"
#include "vxgl/input/PadLog.h"
#include "vxgl/file/SimpleFileStream.h"
#include "vxgl/file/TextDumpFile.h"

#include <cstring>

using namespace vxgl;

namespace {

// Knows only single bytes, so the interface's defaults do the rest.
class ByteSource final : public IInputStream {
public:
    // Counts down, so each byte handed out equals the number of bytes that were left before the
    // read: ByteSource(5) yields 5, 4, 3, 2, 1 and then ends. The tests use these values to tell
    // where a transfer began.
    explicit ByteSource(int left) : m_left(left) {}
    int32_t readByte(uint8_t* byte) override {
        // Zero means no more data, and the caller's byte is left untouched; the inherited skip and
        // read stop on this answer.
        if (m_left == 0)
            return 0;
        *byte = uint8_t(m_left--);
        return 1;
    }

private:
    int m_left;
};

// Accepts as many bytes as it has room for, then answers 0 without storing. It overrides writeByte
// alone, so write() runs the interface's default loop on top of it.
class StreamByteSink final : public IOutputStream {
public:
    explicit StreamByteSink(int room) : m_room(room) {}
    int32_t writeByte(uint8_t byte) override {
        if (m_room == 0)
            return 0;
        --m_room;
        bytes.push_back(byte);
        return 1;
    }
    std::vector<uint8_t> bytes;

private:
    int m_room;
};

// An engine system whose file device mounts a fresh temporary folder as ROOT:.
class StreamTest : public ::testing::Test {
protected:
    // The steps depend on each other: the folder must exist before the alias points at it, and the
    // device comes from the system. A failed ASSERT here skips the test body, but TearDown still
    // runs and must cope with what is missing.
    void SetUp() override {
        m_folder = filetest::makeTempFolder();
        const S_SYSTEM_DESC desc(filetest::kGameConfig, nullptr);
        m_system = createSystemWithAllocator(&m_heap, &desc);
        ASSERT_NE(m_system, nullptr);
        m_device = m_system->getFileDevice();
        ASSERT_EQ(m_device->registerAlias(filetest::drivePath(m_folder).c_str(), "ROOT:", 0), kFileOk);
    }
    void TearDown() override {
        // A test's fault injector is a local that is gone by now, so the hook is cleared before
        // releasing the system can touch files.
        platform::setFileFaultHook(nullptr);
        // Null when SetUp failed early, or when a test released the system itself and could not
        // create its own replacement.
        if (m_system != nullptr)
            m_system->release();
        // The error_code overload does not throw, so a folder that cannot be removed does not fail
        // the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // The system allocates from this heap, so it must outlive the system; TearDown releases the
    // system before the members are destroyed.
    enginetest::TestHeap m_heap{true, 4u << 20};
    std::filesystem::path m_folder;
    CDX11System* m_system = nullptr;
    CFileDevice* m_device = nullptr;
};

} // namespace

TEST(ByteArrayInputStream, ReadsSkipsAndStopsAtItsLength) {
    const uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    CByteArrayInputStream stream;
    EXPECT_FALSE(stream.setBuffer(nullptr, 0, 10));
    EXPECT_EQ(stream.getLength(), 0u) << "a missing base changes nothing";
    ASSERT_TRUE(stream.setBuffer(data, 0, 10));
    uint8_t out[8] = {};
    // The second argument is an offset into the target, not into the source. Four source bytes 0
    // to 3 land in out[2] to out[5], so the third zero below is data and the first two are
    // untouched.
    EXPECT_EQ(stream.read(out, 2, 4), 4u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{0, 0, 0, 1, 2, 3, 0, 0}));
    // Four of ten bytes are consumed, so the skip is cut to the remaining six and reports that,
    // not the 100 asked for.
    EXPECT_EQ(stream.skip(100), 6u);
    uint8_t byte = 0xFF;
    EXPECT_EQ(stream.readByte(&byte), 0);
    EXPECT_EQ(stream.skip(5), 0u);
    EXPECT_EQ(stream.read(out, 0, 5), 0u);
    // setPosition answers the position reached. From 3 there are 7 bytes to skip, and a target of
    // 50 is clamped to the length, 10.
    EXPECT_EQ(stream.setPosition(3), 3u);
    EXPECT_EQ(stream.skip(100), 7u);
    EXPECT_EQ(stream.setPosition(50), 10u);
    // The stream stood at its end here, so reading data[8] shows that setBuffer also rewinds and
    // that positions count from the given offset.
    EXPECT_TRUE(stream.setBuffer(data, 8, 2));
    EXPECT_EQ(stream.readByte(&byte), 1);
    EXPECT_EQ(byte, 8);
    // One byte had been read, so a position of 0 afterwards shows that close resets it as well as
    // dropping the data.
    stream.close();
    EXPECT_EQ(stream.readByte(&byte), 0);
    EXPECT_EQ(stream.getPosition(), 0u);
}

TEST(StreamDefaults, SkipAndTransfersStopAtTheFirstMissingByte) {
    ByteSource source(2);
    EXPECT_EQ(source.skip(5), 2u);
    // The first read takes 5, 4, 3 into out[1] to out[3]. Two bytes are left, so the request for
    // eight ends at 2 and reports the short count instead of failing.
    ByteSource longer(5);
    uint8_t out[8] = {};
    EXPECT_EQ(longer.read(out, 1, 3), 3u);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[3], 3);
    EXPECT_EQ(longer.read(out, 0, 8), 2u);
    StreamByteSink sink(3);
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    // Starts at bytes[1] and offers 2, 3, 4, 5; the sink has room for three, so the 5 is refused
    // and not counted.
    EXPECT_EQ(sink.write(bytes, 1, 4), 3u);
    EXPECT_EQ(sink.bytes, (std::vector<uint8_t>{2, 3, 4}));
}

TEST_F(StreamTest, FileInputStreamReadsSkipsAndSeeks) {
    const auto bytes = filetest::pattern(100);
    filetest::writeHostFile(m_folder / "in.bin", bytes);
    CSimpleFileInputStream stream;
    EXPECT_FALSE(stream.open("ROOT:missing.bin", 0, 2, 0));
    ASSERT_TRUE(stream.open("ROOT:in.bin", 0, 2, 0));
    EXPECT_EQ(stream.getSize(), 100u);
    uint8_t out[120] = {};
    // Positions from here: the read ends at 30, the skip at 50, and readByte takes bytes[50] and
    // leaves 51. That is why the oversized skip below reports 100 - 51 = 49.
    EXPECT_EQ(stream.read(out, 10, 30), 30u);
    EXPECT_EQ(std::memcmp(out + 10, bytes.data(), 30), 0);
    EXPECT_EQ(stream.skip(20), 20u);
    uint8_t byte = 0;
    EXPECT_EQ(stream.readByte(&byte), 1);
    EXPECT_EQ(byte, bytes[50]);
    EXPECT_EQ(stream.skip(1000), 49u) << "the distance to the end";
    EXPECT_EQ(stream.read(out, 0, 10), 0u);
    EXPECT_EQ(stream.readByte(&byte), 0);
    EXPECT_EQ(stream.seekTo(100), 100u) << "already there: the position itself";
    // seekTo answers the distance moved as an unsigned value, so going back from 100 to 40 wraps
    // to 2^64 - 60. A seek to the current position answers that position instead, so callers must
    // not treat the result as one kind of value.
    EXPECT_EQ(stream.seekTo(40), uint64_t(-60)) << "moved back by 60";
    EXPECT_EQ(stream.getPosition(), 40u);

    CSimpleFileInputStream range;
    // Opened from the handle of a stream that now stands at 40; the range still starts at its own
    // offset 90, and a read of 50 ends at the range's 10 bytes.
    ASSERT_TRUE(range.openSubRange(stream.getHandle(), 90, 10, 0, 2));
    EXPECT_EQ(range.read(out, 0, 50), 10u);
    EXPECT_EQ(std::memcmp(out, bytes.data() + 90, 10), 0);
    range.close();
    stream.close();
    EXPECT_EQ(stream.getHandle(), 0u);
}

TEST_F(StreamTest, FileOutputStreamStaysUsableAfterAFailedWrite) {
    CSimpleFileOutputStream stream;
    ASSERT_TRUE(stream.open("ROOT:out.bin", 0, 2, 0));
    platform::FileFaultInjector faults;
    // The filter confines the fault to this file. The results below show which write is hit: the
    // first passes, the second comes up short and the third passes again.
    faults.setPathFilter("out.bin");
    faults.shortenWrite(2, 1);
    platform::setFileFaultHook(&faults);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(stream.write(bytes, 0, 2), 2u);
    // A short write counts as a complete failure: 0 is reported, not the part that may have
    // reached the file.
    EXPECT_EQ(stream.write(bytes, 2, 2), 0u) << "the short write fails";
    EXPECT_EQ(stream.writeByte(9), 1) << "the next write goes through";
    stream.close();
    // The failed write did not move the position, so the next one lands where it began.
    EXPECT_EQ(filetest::readHostFile(m_folder / "out.bin"), (std::vector<uint8_t>{1, 2, 9}));
}

TEST_F(StreamTest, OutputStreamOnADriveThatCannotWriteFailsToOpen) {
    // The letter is mapped before the new system is created. The fixture's system is replaced
    // because this case needs its own device configuration.
    ASSERT_TRUE(platform::mapDriveLetter(u'Y', m_folder.c_str(), platform::kDriveCdrom));
    m_system->release();
    // Cleared at once so that TearDown does not release the old system a second time if the
    // creation below fails.
    m_system = nullptr;
    const S_SYSTEM_DESC desc(S_FILE_DEVICE_CONFIG(0x20003, 4, 2, 1, 0, 0), nullptr);
    m_system = createSystemWithAllocator(&m_heap, &desc);
    ASSERT_NE(m_system, nullptr);
    // Registering the alias on the read-only drive succeeds; the refusal comes when the output
    // stream is opened.
    ASSERT_EQ(m_system->getFileDevice()->registerAlias("Y:\\", "DISC:", 0), kFileOk);
    CSimpleFileOutputStream stream;
    EXPECT_FALSE(stream.open("DISC:out.bin", 0, 2, 0));
    // Takes the letter away again so that the mapping does not reach later tests.
    platform::mapDriveLetter(u'Y', nullptr, 0);
}

TEST_F(StreamTest, TextDumpGathersUpToItsThresholdAndCutsLongPrints) {
    CTextDumpFile dump;
    dump.print("%d", 1);
    EXPECT_EQ(dump.getBuffered(), 0u) << "nothing gathers without a file";
    // A bare name without an alias ends up in the folder mounted as ROOT:, as the host-side reads
    // below show.
    ASSERT_TRUE(dump.open("dump.txt"));
    // Exactly the longest print that is not cut. Reaching the threshold exactly also needs
    // kFlushThreshold to be a multiple of kPrintLimit.
    const std::string piece(CTextDumpFile::kPrintLimit, 'a');
    for (size_t written = 0; written < CTextDumpFile::kFlushThreshold; written += piece.size())
        dump.print("%s", piece.c_str());
    EXPECT_EQ(dump.getBuffered(), CTextDumpFile::kFlushThreshold) << "exactly the threshold stays gathered";
    EXPECT_TRUE(filetest::readHostFile(m_folder / "dump.txt").empty());
    // The threshold is inclusive: filling up to it writes nothing, and going past it writes the
    // whole buffer, the new character included.
    dump.print("%c", 'b');
    EXPECT_EQ(dump.getBuffered(), 0u);
    std::vector<uint8_t> bytes = filetest::readHostFile(m_folder / "dump.txt");
    ASSERT_EQ(bytes.size(), CTextDumpFile::kFlushThreshold + 1) << "one character more writes everything";
    EXPECT_EQ(bytes.back(), 'b');

    // A print longer than the limit keeps its first kPrintLimit characters.
    dump.print("%s%s", piece.c_str(), "tail");
    dump.print("\n");
    dump.close();
    bytes = filetest::readHostFile(m_folder / "dump.txt");
    // The earlier flush gives threshold + 1 bytes, the cut print adds kPrintLimit, and the newline
    // adds one. "tail" is lost entirely, so the byte before the newline is an 'a'. The last two
    // prints reach the file through close.
    ASSERT_EQ(bytes.size(), CTextDumpFile::kFlushThreshold + 1 + CTextDumpFile::kPrintLimit + 1);
    EXPECT_EQ(bytes[bytes.size() - 2], 'a');
    EXPECT_EQ(bytes.back(), '\n');
    EXPECT_FALSE(dump.isOpen());
}

TEST_F(StreamTest, PadLogRecordsRoundTripAndAnIncompleteRecordFails) {
    // Record r starts at r * 16 (0, 16, 32), so records that are swapped or shifted cannot compare
    // equal below.
    uint8_t states[3][kPadLogStateBytes];
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < int(kPadLogStateBytes); ++i)
            states[r][i] = uint8_t(r * 16 + i);
    CPadLogWriter writer;
    ASSERT_TRUE(writer.create());
    EXPECT_FALSE(writer.writeRecord(0, states[0])) << "no stream yet";
    CSimpleFileOutputStream out;
    ASSERT_TRUE(out.open("ROOT:padlog.dat", kOpenWrite | kOpenCreate, 2, 0));
    writer.setStream(&out);
    EXPECT_TRUE(writer.hasStream());
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(writer.writeRecord(r, states[r]));
    // The writer is handed a pointer to a local stream, so it is detached before that stream is
    // closed.
    writer.setStream(nullptr);
    out.close();
    writer.release();
    auto file = filetest::readHostFile(m_folder / "padlog.dat");
    ASSERT_EQ(file.size(), 3 * kPadLogRecordBytes);
    EXPECT_EQ(file[16], 1) << "the pad index, little-endian";

    // A record cut short at the end of the log.
    file.resize(file.size() - 5);
    // The stream reads from the vector, so the cut must come before setBuffer, and the vector must
    // stay unchanged until the reader is done.
    CByteArrayInputStream in;
    ASSERT_TRUE(in.setBuffer(file.data(), 0, file.size()));
    CPadLogReader reader;
    ASSERT_TRUE(reader.create());
    reader.setStream(&in);
    uint8_t state[kPadLogStateBytes];
    for (int r = 0; r < 2; ++r) {
        // The second record was written for pad 1, yet reading with 0 succeeds: the argument does
        // not select records, which come back in file order.
        ASSERT_TRUE(reader.readRecord(0, state));
        EXPECT_EQ(std::memcmp(state, states[r], kPadLogStateBytes), 0);
    }
    EXPECT_FALSE(reader.readRecord(0, state));
    reader.release();
}

TEST_F(StreamTest, NormalFileRefusesASecondOpenUntilClosed) {
    filetest::writeHostFile(m_folder / "a.bin", filetest::pattern(50));
    CNormalFile file;
    uint64_t count = 0;
    uint8_t out[64];
    // With a device present, an unopened file answers "not open"; without one, the same call
    // answers "no device" (see the last test).
    EXPECT_EQ(file.read(out, 1, &count, false), kFileErrNotOpen);
    EXPECT_EQ(file.getPriority(), 2);
    ASSERT_EQ(file.open("ROOT:a.bin", kOpenRead, 2, 0, false), kFileOk);
    EXPECT_EQ(file.open("ROOT:a.bin", kOpenRead, 2, 0, false), kFileErrAlreadyOpen);
    // The refused second open left the first intact: the file can still seek, and its end is at
    // 50.
    EXPECT_EQ(file.seekToEnd(), kFileOk);
    EXPECT_EQ(file.getPosition(), 50u);
    EXPECT_EQ(file.rewind(), kFileOk);
    // Asking for 64 of 50 bytes is not an error. The shortfall shows in count, so callers must
    // check it beside the result.
    EXPECT_EQ(file.read(out, 64, &count, false), kFileOk);
    EXPECT_EQ(count, 50u);
    S_FILE_INFO info;
    EXPECT_EQ(file.getInfo(&info), kFileOk);
    // The reported path is normalised: a slash is inserted after the alias, although the file was
    // opened without one.
    EXPECT_STREQ(info.path, "ROOT:/a.bin");
    CNormalFile range;
    EXPECT_EQ(range.openSubRange(file, 10, 20, kOpenRead, 2), kFileOk);
    EXPECT_EQ(range.getSize(), 20u);
    // Closing the parent succeeds while the sub-range is open, and the same object can then be
    // opened again.
    EXPECT_EQ(file.close(false), kFileOk);
    EXPECT_EQ(file.getHandle(), 0u);
    EXPECT_EQ(file.open("ROOT:a.bin", kOpenRead, 2, 0, false), kFileOk);
    // The range is still open; its destructor aborts and closes it.
}

TEST_F(StreamTest, FileFindNamesItsEntries) {
    std::filesystem::create_directories(m_folder / "data");
    filetest::writeHostFile(m_folder / "data/a.xml", {1});
    CFileFind find;
    EXPECT_EQ(find.getPath(), nullptr);
    EXPECT_EQ(find.findNext(false), kFileErrNotOpen);
    ASSERT_EQ(find.findFirst("ROOT:data/*", 0, 2, false), kFileOk);
    EXPECT_EQ(find.findFirst("ROOT:data/*", 0, 2, false), kFileErrAlreadyOpen);
    std::vector<std::string> names;
    std::vector<bool> dots;
    // findFirst already delivers an entry, so the loop reads before it advances; a while loop
    // would lose ".".
    do {
        names.push_back(find.getFileName());
        dots.push_back(find.isDotEntry());
    } while (find.findNext(false) == kFileOk);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a.xml"}));
    EXPECT_EQ(dots, (std::vector<bool>{true, true, false}));
    // The search has run out, but the find object still describes the last entry it delivered.
    EXPECT_STREQ(find.getPath(), "ROOT:/data/a.xml");
    EXPECT_FALSE(find.isDirectory());
    EXPECT_FALSE(find.hasKindFlag4());
    // Running out of entries does not close the search; the handle goes back to 0 with this call.
    EXPECT_EQ(find.close(false), kFileOk);
    EXPECT_EQ(find.getHandle(), 0u);
}

// Uses no fixture, so no engine system exists here; this relies on the earlier tests having
// released theirs.
TEST(StreamWithoutDevice, FileObjectsReportTheMissingDevice) {
    CNormalFile file;
    EXPECT_EQ(file.open("ROOT:a.bin", kOpenRead, 2, 0, false), kFileErrNoDevice);
    uint64_t count = 0;
    // The missing device is reported ahead of the file not being open.
    EXPECT_EQ(file.read(&count, 1, &count, false), kFileErrNoDevice);
    EXPECT_EQ(file.getSize(), 0u);
    CFileFind find;
    EXPECT_EQ(find.findFirst("ROOT:*", 0, 2, false), kFileErrNoDevice);
    CPadLogWriter writer;
    EXPECT_FALSE(writer.create());
}
