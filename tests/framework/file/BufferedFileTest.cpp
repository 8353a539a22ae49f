// Whole-file reads: the buffered memory stream (archives first, then the disk, bounded cursors)
// and the shared file objects of the open-files table.
#include "PackArchiveTestSupport.h"

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/file/AXFileObject.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"

using namespace ambrix;
using packtest::input;

namespace {

class BufferedFileTest : public packtest::FileSystemTest {};

// Adds the open-files table to the file system fixture. The table lives on the system heap, so it
// is set up after the base class and shut down before it. The stream tests above work without it.
class FileObjectTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        ASSERT_TRUE(initFileSystem(getHeapByKind(HEAP_KIND_VXGL_SYSTEM)));
    }
    void TearDown() override {
        shutdownFileSystem();
        packtest::FileSystemTest::TearDown();
    }
};

} // namespace

TEST_F(BufferedFileTest, TenByteFileKeepsEveryCursorInBounds) {
    writeFile("ten.bin", packtest::bytesOf("0123456789"));
    AXBufferedFileInputStreamMemory stream;
    ASSERT_TRUE(stream.open("ROOT:/ten.bin"));
    EXPECT_TRUE(stream.isOpened());
    ASSERT_EQ(stream.getSize(), 10u);

    // Zeroed and one byte longer than the file, so that the text read at the end is terminated for
    // the comparison.
    char out[11] = {};
    stream.setPosition(8);
    // Four bytes from position 8 would end at 12 in a file of 10. The read gives nothing and
    // leaves the cursor alone, so a smaller read can follow.
    EXPECT_EQ(stream.read(out, 0, 4), 0u) << "no partial reads";
    EXPECT_EQ(stream.getPosition(), 8u);
    // The second argument is an offset into the destination: the bytes land in out[1] and out[2].
    EXPECT_EQ(stream.read(out, 1, 2), 2u);
    EXPECT_EQ(std::string(out + 1, 2), "89");
    stream.seek(0, 2);
    EXPECT_EQ(stream.getPosition(), 9u) << "origin 2 is the last byte";
    stream.seek(5, 0);
    EXPECT_EQ(stream.getPosition(), 0u) << "origin 0 ignores the offset";
    stream.seek(3, 1);
    EXPECT_EQ(stream.getPosition(), 3u);
    // Origin 1 counts from the cursor: 3 - 5 would be -2, which must stop at 0 and not wrap to a
    // huge unsigned position.
    stream.seek(-5, 1);
    EXPECT_EQ(stream.getPosition(), 0u) << "held at the start";
    stream.seek(50, 1);
    EXPECT_EQ(stream.getPosition(), 10u) << "held at the end";
    EXPECT_EQ(stream.setPosition(400), 10u);
    stream.setPosition(7);
    EXPECT_EQ(stream.skip(100), 3u) << "skip answers the distance really moved";
    uint8_t byte = 0;
    EXPECT_EQ(stream.readByte(&byte), 0);
    stream.setPosition(0);
    EXPECT_EQ(stream.read(out, 0, 10), 10u);
    EXPECT_STREQ(out, "0123456789");

    // Counted while the stream still holds its data, so that the close must lower it by exactly
    // one block.
    const int64_t blocks = getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM);
    stream.close();
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM), blocks - 1) << "close frees the data";
    EXPECT_EQ(stream.getSize(), 0u);
    EXPECT_EQ(stream.read(out, 0, 1), 0u);
}

TEST_F(BufferedFileTest, EmptyAndMissingFiles) {
    writeFile("empty.bin", {});
    AXBufferedFileInputStreamMemory stream;
    // An empty file makes open fail just as a missing one does; isOpened tells the two apart.
    EXPECT_FALSE(stream.open("ROOT:/empty.bin"));
    EXPECT_TRUE(stream.isOpened()) << "found, but there is nothing to hold";
    // One byte before the end of an empty file would be -1, so the position has to be held at 0.
    stream.seek(0, 2);
    EXPECT_EQ(stream.getPosition(), 0u) << "the end of an empty file is 0";
    uint8_t byte = 0;
    EXPECT_EQ(stream.readByte(&byte), 0);

    const int64_t blocks = getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM);
    // Reopening with a missing name must also clear the opened state left by the empty file.
    EXPECT_FALSE(stream.open("ROOT:/missing.bin"));
    EXPECT_FALSE(stream.isOpened());
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM), blocks);
}

