// Drawing one mesh entry of 500 submeshes (five materials, two palettes, one range each) with
// drawMeshes, against recording the same draws as bare indexed-draw words on the context (the
// peer); the drawing reports its time as a ratio to the peer's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "ModelFileWriter.h"
#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/model/PrimitiveSet.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace {

constexpr uint32_t kSubmeshes = 500;
constexpr uint32_t kMaterials = 5;

class DrawBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
};

// A shader without a file: what drawMeshes costs around the shader's own work.
class BenchShader : public vxgl::CShader {
public:
    BenchShader() {
        m_manager = vxgl::CShaderStateManager::getInstance();
        if (m_manager != nullptr)
            m_manager->addRef();
    }
    void apply() override {}
};

std::vector<uint8_t> benchModel() {
    modelfile::ModelFile file;
    modelfile::Skeleton skeleton;
    skeleton.first = {0, 1};
    skeleton.bones.resize(2);
    modelfile::addSkeleton(file, skeleton);
    modelfile::addMatrices(file, {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}});
    modelfile::Geometry g;
    g.section1.resize(1);
    for (uint32_t m = 0; m < kMaterials; ++m) {
        modelfile::Material material;
        material.textures.push_back({uint8_t(m)});
        g.materials.push_back(material);
    }
    g.parameterSets = {{}};
    g.vertexBuffers = {{12, 0, std::vector<uint8_t>(12 * 64, 1)}};
    g.layouts = {{{0}, {{0, 0, 2, 0, 0, 0}}}};
    g.palettes = {{{0, 0, 0}, {0, 0, 1}}, {{0, 1, 1}}};
    g.indexBuffers = {{16, 0, std::vector<uint32_t>(96, 3)}};
    modelfile::MeshEntry entry;
    entry.name = "BENCH";
    for (uint32_t s = 0; s < kSubmeshes; ++s) {
        modelfile::Submesh submesh;
        submesh.words[0] = 1;
        submesh.words[2] = (s / 50) % 2;
        submesh.words[6] = s / 100;
        submesh.ranges = {{4, 0, 0, s % 30, 6}};
        g.submeshes.push_back(submesh);
        entry.submeshes.push_back(s);
    }
    modelfile::MeshGroup group;
    group.lists[0] = {entry};
    g.meshGroups = {group};
    modelfile::addGeometry(file, g);
    return modelfile::writeModelFile(file);
}

struct Scene {
    DrawBenchHeap heap;
    vxgl::CDX11GraphicsDevice* device = nullptr;
    vxgl::CShaderStateManager* manager = nullptr;
    vxgl::CModelData* model = nullptr;
    vxgl::CModelObject object;
    Matrix4 bones[2] = {Matrix4::identity(), Matrix4::identity()};
    vxgl::S_SG_PRIMSET_OBJECT record;
    vxgl::S_SG_PRIMSET set;

    bool open() {
        platform::gpu::displayControls().noPacing = true;
        device = vxgl::createGraphicsDevice(nullptr, &heap);
        if (device == nullptr || !device->createDevice(vxgl::S_DISPLAY_MODE(64, 64, 2, 1, 5, 0, 8, 0, 64, 64, false, 0)))
            return false;
        platform::gpu::GpuTest(device->getGpuDevice()).setLogging(false);
        manager = vxgl::CShaderStateManager::create(device, &heap);
        const std::vector<uint8_t> bytes = benchModel();
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        model = vxgl::CModelData::CreateModelData(stream, device, &heap, nullptr);
        if (manager == nullptr || model == nullptr || !object.setup(&heap, model, nullptr))
            return false;
        object.setNodeMatrices(bones, 2);
        record.boneMatrices = bones;
        record.modelObject = &object;
        set.meshEntry = model->getMeshGroups()->groupOfKind(0, 0)->entries()[0];
        set.modelObject = &object;
        return true;
    }
    ~Scene() {
        object.setNodeMatrices(nullptr, 0);
        object.releaseModelData();
        if (model != nullptr)
            model->release();
        if (manager != nullptr)
            manager->release();
        if (device != nullptr)
            device->release();
    }
};

// The peer's only state: the layout, index buffer and vertex buffer, bound once.
void bindOnce(const Scene& scene) {
    scene.device->setVertexDeclaration(scene.model->getVertexLayout(0)->declaration);
    scene.device->setIndexStream(scene.model->getIndexBufferEntry(0)->buffer);
    const vxgl::S_MODEL_VERTEX_BUFFER* buffer = scene.model->getVertexBufferEntry(0);
    scene.device->setVertexStream(0, buffer->buffer, buffer->stride, buffer->offset);
}

// Nanoseconds per round of the peer: one indexed draw per submesh range, nothing else.
double peerNanoseconds(vxgl::CDX11GraphicsDevice* device) {
    constexpr int kRounds = 64;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRounds; ++r)
        for (uint32_t s = 0; s < kSubmeshes; ++s)
            device->drawIndexedPrimitive(4, s % 30, 6);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void BM_PrimsetDrawMeshes(benchmark::State& state) {
    Scene scene;
    if (!scene.open()) {
        state.SkipWithError("no graphics device or model");
        return;
    }
    BenchShader shader;
    vxgl::S_SG_PRIMSET_DRAW_STATE draw;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        draw.reset();
        draw.setCurrent(&scene.set, &scene.record);
        vxgl::drawMeshes(draw, scene.device, &shader);
        benchmark::DoNotOptimize(draw.drawCount);
    }
    const double drawNanoseconds = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                                   double(state.iterations() > 0 ? state.iterations() : 1);
    state.counters["vs_words"] = drawNanoseconds / peerNanoseconds(scene.device);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSubmeshes);
}
BENCHMARK(BM_PrimsetDrawMeshes)->Unit(benchmark::kMicrosecond);

void BM_PrimsetDrawWordsPeer(benchmark::State& state) {
    Scene scene;
    if (!scene.open()) {
        state.SkipWithError("no graphics device or model");
        return;
    }
    bindOnce(scene);
    for (auto _ : state)
        for (uint32_t s = 0; s < kSubmeshes; ++s)
            scene.device->drawIndexedPrimitive(4, s % 30, 6);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSubmeshes);
}
BENCHMARK(BM_PrimsetDrawWordsPeer)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
