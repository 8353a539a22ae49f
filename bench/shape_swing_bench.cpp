// Blend shapes and swing bones against plain peers in the same run: a shape part's applyWeights
// with 8 targets over 20,000 vertices (into a device vertex buffer) against a plain multiply-add
// loop over the same position arrays into a plain buffer of the same stride, and stepAllSwings
// over 256 tip swings against copying their 256 bone matrices. Each reports its time as a ratio
// to its peer's ("vs_peer").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ModelFileWriter.h"
#include "ShapeFileWriter.h"
#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/model/ShapeData.h"
#include "vxgl/model/SwingStd.h"

namespace {

// The base mesh, every target and the plain blend all use this one count; the blend indexes the
// part's arrays by it without asking the part for its size.
constexpr uint32_t kVertices = 20000;
constexpr uint32_t kTargets = 8;
// A position takes 12 of these bytes. The last 4 are padding that meshModel leaves zero and
// plainBlend does not write.
constexpr uint32_t kStride = 16;
constexpr uint32_t kSwings = 256;

class BenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        // std::aligned_alloc expects a size that is a multiple of the alignment, so the size is
        // rounded up: 100 bytes at alignment 16 become 112. The memory comes from the C heap,
        // which is why free can hand it to std::free.
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    // Holds because the class keeps no state of its own and the C allocation functions may be
    // called from several threads.
    bool isThreadSafe() override { return true; }
};

// Builds a model file in memory whose vertices follow a repeating pattern shifted by seed. With
// seed 1, vertex 100 is at (4, 9.5, 6), from the remainders 3, 9 and 7. Two seeds give the same
// vertex count and layout and differ only by a constant offset, so the results can serve as base
// and targets of one shape.
std::vector<uint8_t> meshModel(float seed) {
    std::vector<uint8_t> vertices(size_t(kVertices) * kStride);
    for (uint32_t v = 0; v < kVertices; ++v) {
        const float p[3] = {seed + float(v % 97), seed * 0.5f + float(v % 13), float(v % 31) - seed};
        std::memcpy(vertices.data() + size_t(v) * kStride, p, sizeof p);
    }
    modelfile::Geometry geometry;
    geometry.vertexBuffers = {{kStride, 1, vertices}};
    geometry.layouts = {{{0}, {{0, 0, 2, 0, 0, 0}}}};
    modelfile::ModelFile file;
    modelfile::addGeometry(file, geometry);
    return modelfile::writeModelFile(file);
}

// Returns a device that the caller must release, or null. A device that was created but could not
// take the display mode is released here, so a failure leaves nothing for the caller to clean up.
vxgl::CDX11GraphicsDevice* benchDevice(BenchHeap& heap) {
    platform::gpu::displayControls().noPacing = true;
    vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, &heap);
    if (device != nullptr &&
        device->createDevice(vxgl::S_DISPLAY_MODE(64, 64, 2, 1, 5, 0, 8, 0, 64, 64, false, 0))) {
        // Logging is switched off before the device is handed out, so that it does not add to the
        // measured loops.
        platform::gpu::GpuTest(device->getGpuDevice()).setLogging(false);
        return device;
    }
    if (device != nullptr)
        device->release();
    return nullptr;
}

// One weight for each target, and none is zero, so no target can be left out of the blend for
// having no effect.
const float kWeights[kTargets] = {0.9f, 0.1f, 0.3f, 0.5f, 0.07f, 0.6f, 0.2f, 0.4f};

// The peer: the same blend over the part's own arrays into a plain buffer of the same stride.
void plainBlend(const vxgl::CShapePartData& part, std::vector<uint8_t>& out) {
    // Positions are stored as Vector4, but only x, y and z take part in the blend; w is neither
    // read nor written out.
    const Vector4* base = part.getBasePositions()->positions;
    for (uint32_t k = 0; k < kVertices; ++k) {
        // The sum is built in a local array and stored once per vertex, after all eight targets,
        // so out is written front to back in steps of kStride.
        float p[3] = {base[k].x(), base[k].y(), base[k].z()};
        for (uint32_t t = 0; t < kTargets; ++t) {
            const Vector4& q = part.getTarget(int32_t(t))->positions[k];
            p[0] += kWeights[t] * q.x();
            p[1] += kWeights[t] * q.y();
            p[2] += kWeights[t] * q.z();
        }
        std::memcpy(out.data() + size_t(k) * kStride, p, sizeof p);
    }
}

