// Layout allocator resources: zeroed fresh buffers, fallback to the global resource with the
// contents and the move home, failure without a global, heap resources freed in one piece.
#include <gtest/gtest.h>

#include <cstring>

#include "LayoutTestSupport.h"
#include "screenlayout/MemoryAllocatorRes.h"

using namespace vxgl::scl::prvt;

namespace {

struct AllocatorResFixture : ::testing::Test {
    scltest::TestHeap owner{1u << 20};
    scltest::TestHeap globalHeap{1u << 20};
};

bool allBytesAre(const void* block, uint8_t value, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] != value)
            return false;
    return true;
}

} // namespace

TEST_F(AllocatorResFixture, FreshBufferIsZeroedAndTaggedForTheLayoutLibrary) {
    scltest::ScopedLayoutResources scope(nullptr);
    CMemoryAllocatorRes* resource = sclCreateAllocatorRes(owner.get(), owner.get());
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->getRefCount(), 1);
    EXPECT_EQ(owner.get()->getAllocTag(resource)->category, 40);
    // Dirty a block, free it, and ask again: the same place comes back zeroed.
    void* dirty = owner.get()->allocate(200, {});
    std::memset(dirty, 0xAB, 200);
    owner.get()->free(dirty);
    S_SCL_ALLOCATOR_REF ref;
    sclSetAllocatorRef(&ref, resource);
    void* buffer = sclReallocate(&ref, nullptr, 200);
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(allBytesAre(buffer, 0, 200));
    EXPECT_EQ(owner.get()->getAllocTag(buffer)->category, 40);
    sclFree(&ref, buffer);
    sclFree(&ref, nullptr);
    sclReleaseAllocatorRef(&ref);
    sclReleaseAllocatorRef(&ref);  // preferred already null: nothing happens
    EXPECT_EQ(resource->getRefCount(), 1);
    resource->release();
}

TEST_F(AllocatorResFixture, FullPrivateHeapFallsBackWithContentsAndMovesHomeWhenItFits) {
    scltest::ScopedLayoutResources scope(globalHeap.get());
    CMemoryAllocatorRes* heapRes = sclCreateHeapAllocatorRes(owner.get(), 512);
    ASSERT_NE(heapRes, nullptr);
    S_SCL_ALLOCATOR_REF ref;
    sclSetAllocatorRef(&ref, heapRes);
    heapRes->release();
    auto* buffer = static_cast<uint8_t*>(sclReallocate(&ref, nullptr, 64));
    ASSERT_NE(buffer, nullptr);
    std::memset(buffer, 0x5A, 64);
    // Too big for the private heap: the buffer moves to the global with its bytes.
    auto* grown = static_cast<uint8_t*>(sclReallocate(&ref, buffer, 4096));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(ref.current, sclGetGlobalAllocatorRes());
    EXPECT_TRUE(allBytesAre(grown, 0x5A, 64));
    // The next request tries the private heap first; a size it holds brings the buffer home.
    auto* home = static_cast<uint8_t*>(sclReallocate(&ref, grown, 128));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(ref.current, ref.preferred);
    EXPECT_TRUE(allBytesAre(home, 0x5A, 64));
    sclFree(&ref, home);
    sclReleaseAllocatorRef(&ref);
}

TEST_F(AllocatorResFixture, FullPrivateHeapWithoutGlobalAnswersNullAndKeepsTheOldBuffer) {
    scltest::ScopedLayoutResources scope(nullptr);
    CMemoryAllocatorRes* heapRes = sclCreateHeapAllocatorRes(owner.get(), 512);
    S_SCL_ALLOCATOR_REF ref;
    sclSetAllocatorRef(&ref, heapRes);
    heapRes->release();
    auto* buffer = static_cast<uint8_t*>(sclReallocate(&ref, nullptr, 32));
    ASSERT_NE(buffer, nullptr);
    buffer[0] = 7;
    EXPECT_EQ(sclReallocate(&ref, buffer, 1 << 16), nullptr);
    EXPECT_EQ(ref.current, ref.preferred);
    EXPECT_EQ(buffer[0], 7);
    sclFree(&ref, buffer);
    sclReleaseAllocatorRef(&ref);
}

TEST_F(AllocatorResFixture, ZeroSizedHeapResourceSendsEveryBufferToTheGlobal) {
    scltest::ScopedLayoutResources scope(globalHeap.get());
    CMemoryAllocatorRes* heapRes = sclCreateHeapAllocatorRes(owner.get(), 0);
    ASSERT_NE(heapRes, nullptr);
    S_SCL_ALLOCATOR_REF ref;
    sclSetAllocatorRef(&ref, heapRes);
    heapRes->release();
    void* buffer = sclReallocate(&ref, nullptr, 16);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(ref.current, sclGetGlobalAllocatorRes());
    sclFree(&ref, buffer);
    sclReleaseAllocatorRef(&ref);
}

TEST_F(AllocatorResFixture, HeapResourceGoesBackInOneFreeAndSettingTheSameResourceKeepsIt) {
    scltest::ScopedLayoutResources scope(nullptr);
    const int64_t before = owner.usedBlocks();
    CMemoryAllocatorRes* heapRes = sclCreateHeapAllocatorRes(owner.get(), 4096);
    ASSERT_NE(heapRes, nullptr);
    EXPECT_EQ(owner.usedBlocks(), before + 1);
    S_SCL_ALLOCATOR_REF ref;
    sclSetAllocatorRef(&ref, heapRes);
    heapRes->release();
    sclSetAllocatorRef(&ref, ref.preferred);
    ASSERT_EQ(ref.preferred->getRefCount(), 1);
    // Buffers left in the private heap go with it.
    ASSERT_NE(sclReallocate(&ref, nullptr, 100), nullptr);
    sclReleaseAllocatorRef(&ref);
    EXPECT_EQ(owner.usedBlocks(), before);
}
