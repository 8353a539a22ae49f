// The command pools' allocator: blocks as asked for (size, alignment), their bytes kept across a
// reallocation, and freed blocks handed out again instead of more memory taken.
#include "gpu/vulkan/CommandMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::gpu::vulkan {
namespace {

TEST(CommandMemoryTest, BlocksHaveTheirAlignmentAndDoNotOverlap) {
    CommandMemory memory;
    const VkAllocationCallbacks& callbacks = *memory.callbacks();
    struct Ask {
        size_t size, alignment;
    };
    // Small, at the largest small size, past it, and aligned beyond the grain.
    const Ask asks[] = {{1, 1}, {16, 8}, {24, 16}, {CommandMemory::kLargestSmall, 16},
                        {CommandMemory::kLargestSmall + 1, 8}, {40, 64}, {100000, 256}, {0, 1}};
    std::vector<std::pair<uint8_t*, size_t>> blocks;
    for (const Ask& ask : asks) {
        auto* block = static_cast<uint8_t*>(
            callbacks.pfnAllocation(callbacks.pUserData, ask.size, ask.alignment, VK_SYSTEM_ALLOCATION_SCOPE_COMMAND));
        ASSERT_NE(block, nullptr) << ask.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % ask.alignment, 0u) << ask.size;
        std::memset(block, 0xA5, ask.size);
        blocks.emplace_back(block, ask.size);
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t j = i + 1; j < blocks.size(); ++j)
            EXPECT_TRUE(blocks[i].first + blocks[i].second <= blocks[j].first ||
                        blocks[j].first + blocks[j].second <= blocks[i].first)
                << i << " and " << j;
    for (const auto& [block, size] : blocks)
        callbacks.pfnFree(callbacks.pUserData, block);
    // Only the slabs stay held once every large block is back.
    EXPECT_EQ(memory.bytesHeld() % (64 * 1024), 0u);
    callbacks.pfnFree(callbacks.pUserData, nullptr);
}

TEST(CommandMemoryTest, FreedBlocksAreHandedOutAgainBeforeMoreMemoryIsTaken) {
    CommandMemory memory;
    std::vector<void*> frame;
    for (int i = 0; i < 1000; ++i)
        frame.push_back(memory.allocate(size_t(8 + i % 200), 8));
    const size_t held = memory.bytesHeld();
    // Frame after frame of the same commands, each freed at the pool's reset.
    for (int repeat = 0; repeat < 5; ++repeat) {
        for (void* block : frame)
            memory.release(block);
        frame.clear();
        for (int i = 0; i < 1000; ++i)
            frame.push_back(memory.allocate(size_t(8 + i % 200), 8));
    }
    EXPECT_EQ(memory.bytesHeld(), held);
    for (void* block : frame)
        memory.release(block);
}

TEST(CommandMemoryTest, ReallocationKeepsTheBytesAndAZeroSizeFrees) {
    CommandMemory memory;
    const VkAllocationCallbacks& callbacks = *memory.callbacks();
    auto* block = static_cast<uint8_t*>(callbacks.pfnReallocation(callbacks.pUserData, nullptr, 20, 8,
                                                                  VK_SYSTEM_ALLOCATION_SCOPE_COMMAND));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 20; ++i)
        block[i] = uint8_t(i + 1);
    // Within its size class, then to a larger class, then to a large block, then smaller again.
    for (size_t size : {size_t(30), size_t(300), size_t(CommandMemory::kLargestSmall * 3), size_t(12)}) {
        block = static_cast<uint8_t*>(
            callbacks.pfnReallocation(callbacks.pUserData, block, size, 8, VK_SYSTEM_ALLOCATION_SCOPE_COMMAND));
        ASSERT_NE(block, nullptr) << size;
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ(block[i], uint8_t(i + 1)) << size;
    }
    const size_t held = memory.bytesHeld();
    EXPECT_EQ(callbacks.pfnReallocation(callbacks.pUserData, block, 0, 8, VK_SYSTEM_ALLOCATION_SCOPE_COMMAND),
              nullptr);
    // The freed block is the next of its class.
    EXPECT_EQ(memory.allocate(12, 8), block);
    EXPECT_EQ(memory.bytesHeld(), held);
}

} // namespace
} // namespace platform::gpu::vulkan
