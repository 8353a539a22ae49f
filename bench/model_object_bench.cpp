// The model object's hierarchy update for 64 objects of 120 bones (local matrices in, world
// matrices out, parents before their children), plain and scale-compensated, against the same
// products written with glm (column vectors, so each world is parent x local). The ratio of the
// plain pass to glm's is the cost of the object's own walk over the bare matrix work; the
// compensated pass adds the axis normalisation of every bone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelObject.h"

namespace {

constexpr int kObjects = 64;
constexpr uint32_t kBones = 120;

// A skeleton of two root groups whose bones hang from a random earlier bone of their group.
std::vector<vxgl::S_MODEL_NODE> skeleton() {
    std::mt19937 random(11);
    std::vector<vxgl::S_MODEL_NODE> nodes(kBones);
    for (uint32_t k = 0; k < kBones; ++k) {
        nodes[k].id = k;
        const uint32_t group = k < kBones / 2 ? 0 : kBones / 2;
        nodes[k].parent = k == group ? -1 : int32_t(group + random() % (k - group));
        nodes[k].bind.rotation = Quaternion(0.0f, 0.2f, 0.0f, 0.9797959f);
        nodes[k].bind.translation = Vector4(0.0f, 0.1f, 0.05f, 1.0f);
        nodes[k].bind.scale = Vector4(1.01f, 1.0f, 0.99f, 0.0f);
    }
    return nodes;
}

struct Objects {
    Objects() {
        vxgl::S_MODEL_DATA_DESC desc;
        desc.nodes = skeleton();
        data = vxgl::CModelData::create(desc);
        matrices.resize(size_t(kObjects) * kBones);
        locals.resize(kBones);
        objects.resize(kObjects);
        for (int i = 0; i < kObjects; ++i) {
            objects[size_t(i)] = std::make_unique<vxgl::CModelObject>();
            objects[size_t(i)]->setup(nullptr, data, nullptr);
            objects[size_t(i)]->setBoneMatrices(&matrices[size_t(i) * kBones]);
            objects[size_t(i)]->resetBindPose();
        }
        for (uint32_t k = 0; k < kBones; ++k)
            locals[k] = matrices[k];
    }
    ~Objects() {
        for (auto& object : objects)
            object->releaseModelData();
        data->release();
    }
    vxgl::CModelData* data = nullptr;
    std::vector<std::unique_ptr<vxgl::CModelObject>> objects;
    std::vector<Matrix4> matrices;
    std::vector<Matrix4> locals;
};

void runObjects(benchmark::State& state, uint8_t scaleMode) {
    Objects set;
    Matrix4 world = Matrix4::identity();
    world.setTranslation(Vector3(1.0f, 2.0f, 3.0f));
    for (auto& object : set.objects)
        object->scaleMode = scaleMode;
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            std::copy(set.locals.begin(), set.locals.end(), set.matrices.begin() + i * kBones);
            set.objects[size_t(i)]->updateWorldMatrices(&world);
        }
        benchmark::DoNotOptimize(set.matrices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects * kBones);
}

void BM_HierarchyUpdate(benchmark::State& state) { runObjects(state, 0); }

void BM_HierarchyUpdateScaleCompensated(benchmark::State& state) { runObjects(state, 1); }

void BM_GlmHierarchy(benchmark::State& state) {
    const std::vector<vxgl::S_MODEL_NODE> nodes = skeleton();
    std::vector<glm::mat4> locals(kBones), worlds(size_t(kObjects) * kBones);
    for (uint32_t k = 0; k < kBones; ++k) {
        const vxgl::S_POSE_BONE& b = nodes[k].bind;
        glm::mat4 m = glm::mat4_cast(glm::quat(b.rotation.w(), b.rotation.x(), b.rotation.y(), b.rotation.z())) *
                      glm::scale(glm::mat4(1.0f), glm::vec3(b.scale[0], b.scale[1], b.scale[2]));
        m[3] = glm::vec4(b.translation[0], b.translation[1], b.translation[2], 1.0f);
        locals[k] = m;
    }
    glm::mat4 world(1.0f);
    world[3] = glm::vec4(1.0f, 2.0f, 3.0f, 1.0f);
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            glm::mat4* w = &worlds[size_t(i) * kBones];
            for (uint32_t k = 0; k < kBones; ++k)
                w[k] = (nodes[k].parent >= 0 ? w[nodes[k].parent] : world) * locals[k];
        }
        benchmark::DoNotOptimize(worlds.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects * kBones);
}

} // namespace

BENCHMARK(BM_HierarchyUpdate);
BENCHMARK(BM_HierarchyUpdateScaleCompensated);
BENCHMARK(BM_GlmHierarchy);

BENCHMARK_MAIN();