TEST_F(BufferedFileTest, ArchiveCopyWinsOverTheDisk) {
    writeFile("data/shared.txt", packtest::bytesOf("disk copy"));
    // The archive stores the name with backslashes and in lower case, while the request uses
    // slashes and capitals. Finding it shows that the lookup ignores both differences.
    const std::string path = writeArchive("p.pak", {input("\\data\\shared.txt", "archive copy")}, true);
    ASSERT_TRUE(mountArchive(0, path.c_str()));
    // The open count is shared by the streams of the whole program, so only the difference is
    // compared.
    const uint32_t opens = AXBufferedFileInputStreamMemory::getOpenCount();
    AXBufferedFileInputStreamMemory stream;
    ASSERT_TRUE(stream.open("ROOT:/Data/Shared.txt"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.getData()), stream.getSize()), "archive copy");
    EXPECT_EQ(stream.getArchiveMode(), AXPackArchive::kModeOnDemand);
    EXPECT_EQ(AXBufferedFileInputStreamMemory::getOpenCount(), opens + 1);
    // Opening again replaces the data without leaking the first buffer.
    const int64_t blocks = getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM);
    ASSERT_TRUE(stream.open("ROOT:/data/shared.txt"));
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM), blocks);
}

TEST_F(BufferedFileTest, FilesOverTheSizeLimitAreRefusedByNameBeforeAnythingIsTaken) {
    writeFile("loose.bin", packtest::bytesOf("0123456789"));
    const std::string path = writeArchive("p.pak", {input("\\packed.bin", "0123456789")}, true);
    ASSERT_TRUE(mountArchive(0, path.c_str()));
    // One file comes from the disk and one from the archive, and both routes have to apply the
    // limit.
    for (const char* name : {"ROOT:/loose.bin", "ROOT:/packed.bin"}) {
        SCOPED_TRACE(name);
        AXBufferedFileInputStreamMemory stream;
        EXPECT_EQ(stream.getSizeLimit(), AXBufferedFileInputStreamMemory::kDefaultMaxFileBytes);
        stream.setSizeLimit(9);
        const int64_t blocks = getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM);
        // Blocks and bytes are both noted, since a block that merely grew would not change the
        // count.
        const uint64_t used = getHeapByKind(HEAP_KIND_VXGL_SYSTEM)->getUsedSize();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(stream.open(name));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, std::string("nerith: the file ") + name +
                            " is 10 bytes, more than the 9 bytes its reader takes; it was not read\n");
        EXPECT_FALSE(stream.isOpened()) << "a refused file is not an empty one";
        EXPECT_EQ(stream.getRefusedSize(), 10u);
        EXPECT_EQ(stream.getData(), nullptr);
        EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM), blocks);
        EXPECT_EQ(getHeapByKind(HEAP_KIND_VXGL_SYSTEM)->getUsedSize(), used);

        // The same stream is used again: a refusal does not stick, and a successful open clears
        // the refused size.
        stream.setSizeLimit(10);
        ASSERT_TRUE(stream.open(name)) << "a file of exactly the limit is read";
        EXPECT_EQ(stream.getSize(), 10u);
        EXPECT_EQ(stream.getRefusedSize(), 0u);
    }
}

// A reader that copies the bytes into operator new's heap has a file refused that the heap has
// no free block for; the small User heap stands in as that heap around the open.
TEST_F(BufferedFileTest, CopiesIntoOperatorNewsHeapAreRefusedWhenItHasNoRoom) {
    auto* user = static_cast<AXHeap*>(getHeapByKind(HEAP_KIND_USER));
    // One byte more than the whole User heap, so no free block in it can be large enough, whatever
    // is in use. The system heap must have room for the file, otherwise the refusal could come
    // from there.
    const uint64_t size = user->getMemorySize() + 1;
    ASSERT_LT(size, getHeapByKind(HEAP_KIND_VXGL_SYSTEM)->getLargestFreeSize())
        << "the staging heap takes it";
    writeFile("wide.bin", std::vector<uint8_t>(size_t(size), 7));
    AXBufferedFileInputStreamMemory stream;
    stream.setCopiedToDefaultHeap(true);
    testing::internal::CaptureStderr();
    // This program keeps the host's allocator: the User heap only stands in as operator new's heap.
    setDefaultHeap(user, user->getMemory(), user->getMemorySize());
    setOperatorNewUsesDefaultHeap(true);
    // Answers are kept in locals and checked once the heap settings are back. The refused size and
    // the data pointer have to be read before the second open, which replaces them.
    const bool opened = stream.open("ROOT:/wide.bin");
    const uint64_t refused = stream.getRefusedSize();
    const uint8_t* data = stream.getData();
    stream.setCopiedToDefaultHeap(false);
    const bool keptOpens = stream.open("ROOT:/wide.bin");
    setOperatorNewUsesDefaultHeap(false);
    setDefaultHeap(nullptr, nullptr, 0);
    // The capture spans both opens, so the exact comparison also shows that the second one prints
    // nothing.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened);
    EXPECT_EQ(refused, size);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(said, "nerith: the file ROOT:/wide.bin (" + std::to_string(size) +
                        " bytes) does not fit into the User heap now; it was not read\n");
    EXPECT_TRUE(keptOpens) << "a reader that keeps the staged bytes takes it";
    EXPECT_EQ(stream.getSize(), size);
}

