// ByteBuffer: sizes, fill, growth that keeps the contents, and the choice of framework heap.
#include <gtest/gtest.h>

#include <cstring>

#include "../../../framework/HeapTestSupport.h"
#include "data/files/ByteBuffer.h"

namespace {

TEST(ByteBuffer, ResizeFillsAndGrowsKeepingContents) {
    ByteBuffer buffer;
    EXPECT_EQ(buffer.data(), nullptr);
    ASSERT_TRUE(buffer.resize(4, 0x11));
    EXPECT_EQ(buffer.capacity(), 4u);
    std::memcpy(buffer.data(), "abcd", 4);
    ASSERT_TRUE(buffer.resize(10, 0x22)); // beyond the capacity: grows
    EXPECT_EQ(buffer.capacity(), 10u);
    EXPECT_EQ(std::memcmp(buffer.data(), "abcd\x22\x22\x22\x22\x22\x22", 10), 0);
    ASSERT_TRUE(buffer.resize(2));
    EXPECT_EQ(buffer.capacity(), 10u);
    ASSERT_TRUE(buffer.resize(3, 0x33)); // refills from the new size on
    EXPECT_EQ(buffer.data()[2], 0x33);

    ASSERT_TRUE(buffer.reserve(100)); // old storage freed, size reset
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.capacity(), 100u);
    buffer.release();
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(buffer.capacity(), 0u);
}

TEST(ByteBuffer, ClearKeepsStorageAndAppendCopiesAfterTheSize) {
    ByteBuffer buffer;
    EXPECT_TRUE(buffer.isEmpty());
    ASSERT_TRUE(buffer.resize(32, 0));
    EXPECT_EQ(buffer[31], 0);
    buffer[0] = 9;
    buffer.clear();
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(buffer.capacity(), 32u);
    ASSERT_TRUE(buffer.resize(4, 0)); // cleared bytes are filled again
    EXPECT_EQ(buffer[0], 0);

    ByteBuffer tail;
    ASSERT_TRUE(tail.resize(3, 0x5A));
    ASSERT_TRUE(buffer.append(tail));
    EXPECT_EQ(buffer.size(), 7u);
    EXPECT_EQ(std::memcmp(buffer.data(), "\0\0\0\0\x5A\x5A\x5A", 7), 0);
    ASSERT_TRUE(buffer.append(buffer)); // a buffer may append itself
    EXPECT_EQ(buffer.size(), 14u);
    EXPECT_EQ(std::memcmp(buffer.data() + 7, "\0\0\0\0\x5A\x5A\x5A", 7), 0);
}

TEST(ByteBuffer, TakesTheFirstFrameworkHeapWithRoom) {
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    vxgl::IMemoryAllocator* vxglSystem = getHeapByKind(ambrix::HEAP_KIND_VXGL_SYSTEM);
    vxgl::IMemoryAllocator* user = getHeapByKind(ambrix::HEAP_KIND_USER);
    {
        ByteBuffer buffer;
        ASSERT_TRUE(buffer.reserve(4096));
        EXPECT_EQ(buffer.heap(), vxglSystem);
        EXPECT_EQ(vxglSystem->getAllocTag(buffer.data())->category, vxgl::ALLOC_CATEGORY_RAW);

        ByteBuffer userBuffer;
        userBuffer.setFirstHeapIndex(2);
        ASSERT_TRUE(userBuffer.resize(100, 7));
        EXPECT_EQ(userBuffer.heap(), user);

        // Too large for the first heap: the next one with room serves it.
        ByteBuffer filler;
        ASSERT_TRUE(filler.reserve(uint32_t(vxglSystem->getLargestFreeSize() - 64)));
        ByteBuffer next;
        ASSERT_TRUE(next.reserve(8192));
        EXPECT_EQ(next.heap(), getHeapByKind(ambrix::HEAP_KIND_SYSTEM));

        // No heap has room: refused, and the buffer is empty.
        ByteBuffer huge;
        EXPECT_FALSE(huge.reserve(64u << 20));
        EXPECT_EQ(huge.data(), nullptr);
        // Growth that cannot be had leaves the buffer as it was.
        EXPECT_FALSE(userBuffer.resize(64u << 20));
        EXPECT_EQ(userBuffer.size(), 100u);
        EXPECT_EQ(userBuffer.data()[99], 7);
    }
    EXPECT_EQ(vxglSystem->getUsedBlockCount(), 0);
    EXPECT_EQ(user->getUsedBlockCount(), 0);
}

} // namespace
