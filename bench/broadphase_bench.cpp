// The broad phase's update with 10,000 boxes of which a tenth move each frame, serially and on
// OpenMP threads, against its named peers: Bullet's dynamic-tree broad phase (setAabb of the moved
// proxies and the overlapping-pair pass) and a brute-force loop over every pair with a moved box.
// Ratios to read: update / Bullet and update / brute force, with the core count in the counters.
#include <benchmark/benchmark.h>

#include "vxgl/collision/CollisionObject.h"
#include "vxgl/spatial/CollisionBroadPhase.h"
#include "vxgl/spatial/CollisionEngine.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

using vxgl::CollVector;

// One box in ten moves per frame, so 1,000 of the 10,000. Moved box k is box k * 10 in every
// contender, which keeps the work comparable.
constexpr int kBroadBenchBoxes = 10000;
constexpr int kBroadBenchMovedEvery = 10;

// Hands the engine and the broad phase plain C heap memory. It keeps no state of its own, so
// concurrent calls rest only on the C library's allocator, which allows them.
class BroadBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is
        // rounded up: 100 bytes at alignment 64 become (100 + 63) / 64 * 64 = 128. The alignment
        // must not be zero.
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
};

struct BroadBenchBox {
    float centre[3];
    float half[3];
};

// The same seeded scene and the same moves for every contender.
struct BroadBenchScene {
    // Index i names the same box for every contender: their object, proxy and box arrays are
    // filled in this order.
    std::vector<BroadBenchBox> boxes;
    std::vector<std::vector<float>> moves; // per frame: new x of every moved box
    BroadBenchScene() {
        std::mt19937 random(77);
        std::uniform_real_distribution<float> position(-1000.0f, 1000.0f);
        std::uniform_real_distribution<float> size(1.0f, 6.0f);
        // The y centre is scaled to -20..20 while x and z span -1000..1000, so the boxes form a
        // thin layer and x and z do most of the separating. Braced initialisers evaluate left to
        // right, which fixes the order of the random draws.
        for (int i = 0; i < kBroadBenchBoxes; ++i)
            boxes.push_back({{position(random), position(random) * 0.02f, position(random)},
                             {size(random), size(random), size(random)}});
        for (int f = 0; f < 8; ++f) {
            std::vector<float> frame;
            for (int i = 0; i < kBroadBenchBoxes / kBroadBenchMovedEvery; ++i)
                frame.push_back(position(random));
            moves.push_back(frame);
        }
    }
    // k counts moved boxes, not boxes: k = 3 is the new x of box 30. The eight stored frames
    // repeat, so frame 9 reads entry 1; frame must not be negative.
    float movedX(int frame, int k) const { return moves[size_t(frame % 8)][size_t(k)]; }
};

// Built on the first call and shared read-only afterwards. A contender that moves boxes does so in
// its own objects or in a copy.
const BroadBenchScene& broadBenchScene() {
    static BroadBenchScene scene;
    return scene;
}

// The heap is declared first so that it is destroyed last, after the engine and the broad phase
// that were given its address. The scene is set up again on each call, outside the timed loop.
void runBroadPhaseUpdate(benchmark::State& state, bool parallel) {
    const BroadBenchScene& scene = broadBenchScene();
    BroadBenchHeap heap;
    vxgl::CCollisionEngine engine(&heap);
    vxgl::S_COLLISION_BP_SETTINGS settings;
    vxgl::CCollisionBroadPhase broadPhase(&heap, &settings, kBroadBenchBoxes);
    broadPhase.setMultithreaded(parallel);
    std::vector<vxgl::CCollisionObject*> objects;
    for (const BroadBenchBox& b : scene.boxes) {
        vxgl::S_COLL_OBB obb;
        // The centre has w = 1 as a point, the axes and half sizes w = 0 as directions. With the
        // world axes as box axes, the oriented box covers exactly the min/max box that Bullet is
        // given.
        vxgl::initObb(obb, CollVector(b.centre[0], b.centre[1], b.centre[2], 1), CollVector(1, 0, 0, 0),
                      CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0), CollVector(b.half[0], b.half[1], b.half[2], 0));
        objects.push_back(engine.createShape0(obb));
        broadPhase.addObject(objects.back());
    }
    // This first update takes in all the newly added boxes before timing starts, so the loop
    // measures only frames in which a tenth of them move.
    broadPhase.update(parallel, parallel, parallel, true, nullptr);
    int frame = 0;
    uint64_t pairs = 0;
    for (auto _ : state) {
        for (int k = 0; k < kBroadBenchBoxes / kBroadBenchMovedEvery; ++k) {
            const BroadBenchBox& b = scene.boxes[size_t(k * kBroadBenchMovedEvery)];
            // The position is absolute: x comes from the stored frame, y and z stay at the scene's
            // values, so boxes never drift however many iterations run.
            objects[size_t(k * kBroadBenchMovedEvery)]->setPosition(
                CollVector(scene.movedX(frame, k), b.centre[1], b.centre[2], 1));
        }
        broadPhase.update(parallel, parallel, parallel, true, nullptr);
        pairs += broadPhase.candidatePairCount();
        ++frame;
    }
    // The max keeps the division defined when the loop body never ran.
    state.counters["pairs/frame"] = double(pairs) / double(std::max(frame, 1));
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    // The broad phase lets go of its objects before the loop below releases them; the other order
    // would leave it holding released objects.
    broadPhase.clear();
    for (vxgl::CCollisionObject* o : objects)
        o->release();
}

