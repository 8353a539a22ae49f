// The effect core against its peers in the same run: verifying a 64 KB effect body (64 kind
// elements with their headers, parameter blocks and attribute tables) against copying it, and
// taking and killing instances in an element's pool against std::pmr::unsynchronized_pool_resource
// doing the same allocations. The pairs' times give the costs as ratios.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory_resource>
#include <string>
#include <vector>

#include "ParticleWriter.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/ParticleEffect.h"

namespace {

using namespace vxgl;

constexpr int kInstances = 256;
constexpr int32_t kRecordBytes = 64;

// Plain C heap for the element's pool. The tag is ignored, and blocks have the alignment that
// malloc gives.
class BenchHeap final : public IMemoryAllocator {
public:
    void* allocate(uint64_t size, const S_ALLOC_TAG&) override { return std::malloc(size); }
    void free(void* p) override { std::free(p); }
};

// The limit is an integer division, 65,536 / 1,100 = 59, so the loop stops at 59 nodes. Verify and
// copy both use this body, which makes their byte rates directly comparable.
std::vector<uint8_t> bigBody() {
    particlefile::ParticleBlock block;
    // Enough kind elements to make the body about 64 KB.
    while (block.nodes.size() < 64 * 1024 / 1100)
        block.nodes.push_back(particlefile::makeNode(0, 0, 1100));
    return particlefile::buildParticleBlock(block);
}

void BM_VerifyBody(benchmark::State& state) {
    const std::vector<uint8_t> body = bigBody();
    std::string error;
    for (auto _ : state) {
        // The body is const and verification leaves it unchanged, so each iteration checks the
        // same bytes. The result is passed to DoNotOptimize to keep the call from being removed.
        const bool ok = verifyParticleSystem(body.data(), body.size(), &error);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_VerifyBody);

void BM_CopyBody(benchmark::State& state) {
    const std::vector<uint8_t> body = bigBody();
    std::vector<uint8_t> target(body.size());
    for (auto _ : state) {
        std::memcpy(target.data(), body.data(), body.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_CopyBody);

void BM_PoolTakeAndKill(benchmark::State& state) {
    particlefile::ParticleBlock block;
    particlefile::ParticleElement node = particlefile::makeNode(1, 0);
    // Writes the instance count and the record size into the node before the block is built. The
    // constants are offsets from the start of the element and the payload starts 8 bytes later,
    // hence the subtraction. The 1 in kindHeaderBytes has to match the kind passed to makeNode.
    std::memcpy(node.payload.data() + kElementPerBlock - 8, &kInstances, 4);
    std::memcpy(node.payload.data() + kindHeaderBytes(1) - 8, &kRecordBytes, 4);
    block.nodes = {node};
    const std::vector<uint8_t> bytes = particlefile::buildParticleBlock(block);
    // The bytes are copied into 64-bit words because the block is then used as a structure and has
    // a pointer stored in it. The count is rounded up: 100 bytes need 13 words.
    std::vector<uint64_t> storage((bytes.size() + 7) / 8);
    std::memcpy(storage.data(), bytes.data(), bytes.size());
    auto* system = reinterpret_cast<S_PARTICLE_SYSTEM*>(storage.data());
    uint8_t* element = particleElement(system, ParticleList::Nodes, 0);
    BenchHeap heap;
    // The pool takes its memory from this allocator, so the pointer must be in place before the
    // first allocateInstance.
    storePointer(element + kElementPoolAllocator, &heap);
    std::vector<uint8_t*> taken(kInstances);
    for (auto _ : state) {
        for (uint8_t*& record : taken)
            record = allocateInstance(element);
        // Fetched once, after all instances are taken, and passed to each kill. This relies on the
        // 256 instances sharing the first block, which is why the count written into the node is
        // kInstances.
        S_EFFECT_POOL_BLOCK* pool = firstPoolBlock(element);
        for (uint8_t* record : taken)
            killInstance(element, record, pool);
        benchmark::ClobberMemory();
    }
    // Comes before the heap and the storage go out of scope, since the element lies in the storage
    // and points at the heap.
    sharedElementOps().releaseResources(element, nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * kInstances);
}
BENCHMARK(BM_PoolTakeAndKill);

void BM_PmrPoolTakeAndKill(benchmark::State& state) {
    std::pmr::unsynchronized_pool_resource pool;
    std::vector<void*> taken(kInstances);
    for (auto _ : state) {
        // All 256 records are held at once before any is returned, as in the element's pool.
        // Deallocation has to name the same size and alignment as the allocation.
        for (void*& record : taken)
            record = pool.allocate(kRecordBytes, 8);
        for (void* record : taken)
            pool.deallocate(record, kRecordBytes, 8);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kInstances);
}
BENCHMARK(BM_PmrPoolTakeAndKill);

} // namespace

BENCHMARK_MAIN();
