// The object arena of layouts and the object allocator over it: the arena's layout in its block,
// refused sizes, the one-way switch to the general allocator, free sizes and the lifetime of
// part records against the layout that made them.
#include <gtest/gtest.h>

#include <cstdint>

#include "LayoutTestSupport.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutObjectMemory.h"

using vxgl::scl::prvt::CSharedMemory;
using vxgl::scl::prvt::S_OBJECT_MEMORY_OWNER;
using vxgl::scl::prvt::S_PART_RECORD;
using vxgl::scl::prvt::S_SHARED_MEMORY_ALLOCATOR;

// In these cases the data starts at 64 or at the alignment, whichever is larger, and the size is
// rounded up to the alignment. So 100 bytes at 16 give 112 bytes at offset 64, while 100 bytes at
// 128 give 128 bytes at offset 128.
TEST(LayoutObjectMemory, TheDataAreaFollowsTheHeaderUnitsAndCoversTheSize) {
    scltest::TestHeap heap(1u << 20);
    struct Case {
        uint64_t size, alignment, dataOffset, dataSize;
    };
    for (const Case& c : {Case{100, 16, 64, 112}, Case{100, 1, 64, 100}, Case{1, 64, 64, 64},
                          Case{100, 128, 128, 128}, Case{16, 32, 64, 32}}) {
        CSharedMemory* arena = CSharedMemory::create(heap.get(), c.size, c.alignment);
        ASSERT_NE(arena, nullptr) << c.size << " at " << c.alignment;
        const auto* block = reinterpret_cast<const uint8_t*>(arena);
        EXPECT_EQ(uint64_t(arena->getDataArea() - block), c.dataOffset) << c.size << " at " << c.alignment;
        EXPECT_EQ(arena->getDataSize(), c.dataSize);
        EXPECT_EQ(arena->getCapacity(), c.dataSize);
        EXPECT_EQ(arena->getUsed(), 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.alignment, 0u);
        EXPECT_EQ(arena->getRefCount(), 1);
        arena->release();
    }
    // create hands out one reference, so the single release in each turn of the loop is enough to
    // return the block.
    EXPECT_EQ(heap.usedBlocks(), 0);
}

TEST(LayoutObjectMemory, SizesAndAlignmentsThatCannotMakeABlockAreRefused) {
    scltest::SystemTestAllocator system;
    EXPECT_EQ(CSharedMemory::create(&system, 0, 16), nullptr) << "a block of no data";
    EXPECT_EQ(CSharedMemory::create(&system, 100, 0), nullptr);
    EXPECT_EQ(CSharedMemory::create(&system, 100, 24), nullptr) << "not a power of two";
    // The next multiple of 16 above UINT64_MAX would be 2^64, which does not fit in 64 bits.
    EXPECT_EQ(CSharedMemory::create(&system, UINT64_MAX, 16), nullptr) << "the rounding overflows";
    // This size still rounds up to 2^64 - 16 without overflow; it is the 64 header bytes added to
    // it that go past 64 bits.
    EXPECT_EQ(CSharedMemory::create(&system, UINT64_MAX - 20, 16), nullptr) << "header plus data overflows";
    EXPECT_EQ(system.usedBlocks(), 0);
    scltest::TestHeap heap(1u << 16);
    // The arguments are valid here, but a 64 KiB heap cannot serve 1 MiB, so create has to pass
    // the allocator's failure on as null.
    EXPECT_EQ(CSharedMemory::create(heap.get(), 1u << 20, 16), nullptr) << "the allocator refuses";
}

TEST(LayoutObjectMemory, OneRequestThatDoesNotFitSwitchesToTheGeneralAllocatorForGood) {
    scltest::SystemTestAllocator system;
    CSharedMemory* arena = CSharedMemory::create(&system, 64, 16);
    S_SHARED_MEMORY_ALLOCATOR objects;
    objects.init(arena, &system);
    // init has taken a reference for the object allocator, so the creator's can go at once. The
    // count of 2 further down relies on this.
    arena->release();
    EXPECT_EQ(objects.mode, S_SHARED_MEMORY_ALLOCATOR::kModeArena);

    S_OBJECT_MEMORY_OWNER first;
    void* small = objects.allocateAligned(8, 16, &first);
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(first.isArena());
    EXPECT_EQ(arena->getRefCount(), 2) << "the allocator and the object";

    S_OBJECT_MEMORY_OWNER big;
    // After the 8 bytes the next multiple of 16 is offset 16, which leaves 48 of the 64 bytes. A
    // request for 100 cannot fit there, and that failure is what changes the mode.
    void* large = objects.allocateAligned(100, 16, &big);
    ASSERT_NE(large, nullptr);
    EXPECT_FALSE(big.isArena());
    EXPECT_EQ(big.allocator, &system);
    EXPECT_EQ(objects.mode, S_SHARED_MEMORY_ALLOCATOR::kModeGeneral);

    S_OBJECT_MEMORY_OWNER later;
    void* fits = objects.allocate(8, &later);
    ASSERT_NE(fits, nullptr);
    EXPECT_FALSE(later.isArena()) << "the arena had room, but the allocator never goes back";
    EXPECT_EQ(arena->getUsed(), 16u) << "the failed request still took its alignment gap";

    // Each block goes back through the owner record that was filled when it was allocated, because
    // the record says whether to free through the system allocator or to drop a reference on the
    // arena.
    later.giveBack(fits);
    big.giveBack(large);
    first.giveBack(small);
    // This drops the last arena reference, since the object's went with the line before.
    objects.release();
    EXPECT_EQ(system.usedBlocks(), 0) << "the arena went with its last reference";
}

