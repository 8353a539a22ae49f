// The cloth work arena: reservations, the shared block, pushes and pops, and the guard that keeps
// a reservation from replacing the block under a running step.
#include "vxgl/cloth/ClothWorkArena.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "cloth/ClothModelBuilder.h"

namespace cloth_arena_test {

using namespace vxgl;

TEST(ClothWorkArena, ReservationsMakeGrowAndKeepTheBlock) {
    clothtest::CountingAllocator heap;
    S_CLOTH_WORK_ARENA arena;
    S_CLOTH_ARENA_HANDLE handle;
    initArenaHandle(&handle, &arena);
    EXPECT_FALSE(reserveArena(&handle, 1000)) << "no allocator bound yet";
    setArenaAllocator(&handle, &heap);
    ASSERT_TRUE(reserveArena(&handle, 1000));
    // A request of 1000 bytes is raised to a block of 65536; the later 200000 lies above that and
    // is taken as it is.
    EXPECT_EQ(arena.capacity, 65536u);
    EXPECT_EQ(heap.getLastSize(), 65536u);
    ASSERT_TRUE(reserveArena(&handle, 200000));
    EXPECT_EQ(arena.capacity, 200000u) << "growing takes exactly the request";
    const uint8_t* block = arena.block;
    // A request that fits keeps the block but still counts as a use. Of the four reservations
    // asked for, three were granted, so users is 3: the refusal without an allocator left no count
    // behind.
    EXPECT_TRUE(reserveArena(&handle, 100000));
    EXPECT_EQ(arena.block, block);
    EXPECT_EQ(arena.capacity, 200000u);
    EXPECT_EQ(handle.users, 3u);
    EXPECT_EQ(heap.getUsedBlockCount(), 1);
    releaseArenaUse(&handle);
    EXPECT_EQ(handle.users, 2u);
    // Releasing the handle gives up its two remaining uses at once, with no releaseArenaUse for
    // each of them.
    releaseArenaHandle(&handle);
    EXPECT_EQ(heap.getUsedBlockCount(), 0);
}

TEST(ClothWorkArena, HandlesShareOneBlockAndTheLastFreesIt) {
    clothtest::CountingAllocator first, second;
    S_CLOTH_WORK_ARENA arena;
    S_CLOTH_ARENA_HANDLE a, b;
    initArenaHandle(&a, &arena);
    initArenaHandle(&b, &arena);
    setArenaAllocator(&a, &first);
    setArenaAllocator(&b, &second);
    EXPECT_EQ(b.allocator, &second);
    EXPECT_EQ(arena.allocator, &first) << "the arena keeps the allocator it was bound to";
    ASSERT_TRUE(reserveArena(&a, 5000));
    EXPECT_TRUE(reserveArena(&b, 3000));
    EXPECT_EQ(arena.refCount.load(), 2u);
    // Each handle has one granted reservation, so the block must survive a's release for b, though
    // it came from a's allocator.
    releaseArenaHandle(&a);
    EXPECT_NE(arena.block, nullptr);
    releaseArenaHandle(&b);
    EXPECT_EQ(arena.block, nullptr);
    EXPECT_EQ(arena.allocator, nullptr);
    EXPECT_EQ(first.getUsedBlockCount(), 0);
    // The capacity outlives the block: the next bound allocator gives a block of that size at once.
    S_CLOTH_ARENA_HANDLE c;
    initArenaHandle(&c, &arena);
    setArenaAllocator(&c, &second);
    EXPECT_NE(arena.block, nullptr);
    EXPECT_EQ(second.getLastSize(), 65536u);
    releaseArenaHandle(&c);
    EXPECT_EQ(second.getUsedBlockCount(), 0);
}

TEST(ClothWorkArena, PushesStackAndPopsRestoreTheCursor) {
    clothtest::CountingAllocator heap;
    S_CLOTH_WORK_ARENA arena;
    S_CLOTH_ARENA_HANDLE handle;
    initArenaHandle(&handle, &arena);
    setArenaAllocator(&handle, &heap);
    ASSERT_TRUE(reserveArena(&handle, 4096));
    uint8_t* start = arena.cursor;
    // Three times 496 is 1488, yet the cursor moves by 1504: a push needs some room beyond the
    // array, and the sum is rounded up to 16. With 5 bytes that room fits into the padding, so 16
    // are enough.
    void* shapes = clothArenaPush(&arena, 496 * 3);
    EXPECT_EQ(shapes, start);
    EXPECT_EQ(arena.cursor - start, 1504);
    void* odd = clothArenaPush(&arena, 5);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(odd) % 16, 0u);
    EXPECT_EQ(arena.cursor - start, 1504 + 16);
    // Pops take no size and undo the latest push: the first gives back the 5 bytes, the second the
    // 1488.
    clothArenaPop(&arena);
    EXPECT_EQ(arena.cursor - start, 1504);
    clothArenaPop(&arena);
    EXPECT_EQ(arena.cursor, start);
    // A push the block cannot hold answers null and moves nothing.
    EXPECT_EQ(clothArenaPush(&arena, 65536), nullptr);
    // The empty block has exactly 65536 bytes, but the push also needs its extra room, so it fails
    // even here.
    EXPECT_EQ(arena.cursor, start);
    EXPECT_EQ(clothArenaPushBytes(16), 32u);
    releaseArenaHandle(&handle);
}

TEST(ClothWorkArena, AReservationWaitsForTheStepAndNeverPullsPushedArrays) {
    clothtest::CountingAllocator heap;
    S_CLOTH_WORK_ARENA arena;
    S_CLOTH_ARENA_HANDLE handle;
    initArenaHandle(&handle, &arena);
    setArenaAllocator(&handle, &heap);
    ASSERT_TRUE(reserveArena(&handle, 1000));
    {
        // Same thread, arrays on the block: a bigger reservation is refused, the block stays.
        ClothArenaStepScope step(&arena);
        ASSERT_NE(clothArenaPush(&arena, 64), nullptr);
        const uint8_t* block = arena.block;
        EXPECT_FALSE(renewArenaReservation(&handle, 100000));
        EXPECT_EQ(arena.block, block);
        clothArenaPop(&arena);
    }
    std::atomic<bool> reserved{false};
    std::thread loader;
    {
        ClothArenaStepScope step(&arena);
        loader = std::thread([&] {
            // The flag is set after reserveArena returns, so while it is false the call is still
            // blocked or has not begun. A slow thread start therefore cannot fail the check below.
            reserveArena(&handle, 100000);
            reserved = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(reserved.load()) << "the loader's reservation waits while the step holds the arena";
    }
    // The join stands after the scope has closed: inside it, the test would wait for a loader that
    // waits for the arena.
    loader.join();
    EXPECT_TRUE(reserved.load());
    EXPECT_EQ(arena.capacity, 100000u);
    releaseArenaHandle(&handle);
    EXPECT_EQ(heap.getUsedBlockCount(), 0);
}

} // namespace cloth_arena_test
