// Stream files: memory and disk opens, the result codes, positional reads and the reference hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../StreamTestSupport.h"
#include "platform/files/Files.h"
#include "vxsl/streams/CVxslStrFile.h"

namespace {

// Counts how often the base class calls each hook, which happens inside addRef and release.
class CountingFile final : public CVxslStrFile {
public:
    int first = 0;
    int last = 0;

protected:
    void onFirstReference() override { ++first; }
    void onLastRelease() override { ++last; }
};

TEST(StreamFileTest, MemoryFileCodesAndReads) {
    const uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CVxslStrFile file;
    uint8_t out[8] = {};
    // The 99 shows that the call writes the system error itself. Result -3 means that no file is
    // open; the system was not involved, so the error is 0.
    int32_t sysError = 99;
    EXPECT_EQ(file.read(out, 1, 0, &sysError), -3);
    EXPECT_EQ(sysError, 0);
    EXPECT_EQ(file.openMemory(nullptr, 8), -5);
    ASSERT_EQ(file.openMemory(block, sizeof block), 0);
    EXPECT_EQ(file.getMediaKind(), CVxslStrFile::kMediaMemory);
    EXPECT_TRUE(file.isMemory());
    // A second open is refused and leaves the first in place, as the size of 8 shows.
    EXPECT_EQ(file.openMemory(block, 4), -8);
    EXPECT_EQ(file.getSize(), 8u);

    EXPECT_EQ(file.read(nullptr, 1, 0), -5);
    EXPECT_EQ(file.read(out, 0, 1000), 0); // nothing asked, nothing checked
    // Three bytes from offset 5 end exactly at the size of 8, the last read that fits.
    EXPECT_EQ(file.read(out, 3, 5), 0);
    EXPECT_EQ(std::memcmp(out, block + 5, 3), 0);
    // The fill shows that the refused reads leave the buffer alone. The first would end at 5 + 4 =
    // 9, one byte too far; in the second, the largest offset plus 2 wraps round to 1.
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(file.read(out, 4, 5), -5);
    EXPECT_EQ(file.read(out, 2, ~uint64_t(0)), -5); // an offset whose sum with the size wraps
    EXPECT_EQ(out[0], 0xEE);
    // A memory file gives out addresses inside the caller's own block, so the block must outlive
    // the open file.
    EXPECT_EQ(file.getPointer(2), block + 2);

    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(file.getMediaKind(), 0);
    // Closing again is harmless and gives 0 as well.
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(file.getMediaKind(), 0);
}

TEST(StreamFileTest, DiskFileOpensOnceAndReadsAtOffsets) {
    std::vector<uint8_t> bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 3);
    const std::string path = streamtest::tempFile("stream_file_disk.bin", bytes);
    const std::string other = streamtest::tempFile("stream_file_other.bin", {1, 2});
    CVxslStrFile file;
    int32_t sysError = 0;
    EXPECT_EQ(file.openFileA(nullptr), -5);
    EXPECT_EQ(file.openFileA((path + ".missing").c_str(), &sysError), -9);
    EXPECT_NE(sysError, 0);
    ASSERT_EQ(file.openFileA(path.c_str()), 0);
    EXPECT_FALSE(file.isMemory());
    EXPECT_EQ(file.getPointer(0), nullptr);
    // Host paths have the form of the host root's drive, a fixed disk.
    EXPECT_EQ(file.getMediaKind(), CVxslStrFile::kMediaFixedDisk);
    EXPECT_EQ(file.openFileA(other.c_str()), -8);
    EXPECT_EQ(file.getSize(), 1000u);
    uint8_t out[4] = {};
    ASSERT_EQ(file.read(out, 4, 500), 0);
    // Byte 500 holds 1500 cut to eight bits, which is 220.
    EXPECT_EQ(out[0], uint8_t(500 * 3));
    // The read would end at 1002 of 1000 bytes. A disk file answers -10 to this, where a memory
    // file answers -5.
    EXPECT_EQ(file.read(out, 4, 998), -10);
    EXPECT_EQ(file.read(out, 0, 5000), 0);
    EXPECT_EQ(file.getReadState(), 2);
    EXPECT_EQ(file.setReadPriority(1), -11);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(file.read(out, 1, 0), -3);
}

TEST(StreamFileTest, MediaKindFollowsTheDriveType) {
    // All three letters are mapped to the folder with this one file, so a different media kind can
    // come only from the drive type.
    streamtest::tempFile("stream_file_drive.bin", {1, 2, 3});
    const struct {
        char16_t letter;
        uint32_t driveType;
        int32_t kind;
    } cases[] = {
        {u'Q', platform::kDriveCdrom, CVxslStrFile::kMediaOptical},
        {u'R', platform::kDriveRemote, CVxslStrFile::kMediaOther},
        {u'S', platform::kDriveFixed, CVxslStrFile::kMediaFixedDisk},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::mapDriveLetter(c.letter, streamtest::scratchFolder().c_str(), c.driveType));
        const char16_t path[] = {c.letter, u':', u'\\', u's', u't', u'r', u'e', u'a', u'm', u'_', u'f', u'i', u'l',
                                 u'e', u'_', u'd', u'r', u'i', u'v', u'e', u'.', u'b', u'i', u'n', 0};
        CVxslStrFile file;
        EXPECT_EQ(file.openFileW(path), 0);
        EXPECT_EQ(file.getMediaKind(), c.kind) << char(c.letter);
        // Takes the mapping away again, so the letter does not stay behind for other tests.
        platform::mapDriveLetter(c.letter, nullptr, 0);
    }
}

TEST(StreamFileTest, ReferenceHooksRunOncePerEdge) {
    CountingFile file;
    EXPECT_FALSE(file.isReferenced());
    EXPECT_EQ(file.addRef(), 1);
    EXPECT_EQ(file.addRef(), 2);
    EXPECT_TRUE(file.isReferenced());
    EXPECT_EQ(file.release(), 1);
    // Going from two references to one is no edge, so the last hook has not run yet.
    EXPECT_EQ(file.last, 0);
    EXPECT_EQ(file.release(), 0);
    EXPECT_EQ(file.first, 1);
    EXPECT_EQ(file.last, 1);
}

} // namespace