TEST(LayoutObjectMemory, FreeSizeFallsByTheRequestAndItsAlignmentGap) {
    scltest::SystemTestAllocator system;
    CSharedMemory* arena = CSharedMemory::create(&system, 256, 16);
    S_SHARED_MEMORY_ALLOCATOR objects;
    objects.init(arena, &system);
    arena->release();
    S_OBJECT_MEMORY_OWNER owners[3];
    EXPECT_EQ(objects.getFreeSize(), 256u);
    ASSERT_NE(objects.allocate(5, &owners[0]), nullptr);
    EXPECT_EQ(objects.getFreeSize(), 251u);
    ASSERT_NE(objects.allocateAligned(16, 16, &owners[1]), nullptr);
    EXPECT_EQ(objects.getFreeSize(), 251u - 11u - 16u) << "11 bytes of gap up to the next 16";
    // Offset 32 is reached by now, so 224 bytes are left and 300 must come from the general
    // allocator.
    void* general = objects.allocateAligned(300, 16, &owners[2]);
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(objects.mode, S_SHARED_MEMORY_ALLOCATOR::kModeGeneral);
    owners[2].giveBack(general);
    // An arena owner gives back a reference and not a piece of memory, so it needs no address.
    // Skipping these two calls would leave the arena block in use at the end.
    owners[1].giveBack(nullptr);
    owners[0].giveBack(nullptr);
    objects.release();
    EXPECT_EQ(system.usedBlocks(), 0);
}

TEST(LayoutObjectMemory, AnArenaPartRecordOutlivesItsLayoutAndTakesTheBlockWithIt) {
    scltest::SystemTestAllocator system;
    scltest::ScopedLayoutResources scope(&system);
    // Counted after the scope is set up, so that blocks the scope may hold do not enter the
    // comparison.
    const int64_t before = system.usedBlocks();
    vxgl::scl::CLayout* layout = vxgl::scl::CLayout::create(&system, nullptr, nullptr, 1024, false);
    ASSERT_NE(layout, nullptr);
    S_PART_RECORD* part = layout->getObjectMemory().allocatePart();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->ownerKind, S_PART_RECORD::kOwnerArena);
    EXPECT_EQ(part->words[0] | part->words[1] | part->words[2], 0u);
    part->words[1] = 7;
    // The test's only reference to the layout ends here. The part's own arena reference is what
    // keeps the block, so the part can still be read below.
    layout->release();
    EXPECT_GT(system.usedBlocks(), before) << "the part holds the arena";
    EXPECT_EQ(part->words[1], 7u) << "its memory is still there";
    // releasePart is called without an allocator object, as the layout that contained it is gone;
    // the record's ownerKind carries what is needed.
    S_SHARED_MEMORY_ALLOCATOR::releasePart(part);
    EXPECT_EQ(system.usedBlocks(), before);

    // Once the arena is spent a part record is the general allocator's and freed through it.
    vxgl::scl::CLayout* small = vxgl::scl::CLayout::create(&system, nullptr, nullptr, 1, false);
    S_OBJECT_MEMORY_OWNER filler;
    // 4096 bytes do not fit the arena of this layout, so this request makes the switch before the
    // part is allocated.
    void* spent = small->getObjectMemory().allocate(4096, &filler);
    S_PART_RECORD* general = small->getObjectMemory().allocatePart();
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->ownerKind, S_PART_RECORD::kOwnerAllocator);
    // Both general blocks are freed after the layout and do not depend on its arena.
    small->release();
    S_SHARED_MEMORY_ALLOCATOR::releasePart(general);
    filler.giveBack(spent);
    EXPECT_EQ(system.usedBlocks(), before);
}