// Runs the callable 32 times and returns the mean in nanoseconds. The callable must keep its own
// results alive for the compiler, since nothing is returned or checked here.
template <typename Run> double nanosecondsPerRun(Run run) {
    constexpr int kRounds = 32;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i)
        run();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

// Owns the chain device, base model, shape and cloned vertex buffers. Each is made from the ones
// before it, so a failure stops the chain and leaves the later pointers null.
struct ShapeScene {
    explicit ShapeScene(BenchHeap& heap) {
        device = benchDevice(heap);
        if (device == nullptr)
            return;
        const std::vector<uint8_t> baseFile = meshModel(0.0f);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(baseFile.data(), 0, baseFile.size());
        base = vxgl::CModelData::CreateModelData(stream, device, &heap, nullptr);
        modelfile::ShapeFile file;
        modelfile::ShapePart part;
        // Seeds run from 1 to 8 while the base uses 0, so no target coincides with the base mesh.
        for (uint32_t t = 0; t < kTargets; ++t)
            part.targets.push_back(meshModel(float(t + 1)));
        file.parts = {part};
        const std::vector<uint8_t> shapeBytes = modelfile::writeShapeFile(file);
        // The same stream is pointed at the second file. Both byte vectors are local to the
        // constructor, so all reading has to be finished before it returns.
        stream.setBuffer(shapeBytes.data(), 0, shapeBytes.size());
        if (base != nullptr)
            shape = vxgl::CShapeData::createShapeData(stream, base, device, &heap, nullptr);
        if (shape != nullptr)
            table = shape->cloneShapeVertexBuffers(base);
    }
    // Releases in the reverse order of creation: the buffers go back through the shape that cloned
    // them, and the device goes last because the models were created on it.
    ~ShapeScene() {
        if (shape != nullptr) {
            shape->releaseShapeVertexBuffers(table);
            shape->release();
        }
        if (base != nullptr)
            base->release();
        if (device != nullptr)
            device->release();
    }
    // The table is the last thing built, so a non-null table implies that the device, base and
    // shape exist too.
    bool ready() const { return table != nullptr; }
    // The null initialisers matter: the constructor can return early, and the destructor then
    // relies on them to skip what was not created.
    vxgl::CDX11GraphicsDevice* device = nullptr;
    vxgl::CModelData* base = nullptr;
    vxgl::CShapeData* shape = nullptr;
    vxgl::S_MODEL_VERTEX_BUFFER_TABLE* table = nullptr;
};

