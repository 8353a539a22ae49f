// One animate and update pass of the framework model over 1,000 moving models that each carry two
// linked children, against the same matrix composition written with glm: for every model its three
// transform layers (scale, rotations about X, Y and Z, translation) multiplied together, its two
// nodes under that root, and for every child the parent's node times its own local matrix. The
// framework's pass does more besides (skinning palette rows, the children's culling boxes, the
// children lock), so the ratio is what the model's frame costs over the bare matrix work.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ambrix/model/AXModelBase.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/resource/ResourceLoader.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/system/System.h"

namespace {

constexpr int kModels = 1000;
constexpr int kChildren = 2;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr uint64_t kEngineBytes = 16u << 20;
constexpr ambrix::FrameworkHeapSizes kHeaps = {32u << 20, 4u << 20, 32u << 20, 1u << 20, 1u << 20, 1u << 20};

// Two nodes (the second 1 up), one palette set of both, a colour parameter.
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
    desc.parameterBlocks = {{{"cvColor", 4, {1.0f, 1.0f, 1.0f, 1.0f}}}};
    return desc;
}

// The engine system, heaps and loader, and the models, made once per process.
struct Scene {
    std::vector<std::unique_ptr<ambrix::AXModelBase>> parents;
    std::vector<std::unique_ptr<ambrix::AXModelBase>> children;

    Scene() {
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
        auto load = [&](ambrix::AXModelBase& model) {
            handle->addRef();
            model.m_request.model[0] = handle;
            if (!model.load(nullptr))
                std::abort();
        };
        for (int i = 0; i < kModels; ++i) {
            parents.push_back(std::make_unique<ambrix::AXModelBase>());
            load(*parents.back());
            for (int c = 0; c < kChildren; ++c) {
                children.push_back(std::make_unique<ambrix::AXModelBase>());
                load(*children.back());
                children.back()->m_transforms[0].translation.set(0.1f * float(c), 0.0f, 0.0f);
                children.back()->linkTo(parents.back().get(), 1);
            }
        }
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

void BM_ModelAnimateAndUpdate(benchmark::State& state) {
    Scene& s = scene();
    float time = 0.0f;
    for (auto _ : state) {
        time += kFrameTime;
        for (int i = 0; i < kModels; ++i) {
            ambrix::AXModelBase& model = *s.parents[size_t(i)];
            model.m_transforms[0].translation.set(float(i), time, 0.0f);
            model.m_transforms[1].rotation.set(0.0f, time + float(i) * 0.01f, 0.0f);
            model.m_transforms.changed = true;
            model.animateIfActive(kFrameTime);
            model.updateIfActive();
        }
        benchmark::DoNotOptimize(s.children.back()->m_bounds.centre[0]);
    }
    state.SetItemsProcessed(state.iterations() * kModels * (1 + kChildren));
}

// ---- the peer: the same composition with glm ----

struct GlmLayer {
    glm::vec3 translation{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 scale{1.0f};
};

// Scale, then X, Y and Z rotations, then translation (glm applies the rightmost first).
glm::mat4 layerMatrix(const GlmLayer& layer) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), layer.translation);
    m = glm::rotate(m, layer.rotation.z, glm::vec3(0, 0, 1));
    m = glm::rotate(m, layer.rotation.y, glm::vec3(0, 1, 0));
    m = glm::rotate(m, layer.rotation.x, glm::vec3(1, 0, 0));
    return glm::scale(m, layer.scale);
}

struct GlmModel {
    GlmLayer layers[3];
    glm::mat4 nodes[2];
    glm::mat4 linked{1.0f};
};

void evaluateNodes(GlmModel& model, const glm::mat4& root, const glm::mat4 (&locals)[2]) {
    model.nodes[0] = root * locals[0];
    model.nodes[1] = model.nodes[0] * locals[1];
}

glm::mat4 compose(const GlmModel& model) {
    return layerMatrix(model.layers[2]) * layerMatrix(model.layers[1]) * layerMatrix(model.layers[0]);
}

void BM_GlmComposition(benchmark::State& state) {
    std::vector<GlmModel> parents(kModels), children(size_t(kModels) * kChildren);
    const glm::quat rest(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::mat4 locals[2] = {glm::mat4_cast(rest),
                                 glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0)) * glm::mat4_cast(rest)};
    for (size_t c = 0; c < children.size(); ++c)
        children[c].layers[0].translation = glm::vec3(0.1f * float(c % kChildren), 0.0f, 0.0f);
    float time = 0.0f;
    for (auto _ : state) {
        time += kFrameTime;
        for (int i = 0; i < kModels; ++i) {
            GlmModel& model = parents[size_t(i)];
            model.layers[0].translation = glm::vec3(float(i), time, 0.0f);
            model.layers[1].rotation = glm::vec3(0.0f, time + float(i) * 0.01f, 0.0f);
            evaluateNodes(model, compose(model), locals);
            for (int c = 0; c < kChildren; ++c) {
                GlmModel& child = children[size_t(i) * kChildren + size_t(c)];
                const glm::mat4 local = compose(child);
                child.linked = local * model.nodes[1];
                evaluateNodes(child, child.linked, locals);
            }
        }
        benchmark::DoNotOptimize(children.back().nodes[1][3][0]);
    }
    state.SetItemsProcessed(state.iterations() * kModels * (1 + kChildren));
}

} // namespace

BENCHMARK(BM_ModelAnimateAndUpdate);
BENCHMARK(BM_GlmComposition);

BENCHMARK_MAIN();
