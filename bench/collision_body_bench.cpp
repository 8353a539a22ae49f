// The kinematic capsule body's step in a scene of 1,000 objects (a floor, boxes, spheres and
// capsules on a grid) against its named peer: a bare loop that runs the pair dispatch's capsule
// queries (bounds test, closest points, penetration) once over the same objects. The step visits
// every object twice or more (gathering, sweeps), so the ratio shows what the body adds on top of
// one plain pass.
#include <benchmark/benchmark.h>

#include "vxgl/collision/BoxSeparatingAxis.h"
#include "vxgl/collision/CollisionBody.h"
#include "vxgl/collision/ObjectPairQueries.h"
#include "vxgl/spatial/CollisionBroadPhase.h"
#include "vxgl/spatial/CollisionEngine.h"

#include <cstdlib>
#include <vector>

namespace {

using vxgl::CollVector;

class BodyBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
};

constexpr float kBodyBenchStart = 1.5f;

struct BodyBenchScene {
    BodyBenchHeap heap;
    vxgl::CCollisionEngine context{&heap};
    vxgl::CCollisionBroadPhase broadPhase{&heap};
    std::vector<vxgl::CCollisionObject*> objects;
    vxgl::CCollisionBody* body = nullptr;

    BodyBenchScene() {
        vxgl::S_COLL_OBB floor;
        vxgl::initObb(floor, CollVector(0, -1, 0, 1), CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0),
                      CollVector(0, 0, 1, 0), CollVector(100, 1, 100, 0));
        add(context.createShape0(floor));
        for (int i = 0; objects.size() < 1000; ++i) {
            const CollVector at(float(i % 32) * 3.0f - 48.0f, 0.5f, float(i / 32) * 3.0f - 48.0f, 1);
            if (i % 3 == 0) {
                vxgl::S_COLL_OBB box;
                vxgl::initObb(box, at, CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0),
                              CollVector(0.5f, 0.5f, 0.5f, 0));
                add(context.createShape0(box));
            } else if (i % 3 == 1) {
                add(context.createShape1(vxgl::S_COLL_SPHERE{at, 0.5f}));
            } else {
                vxgl::S_COLL_CAPSULE capsule;
                vxgl::initCylinder(capsule, at, CollVector(0, 1, 0, 0), 0.5f, 0.4f);
                add(context.createShape3(capsule));
            }
        }
        vxgl::S_COLL_CAPSULE own;
        vxgl::initCylinder(own, CollVector(kBodyBenchStart, 0.8f, kBodyBenchStart, 1), CollVector(0, 1, 0, 0), 0.5f,
                           0.3f);
        body = context.createBody(own);
        body->attach(&broadPhase);
    }
    ~BodyBenchScene() {
        vxgl::CCollisionObject* own = body->getObject();
        body->detach(&broadPhase);
        body->release();
        own->release();
        for (vxgl::CCollisionObject* o : objects) {
            broadPhase.removeObject(o);
            o->release();
        }
    }
    void add(vxgl::CCollisionObject* object) {
        broadPhase.addObject(object);
        objects.push_back(object);
    }
};

void BM_CollisionBodyStep(benchmark::State& state) {
    BodyBenchScene scene;
    int stepIndex = 0;
    for (auto _ : state) {
        // Walk to and fro along a row of obstacles, starting over every 64 steps.
        if (stepIndex++ % 64 == 0)
            scene.body->setPosition(CollVector(kBodyBenchStart, 0.8f, kBodyBenchStart, 1));
        scene.body->setVelocity(CollVector(0.08f, 0, 0.03f, 0));
        scene.body->step(false);
        benchmark::DoNotOptimize(scene.body->getPosition());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.objects.size()));
}
BENCHMARK(BM_CollisionBodyStep);

void BM_BareCapsuleQueriesPeer(benchmark::State& state) {
    BodyBenchScene scene;
    const vxgl::CCollisionObject& own = *scene.body->getObject();
    for (auto _ : state) {
        vxgl::S_COLL_BOUNDS ownBounds;
        own.getBounds(ownBounds);
        int touching = 0;
        for (const vxgl::CCollisionObject* o : scene.objects) {
            vxgl::S_COLL_BOUNDS bounds;
            o->getBounds(bounds);
            CollVector a, b;
            if (vxgl::testBoundsOverlap(ownBounds, bounds))
                touching += vxgl::getObjectPenetration(a, b, own, *o, nullptr);
            touching += vxgl::getObjectClosestPoints(a, b, own, *o);
        }
        benchmark::DoNotOptimize(touching);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.objects.size()));
}
BENCHMARK(BM_BareCapsuleQueriesPeer);

} // namespace

BENCHMARK_MAIN();