// Objects are shared by file name without the directory, so b/voice.idx finds the object of
// a/voice.idx and gets its 11 bytes, not its own 5.
TEST_F(FileObjectTest, SameBaseNameSharesOneObject) {
    writeFile("a/voice.idx", packtest::bytesOf("voice index"));
    writeFile("b/voice.idx", packtest::bytesOf("other"));
    AXFileObject* first = openFileObject("a/voice.idx");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getId(), 1u) << "ids start at 1";
    EXPECT_EQ(first->getName(), "ROOT:a/voice.idx") << "a name without a prefix goes below ROOT:";
    EXPECT_EQ(first->getState(), AXFileObject::kStateReady);
    ASSERT_EQ(first->getFilled(), 11u) << "read whole on open";
    AXFileObject* second = openFileObject("ROOT:/b/voice.idx");
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->getReferences(), 2);
    EXPECT_EQ(first->getSize(), 11u) << "the second path is never read";
    // release answers the references that remain. At 0 the object leaves the table and the pointer
    // must not be used again.
    EXPECT_EQ(first->release(), 1);
    EXPECT_EQ(getFileObjectCount(), 1u);
    EXPECT_EQ(first->release(), 0);
    EXPECT_EQ(getFileObjectCount(), 0u);
}

TEST_F(FileObjectTest, IdsWrapTo10001AndMissingFilesAreEmptyObjects) {
    // Set just below the top of the 32-bit range, so that the next open wraps. The id goes on at
    // 10001, not at 0 or back at 1.
    setFileObjectIdCounter(0xFFFFFFFEu);
    AXFileObject* missing = openFileObject("ROOT:/none.bin");
    // A missing file still gives an object, ready and of size 0, so callers must look at the size
    // and not just for null. It is released like any other.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getId(), 10001u);
    EXPECT_EQ(missing->getSize(), 0u);
    EXPECT_EQ(missing->getState(), AXFileObject::kStateReady);
    uint8_t byte = 0;
    EXPECT_EQ(missing->read(&byte, 1), 0u) << "nothing to read past";
    updateFileObjects();
    EXPECT_EQ(missing->release(), 0);
    EXPECT_EQ(getFileObjectCount(), 0u);
}

TEST_F(FileObjectTest, CursorReadsStayInsideTheFile) {
    writeFile("text.bin", packtest::bytesOf("hello world"));
    AXFileObject* file = openFileObject("ROOT:/text.bin");
    ASSERT_NE(file, nullptr);
    std::string text;
    EXPECT_EQ(file->readString(text, 5), 5u);
    EXPECT_EQ(text, "hello");
    // advance answers the new position: 5 plus the skipped space is 6.
    EXPECT_EQ(file->advance(1), 6u);
    char rest[32] = {};
    // Unlike the memory stream, a file object gives what is left: 30 bytes are asked for and 5
    // arrive.
    EXPECT_EQ(file->read(rest, 30), 5u) << "cut at the end of the file";
    EXPECT_STREQ(rest, "world");
    EXPECT_EQ(file->advance(100), 11u);
    // The answer is the cursor after the read and not the length: 11 here although no character
    // was read, and the old text is cleared.
    EXPECT_EQ(file->readString(text, 4), 11u);
    EXPECT_EQ(text, "");
    file->release();
}