void BM_ApplyWeights(benchmark::State& state) {
    // Declared before the scene so that it is destroyed after it; the scene's destructor still
    // releases objects that were allocated from this heap.
    BenchHeap heap;
    ShapeScene scene(heap);
    if (!scene.ready()) {
        state.SkipWithError("no shape scene");
        return;
    }
    const vxgl::CShapePartData& part = *scene.shape->getPart(0);
    // The framework does not hand its own timing to the loop body, so a separate clock around the
    // loop supplies the mean needed for the ratio.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        part.applyWeights(scene.table, kWeights, kTargets);
    // Falls back to dividing by 1 when no iteration ran, which avoids a division by zero.
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                      double(state.iterations() > 0 ? state.iterations() : 1);
    std::vector<uint8_t> out(size_t(kVertices) * kStride);
    // The peer is timed after the measured loop, so it does not count towards the benchmark's own
    // time. 30,000 ns against a peer of 20,000 ns reports 1.5, so a lower value is better.
    state.counters["vs_peer"] = ns / nanosecondsPerRun([&] {
        plainBlend(part, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    // An item is one output vertex, whatever the number of targets blended into it.
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_ApplyWeights)->Unit(benchmark::kMicrosecond);

void BM_ApplyWeightsPlainPeer(benchmark::State& state) {
    BenchHeap heap;
    // The full scene is built even though nothing is uploaded, because the plain blend reads the
    // position arrays held by the shape part.
    ShapeScene scene(heap);
    if (!scene.ready()) {
        state.SkipWithError("no shape scene");
        return;
    }
    std::vector<uint8_t> out(size_t(kVertices) * kStride);
    for (auto _ : state) {
        plainBlend(*scene.shape->getPart(0), out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_ApplyWeightsPlainPeer)->Unit(benchmark::kMicrosecond);

// A root with 256 child bones in a row, each with a tip swing under gravity and a little noise.
class RecordList : public vxgl::ISwingRecordReader {
public:
    uint32_t getRecordCount() const override { return kSwings; }
    // Records are generated from the index instead of being stored. Swing n drives bone n + 1,
    // because bone 0 is the shared root and has no swing.
    bool readRecord(uint32_t index, vxgl::S_SWING_RECORD* out) const override {
        *out = vxgl::S_SWING_RECORD{};
        out->swingId = uint16_t(index);
        out->boneId = uint16_t(index + 1);
        for (float& limit : out->angleLimits)
            limit = 40.0f;
        for (float& limit : out->offsetLimits)
            limit = -1.0f;
        // Spreads the delays over 0 to 7, so the swings do not all share one value.
        out->windDelay = float(index % 8);
        out->noiseRate = 3.0f;
        out->stiffness = 20;
        out->gravity = -5;
        // Even swings use type 4 and odd ones type 3, giving 128 of each, so the measured time is
        // a mix of both solvers.
        out->solverType = uint8_t(index % 2 == 0 ? 4 : 3);
        out->limitSmoothing = 1;
        return true;
    }
};

struct SwingScene {
    SwingScene() {
        vxgl::S_MODEL_DATA_DESC desc;
        desc.nodes.resize(kSwings + 1);
        for (uint32_t i = 0; i <= kSwings; ++i) {
            desc.nodes[i].id = i;
            // Every bone but the root hangs directly from bone 0, so the hierarchy is flat and no
            // swing is the parent of another.
            desc.nodes[i].parent = i == 0 ? -1 : 0;
        }
        data = vxgl::CModelData::create(desc);
        object.setup(nullptr, data, nullptr);
        // The vector gets its final size before its pointer is passed to the object below;
        // resizing it later could move the storage.
        matrices.assign(kSwings + 1, Matrix4::identity());
        // Sets the translation row so that the bones stand in a grid 16 wide: bone 20 lands at (4,
        // 1, 1) and bone 256 at (0, 1, 16).
        for (uint32_t i = 1; i <= kSwings; ++i)
            matrices[i].row(3) = Vector4(float(i % 16), 1.0f, float(i / 16), 1.0f);
        object.setBoneMatrices(matrices.data());
        // The record reader is a temporary that exists only for this call, so the set must take
        // what it needs from the records here.
        vxgl::createSwingSet(&set, RecordList(), &object, &heap);
        vxgl::recordWind(&set, Vector4(0.3f, 0.0f, 0.1f, 0.0f), 0.2f, false);
    }
    // The swing set goes first, as it was built on the object; the object then lets go of the
    // model data before the scene drops its own reference.
    ~SwingScene() {
        vxgl::destroySwingSet(&set);
        object.releaseModelData();
        data->release();
    }
    // Declared first and so destroyed last, after the other members.
    BenchHeap heap;
    vxgl::CModelData* data = nullptr;
    vxgl::CModelObject object;
    std::vector<Matrix4> matrices;
    vxgl::SwingSet set;
};

void copyMatrices(const SwingScene& scene, std::vector<Matrix4>& out) {
    // Starts at index 1 to skip the root, so exactly the 256 matrices of the swinging bones are
    // copied.
    std::memcpy(out.data(), scene.matrices.data() + 1, sizeof(Matrix4) * kSwings);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
}

void BM_StepAllSwings(benchmark::State& state) {
    SwingScene scene;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The swings keep their state between iterations, so the loop measures a continuing
        // simulation at 60 steps a second, not the same first step repeated.
        vxgl::stepAllSwings(&scene.set, 1.0f / 60.0f, 0);
        benchmark::ClobberMemory();
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                      double(state.iterations() > 0 ? state.iterations() : 1);
    std::vector<Matrix4> out(kSwings);
    // Only the copy is timed; out is allocated beforehand, and the matrices are read as the
    // stepping left them.
    state.counters["vs_peer"] = ns / nanosecondsPerRun([&] { copyMatrices(scene, out); });
    state.SetItemsProcessed(int64_t(state.iterations()) * kSwings);
}
BENCHMARK(BM_StepAllSwings)->Unit(benchmark::kMicrosecond);

void BM_StepAllSwingsCopyPeer(benchmark::State& state) {
    SwingScene scene;
    std::vector<Matrix4> out(kSwings);
    for (auto _ : state)
        copyMatrices(scene, out);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSwings);
}
BENCHMARK(BM_StepAllSwingsCopyPeer)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
