// The effect buddy heap and node pools against std::pmr::unsynchronized_pool_resource on an
// effect-like pattern: each frame a ring of particle nodes (96 bytes) is taken and released and a
// few element blocks of 1 to 8 KiB come and go.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory_resource>
#include <random>
#include <vector>

#include "vxgl/effect/EffectHeap.h"

namespace {

constexpr uint32_t kNodeBytes = 96;
constexpr uint32_t kRingNodes = 512;
constexpr uint32_t kBlocks = 16;

// Backing store for the effect heap, with 64-byte alignment. Sizes are rounded up to a multiple of
// 64, as std::aligned_alloc needs: 100 becomes 128.
class MallocHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG&) override { return std::aligned_alloc(64, (size + 63) / 64 * 64); }
    void free(void* p) override { std::free(p); }
};

// Orders are powers of two from 10 to 13, that is 1,024 to 8,192 bytes. The fixed seed gives both
// benchmarks the same sequence of sizes.
std::vector<uint32_t> blockOrders() {
    std::mt19937 random(99);
    std::vector<uint32_t> orders(1024);
    for (auto& o : orders)
        o = 10 + random() % 4;
    return orders;
}

void BM_EffectHeapAndPools(benchmark::State& state) {
    MallocHeap malloc;
    // 8 MiB is ample for what is live at once: at most sixteen blocks of 8 KiB, 128 KiB together,
    // besides the node pool.
    vxgl::S_EFFECT_BLOCK* root = vxgl::createEffectHeap(&malloc, 8u << 20);
    const vxgl::S_EFFECT_NODE_TEMPLATE type{kNodeBytes, {}, {}};
    // A block of order 16 has 65,536 bytes, while the ring's 512 nodes of 96 bytes need 49,152.
    // The pool is formatted inside the block itself, so this must happen before the first
    // takeNode.
    auto* pool = reinterpret_cast<vxgl::S_EFFECT_POOL*>(vxgl::allocateBlock(root, 16));
    vxgl::formatPoolInBlock(pool, type);
    const auto orders = blockOrders();
    std::array<vxgl::S_EFFECT_NODE_TAKEN, kRingNodes> ring{};
    std::array<vxgl::S_EFFECT_BLOCK*, kBlocks> blocks{};
    size_t i = 0;
    for (auto _ : state) {
        for (auto& slot : ring) {
            // Slots are empty on the first pass only. Later each node is returned to the pool
            // recorded with it, which is not assumed to be the one passed to takeNode.
            if (slot.node != nullptr)
                vxgl::releaseNode(slot.pool, slot.node);
            slot = vxgl::takeNode(pool);
        }
        // One block is replaced per iteration, so each lives for sixteen iterations and blocks of
        // different orders overlap in the heap.
        vxgl::S_EFFECT_BLOCK*& block = blocks[i % kBlocks];
        if (block != nullptr)
            vxgl::freeBlock(block);
        block = vxgl::allocateBlock(root, orders[i % orders.size()]);
        benchmark::DoNotOptimize(block);
        ++i;
    }
    // The nodes and blocks still held lie in memory obtained from this root, so neither array may
    // be used afterwards.
    vxgl::destroyEffectHeap(root);
}
BENCHMARK(BM_EffectHeapAndPools);

void BM_PmrPoolResource(benchmark::State& state) {
    std::pmr::unsynchronized_pool_resource resource;
    const auto orders = blockOrders();
    std::array<void*, kRingNodes> ring{};
    // Each pointer is stored with its size, because deallocate must be told the size that was
    // allocated.
    std::array<std::pair<void*, size_t>, kBlocks> blocks{};
    size_t i = 0;
    for (auto _ : state) {
        for (auto& slot : ring) {
            if (slot != nullptr)
                resource.deallocate(slot, kNodeBytes);
            slot = resource.allocate(kNodeBytes);
        }
        auto& block = blocks[i % kBlocks];
        if (block.first != nullptr)
            resource.deallocate(block.first, block.second);
        block.second = size_t(1) << orders[i % orders.size()];
        block.first = resource.allocate(block.second);
        benchmark::DoNotOptimize(block.first);
        ++i;
    }
    for (void* p : ring)
        resource.deallocate(p, kNodeBytes);
    // Blocks are checked for null, as a run of fewer than sixteen iterations leaves some slots
    // empty; the ring is filled completely by the first iteration.
    for (auto& b : blocks)
        if (b.first != nullptr)
            resource.deallocate(b.first, b.second);
}
BENCHMARK(BM_PmrPoolResource);

} // namespace

BENCHMARK_MAIN();