void BM_BroadPhaseUpdateSerial(benchmark::State& state) { runBroadPhaseUpdate(state, false); }
void BM_BroadPhaseUpdateOpenMp(benchmark::State& state) { runBroadPhaseUpdate(state, true); }

void BM_BulletDbvtUpdate(benchmark::State& state) {
    const BroadBenchScene& scene = broadBenchScene();
    btDbvtBroadphase broadPhase;
    std::vector<btBroadphaseProxy*> proxies;
    for (size_t i = 0; i < scene.boxes.size(); ++i) {
        const BroadBenchBox& b = scene.boxes[i];
        const btVector3 min(b.centre[0] - b.half[0], b.centre[1] - b.half[1], b.centre[2] - b.half[2]);
        const btVector3 max(b.centre[0] + b.half[0], b.centre[1] + b.half[1], b.centre[2] + b.half[2]);
        // The user pointer is only a non-null tag, i + 1, and must not be dereferenced. Group 1
        // and mask 1 on every proxy let any two boxes pair up. No dispatcher is needed, since no
        // pair is given a collision algorithm.
        proxies.push_back(broadPhase.createProxy(min, max, 0, reinterpret_cast<void*>(i + 1), 1, 1, nullptr));
    }
    broadPhase.calculateOverlappingPairs(nullptr);
    int frame = 0;
    uint64_t pairs = 0;
    for (auto _ : state) {
        for (int k = 0; k < kBroadBenchBoxes / kBroadBenchMovedEvery; ++k) {
            const size_t i = size_t(k * kBroadBenchMovedEvery);
            const BroadBenchBox& b = scene.boxes[i];
            const float x = scene.movedX(frame, k);
            broadPhase.setAabb(proxies[i], btVector3(x - b.half[0], b.centre[1] - b.half[1], b.centre[2] - b.half[2]),
                               btVector3(x + b.half[0], b.centre[1] + b.half[1], b.centre[2] + b.half[2]), nullptr);
        }
        broadPhase.calculateOverlappingPairs(nullptr);
        // This is the size of Bullet's whole pair cache, which persists between frames and
        // includes pairs of two unmoved boxes. The brute-force count covers only pairs with a
        // moved box, so the two pairs/frame figures are not the same quantity.
        pairs += uint64_t(broadPhase.getOverlappingPairCache()->getNumOverlappingPairs());
        ++frame;
    }
    state.counters["pairs/frame"] = double(pairs) / double(std::max(frame, 1));
    // createProxy allocated these, so each is handed back while the broad phase still exists.
    for (btBroadphaseProxy* proxy : proxies)
        broadPhase.destroyProxy(proxy, nullptr);
}

void BM_BruteForcePairs(benchmark::State& state) {
    const BroadBenchScene& scene = broadBenchScene();
    // A copy, because the moves below overwrite x and the shared scene must stay as built for the
    // other benchmarks.
    std::vector<BroadBenchBox> boxes = scene.boxes;
    std::vector<uint8_t> moved(boxes.size(), 0);
    int frame = 0;
    uint64_t pairs = 0;
    for (auto _ : state) {
        std::fill(moved.begin(), moved.end(), 0);
        for (int k = 0; k < kBroadBenchBoxes / kBroadBenchMovedEvery; ++k) {
            const size_t i = size_t(k * kBroadBenchMovedEvery);
            boxes[i].centre[0] = scene.movedX(frame, k);
            moved[i] = 1;
        }
        uint64_t found = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (!moved[i])
                continue;
            for (size_t j = 0; j < boxes.size(); ++j) {
                // Counts each pair once. With 10 and 30 both moved, i = 10 counts the pair and i =
                // 30 skips it; an unmoved box 7 is still counted from i = 30, because box 7 never
                // takes the outer role.
                if (j == i || (moved[j] && j < i))
                    continue;
                bool overlap = true;
                // Boxes overlap when they do so on all three axes. The comparison is strict, so
                // half sizes 2 and 3 with centres 5 apart only touch and do not count.
                for (int a = 0; a < 3; ++a)
                    overlap = overlap && std::abs(boxes[i].centre[a] - boxes[j].centre[a]) <
                                             boxes[i].half[a] + boxes[j].half[a];
                found += overlap ? 1 : 0;
            }
        }
        // Feeding the count into the reported counter also keeps the compiler from dropping the
        // pair loop as unused work.
        pairs += found;
        ++frame;
    }
    state.counters["pairs/frame"] = double(pairs) / double(std::max(frame, 1));
}

} // namespace

BENCHMARK(BM_BroadPhaseUpdateSerial)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BroadPhaseUpdateOpenMp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletDbvtUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForcePairs)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
