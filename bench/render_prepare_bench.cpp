// The render manager's frame preparation (snapshot, view frustum, shadow-caster box and the
// visibility pass with each model's update and camera distance) over 1,000 models, shared by the
// two side threads and the calling thread, against the same preparation on the calling thread
// alone. Every model moved since the last frame, so each has its matrices and box to update. Read
// the ratio of the two within one run; the context line shows the core count.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "ambrix/camera/AXCamera.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/model/AXModelBase.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/ResourceLoader.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/system/System.h"

namespace {

constexpr int kModels = 1000;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr uint64_t kEngineBytes = 16u << 20;
constexpr ambrix::FrameworkHeapSizes kHeaps = {32u << 20, 4u << 20, 32u << 20, 1u << 20, 1u << 20, 1u << 20};

// Two nodes (the second 1 up), one palette set of both.
vxgl::S_MODEL_DATA_DESC modelDesc() {
    vxgl::S_MODEL_DATA_DESC desc;
    desc.nodes.resize(2);
    desc.nodes[0].id = 1;
    desc.nodes[1].id = 2;
    desc.nodes[1].parent = 0;
    desc.nodes[1].bind.translation = Vector4(0.0f, 1.0f, 0.0f, 1.0f);
    vxgl::S_MODEL_GROUP group;
    group.nodeCount = 2;
    group.paletteEntryCount = 2;
    group.meshes = {{0, {0}}};
    desc.groups = {group};
    desc.paletteSets = {{0, 1}};
    desc.boxMin = Vector4(-1.0f, 0.0f, -1.0f, 0.0f);
    desc.boxMax = Vector4(1.0f, 2.0f, 1.0f, 0.0f);
    return desc;
}

// The engine system, heaps, loader and the models on a 40 x 25 grid in front of the camera, made
// once per process.
struct World {
    std::vector<std::unique_ptr<ambrix::AXModelBase>> models;
    ambrix::AXCamera camera;
    float time = 0.0f;

    World() {
        const vxgl::S_SYSTEM_DESC desc(vxgl::S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr);
        if (vxgl::createSystem(std::malloc(kEngineBytes), kEngineBytes, &desc) == nullptr ||
            !ambrix::createFrameworkHeaps())
            std::abort();
        ambrix::allocateHeapMemory(kHeaps);
        setDefaultHeap(nullptr, nullptr, 0);
        if (!ambrix::initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64))
            std::abort();
        ambrix::AXResourceHandle* handle =
            ambrix::registerResource("bench.g1m", vxgl::CModelData::create(modelDesc()), 0);
        for (int i = 0; i < kModels; ++i) {
            models.push_back(std::make_unique<ambrix::AXModelBase>());
            handle->addRef();
            models.back()->m_request.model[0] = handle;
            if (!models.back()->load(nullptr))
                std::abort();
        }
        camera.setView(Vector3(0.0f, 20.0f, 60.0f), Vector3(0.0f, 0.0f, -40.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f, 0.8f,
                       1.0f, 1000.0f, 16.0f / 9.0f);
        camera.updateMatrices(true, true);
    }

    // Moves every model a little, as a frame of the game would.
    void move() {
        time += kFrameTime;
        for (int i = 0; i < kModels; ++i) {
            ambrix::AXModelBase& model = *models[size_t(i)];
            model.m_transforms[0].translation.set(float(i % 40) * 4.0f - 80.0f, time, -float(i / 40) * 4.0f);
            model.m_transforms.changed = true;
            model.animateIfActive(kFrameTime);
        }
    }
};

World& world() {
    static World instance;
    return instance;
}

// state.range(0): 1 shares the pass with the side threads, 0 runs it on this thread alone.
void BM_PrepareFrame(benchmark::State& state) {
    World& w = world();
    ambrix::RenderManager manager;
    manager.initialize(&w.camera, ambrix::RenderManager::kObjectCapacity);
    if (state.range(0) == 0)
        manager.stopSideThreads();
    for (const std::unique_ptr<ambrix::AXModelBase>& model : w.models)
        manager.addObject(model.get(), 0);
    for (auto _ : state) {
        state.PauseTiming();
        w.move();
        state.ResumeTiming();
        manager.prepareFrame();
        benchmark::DoNotOptimize(w.models.back()->m_cameraDistance.load());
    }
    for (const std::unique_ptr<ambrix::AXModelBase>& model : w.models)
        manager.removeObject(model.get());
    state.SetItemsProcessed(state.iterations() * kModels);
    state.counters["threads"] = state.range(0) != 0 ? 3.0 : 1.0;
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

} // namespace

BENCHMARK(BM_PrepareFrame)->ArgName("sideThreads")->Arg(1)->Arg(0)->UseRealTime();

BENCHMARK_MAIN();
