// Shader creation and the decorator's cost:
// - creating and releasing a standard shader whose file names two accessories, against the same
//   file without accessory records, and against loading the file alone from its bytes;
// - 1,000 applies of a decorated shader with two accessories, against a plain shader over the same
//   file, on the recording context over the GPU seam.
#include <benchmark/benchmark.h>

#include "BenchRecordingScene.h"
#include "ShaderFileWriter.h"

#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/shader/ConcreteShaders.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderStateManager.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuTest.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int kCreateApplies = 1000;

// An accessory that counts its texture applications, like a small real one.
class CountingBenchAccessory final : public vxgl::CShaderAccessory {
public:
    // The work per accessory is a single increment, so the decorated apply mostly measures the
    // cost of reaching the accessory.
    void applyTextures(vxgl::CShader*) override { ++applied; }
    uint64_t applied = 0;
};

class CountingBenchCreator final : public vxgl::CShaderAccessoryCreator {
public:
    explicit CountingBenchCreator(const char* name) : vxgl::CShaderAccessoryCreator(name) {}
    uint32_t getAccessorySize(const vxgl::S_SHADER_ACCESSORY_RECORD*) const override {
        // This size and the type built in construct belong together: construct places the object
        // in memory supplied by its caller, so a larger class has to be reported here as well.
        return sizeof(CountingBenchAccessory);
    }
    vxgl::CShaderAccessory* construct(void* memory, const vxgl::S_SHADER_ACCESSORY_RECORD*,
                                      const vxgl::CShaderFile*) override {
        return new (memory) CountingBenchAccessory();
    }
};

// Built during static initialisation, before main runs any benchmark. The names must equal the
// accessory names written by createBenchFile, since a record names its accessory by string.
CountingBenchCreator g_firstBenchCreator("benchFirst");
CountingBenchCreator g_secondBenchCreator("benchSecond");

// The two variants differ only in the accessory records; programs, blocks, parameter sets and
// techniques are the same, so a difference in time comes from the accessories.
std::vector<uint8_t> createBenchFile(bool accessories) {
    shaderfile::ShaderFileDesc desc;
    desc.parameterSetSize = 16;
    desc.parameterSets.assign(2, std::vector<uint8_t>(16, 0));
    desc.programs[0].push_back(shaderfile::programContainer(0, {"vColor"}));
    desc.programs[1].push_back(shaderfile::programContainer(1, {"vColor"}));
    desc.blocks.push_back({0, {{1, 0, 0, 0, "sStage0"}}});
    desc.techniques.assign(2, {0, 0, -1, -1, -1, -1, 0});
    if (accessories)
        desc.accessories = {{"benchFirst", 0, {{1, 2}}}, {"benchSecond", 0, {}}};
    return shaderfile::writeShaderFile(desc);
}

// The stream lives only for this call, while the returned file is the caller's to release. Callers
// test the result for null.
vxgl::CShaderFile* loadBenchFile(const std::vector<uint8_t>& bytes, vxgl::IMemoryAllocator* heap) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return vxgl::CShaderFile::load(&stream, heap, nullptr);
}

void createBench(benchmark::State& state, bool accessories) {
    benchsupport::PaddedAlignedHeap heap;
    vxgl::CShaderStateManager* manager = vxgl::CShaderStateManager::create(nullptr, &heap);
    vxgl::CShaderFile* file = loadBenchFile(createBenchFile(accessories), &heap);
    if (manager == nullptr || file == nullptr) {
        state.SkipWithError("no state manager or shader file");
        return;
    }
    for (auto _ : state) {
        // The shader takes over one file reference and gives it up when released. Adding one per
        // iteration leaves the reference from loading untouched, so the same file serves the whole
        // loop until file->release below.
        file->addRef();
        vxgl::CShader* shader =
            vxgl::createShader<vxgl::CStandardShader>(nullptr, file, 0, nullptr, &heap, false, manager);
        if (shader == nullptr) {
            // Leaves the loop with break rather than return, so the file and the state manager are
            // still released below.
            state.SkipWithError("creation failed");
            break;
        }
        benchmark::DoNotOptimize(shader);
        shader->release();
    }
    file->release();
    manager->release();
}

void BM_CreateWithTwoAccessories(benchmark::State& state) {
    createBench(state, true);
}
BENCHMARK(BM_CreateWithTwoAccessories);

void BM_CreateWithoutAccessories(benchmark::State& state) {
    createBench(state, false);
}
BENCHMARK(BM_CreateWithoutAccessories);

// The bytes are built once outside the loop and include the accessory records, so this figure can
// be set beside the creation with two accessories.
void BM_ReadFileAlone(benchmark::State& state) {
    benchsupport::PaddedAlignedHeap heap;
    const std::vector<uint8_t> bytes = createBenchFile(true);
    for (auto _ : state) {
        vxgl::CShaderFile* file = loadBenchFile(bytes, &heap);
        if (file == nullptr) {
            state.SkipWithError("file refused");
            break;
        }
        benchmark::DoNotOptimize(file);
        file->release();
    }
}
BENCHMARK(BM_ReadFileAlone);

void applyBench(benchmark::State& state, bool accessories) {
    benchsupport::RecordingScene scene;
    // A scene that is not ready gives a null file, and a null file gives a null shader, so the
    // single test on shader covers all three failures.
    vxgl::CShaderFile* file = scene.ready ? loadBenchFile(createBenchFile(accessories), &scene.heap) : nullptr;
    vxgl::CShader* shader =
        file != nullptr ? vxgl::createShader<vxgl::CStandardShader>(scene.recorder, file, 0, nullptr, &scene.heap,
                                                                    true, scene.manager)
                        : nullptr;
    if (shader == nullptr) {
        state.SkipWithError("no recording context or shader");
        return;
    }
    for (auto _ : state) {
        // Starts the recording over each time; otherwise the words of 1,000 applies would pile up
        // from one iteration to the next.
        scene.recorder->resetDisplayList();
        shader->begin();
        shader->setPass(0);
        // begin, setPass and end run once per 1,000 applies, so their cost is spread thin and the
        // rate reflects apply itself.
        for (int n = 0; n < kCreateApplies; ++n)
            shader->apply();
        shader->end();
        benchmark::DoNotOptimize(scene.recorder->getCursor());
    }
    // Unbinds before the release, so the state manager is not left with a bound shader that no
    // longer exists. The file is not released here because its loading reference went to the
    // shader.
    scene.manager->bindShader(nullptr);
    shader->release();
    // Counts applies, not iterations, so the reported rate is per apply.
    state.SetItemsProcessed(state.iterations() * kCreateApplies);
}

void BM_DecoratedApply(benchmark::State& state) {
    applyBench(state, true);
}
BENCHMARK(BM_DecoratedApply);

void BM_PlainApply(benchmark::State& state) {
    applyBench(state, false);
}
BENCHMARK(BM_PlainApply);

} // namespace

BENCHMARK_MAIN();
