// The shader base on the recording context over the GPU seam:
// - 1,000 draws of begin, setPass, apply and end with one float4 of the shader's own table changing
//   per draw, against writing the minimal words of the same effect (one constant command per draw)
//   into a plain word buffer;
// - loading a newest-layout file and an older ("1000") file converted at load, against reading
//   the same bytes from the stream into a buffer.
// Each iteration of the recording variant starts the display list over.
#include <benchmark/benchmark.h>

#include "BenchRecordingScene.h"
#include "ShaderFileWriter.h"

#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuTest.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kCycleDraws = 1000;

// Two rows of the shader's own table. The row count in kCycleDesc must match this array, and the
// draw loop writes row 0, vColor, by its index.
const vxgl::S_PARAM_ROW_DESC kCycleRows[] = {{"vColor", 0x03, 4, 0, 0}, {"vOther", 0x03, 4, 0, 0}};
const vxgl::S_PARAM_SET_DESC kCycleDesc = {nullptr, 0, 2, kCycleRows};

// 16 light configurations, 4 parameter sets and two passes: 128 technique records.
std::vector<uint8_t> cycleBenchFile(const char* version) {
    shaderfile::ShaderFileDesc desc;
    desc.version = version;
    desc.passCount = 2;
    for (int i = 0; i < 16; ++i)
        desc.states[0].push_back(shaderfile::wordRecord({0, i}));
    desc.parameterSetSize = 64;
    desc.parameterSets.assign(4, std::vector<uint8_t>(64, 0));
    desc.programs[0].push_back(shaderfile::programContainer(0, {"vColor", "vOther"}));
    desc.programs[1].push_back(shaderfile::programContainer(1, {"vColor"}));
    desc.blocks.push_back({0, {{1, 0, 0, 0, "sStage0"}}});
    // The count has to follow the other sizes: 16 light configurations * 4 parameter sets * 2
    // passes = 128. Changing one of them means changing this number too.
    desc.techniques.assign(128, {0, 0, -1, -1, -1, -1, 0});
    return shaderfile::writeShaderFile(desc);
}

// Set-up's storage outlives the shader, as in the shader's own memory block.
struct CycleBenchStorage {
    // The alignment carries over to the vector's storage, so the parameter block placed in m_own
    // starts on a 16-byte boundary, which a vector of plain bytes would not promise.
    struct alignas(16) Chunk {
        uint8_t bytes[16];
    };
    std::vector<vxgl::CStageProgramBinding*> m_bindingStore[6];
    std::vector<uint8_t> m_sets;
    std::vector<Chunk> m_own;
};

// The storage is the first base on purpose: bases are built in order and destroyed in reverse, so
// the arrays handed to setup still exist while the CShader part is being destroyed.
class CycleBenchShader final : private CycleBenchStorage, public vxgl::CShader {
public:
    bool setUp(vxgl::CDX11SynergisticGraphicsContext* context, vxgl::IMemoryAllocator* heap,
               vxgl::CShaderFile* file, vxgl::CShaderStateManager* manager) {
        vxgl::CStageProgramBinding** arrays[6] = {};
        for (int s = 0; s < 6; ++s) {
            // The extra element gives even a stage without programs a non-null array. With this
            // file, stages 0 and 1 get two entries each and the other four get one.
            m_bindingStore[s].assign(file->getProgramCount(s) + 1, nullptr);
            arrays[s] = m_bindingStore[s].data();
        }
        // Room for two parameter sets: with the 64-byte sets of cycleBenchFile this is 128 bytes.
        m_sets.assign(2 * file->getParameterSetSize(), 0);
        // Rounds the block size up to whole 16-byte chunks: 40 bytes give 3 chunks, or 48 bytes.
        // An exact multiple gets one spare chunk, so 32 bytes also give 3.
        m_own.assign(vxgl::CShaderParamBlock::getBlockSize(&kCycleDesc) / 16 + 1, Chunk{});
        return setup(context, heap, file, m_own.data(), &kCycleDesc, 0, nullptr, arrays, m_sets.data(),
                     manager);
    }
};

void BM_ShaderDrawCycle(benchmark::State& state) {
    benchsupport::RecordingScene scene;
    const std::vector<uint8_t> bytes = cycleBenchFile("3000");
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CShaderFile* file = scene.ready ? vxgl::CShaderFile::load(&stream, &scene.heap, nullptr) : nullptr;
    if (file == nullptr) {
        state.SkipWithError("no recording context or shader file");
        return;
    }
    {
        CycleBenchShader shader;
        if (!shader.setUp(scene.recorder, &scene.heap, file, scene.manager) || !shader.createResources()) {
            state.SkipWithError("shader set-up failed");
            file->release();
            return;
        }
        float color[4] = {0, 0, 0, 1};
        for (auto _ : state) {
            scene.recorder->resetDisplayList();
            for (int draw = 0; draw < kCycleDraws; ++draw) {
                // Each draw writes a value that differs from the one before, even from one
                // iteration to the next (999, then 0), so no draw repeats an unchanged constant.
                color[0] = float(draw);
                shader.begin();
                shader.setPass(0);
                shader.getParameterTable()->setVector4(0, color);
                shader.apply();
                shader.end();
            }
            benchmark::DoNotOptimize(scene.recorder->getCursor());
        }
        // Unbinds while the shader is still alive; it is destroyed at the end of this scope, and
        // the manager must not keep it bound past that.
        scene.manager->bindShader(nullptr);
    }
    file->release();
    state.SetItemsProcessed(state.iterations() * kCycleDraws);
}
BENCHMARK(BM_ShaderDrawCycle);

void BM_MinimalWordsForDraws(benchmark::State& state) {
    // Each draw takes 12 words: two stages, each with 2 leading words and 4 for the colour. The
    // index ends at exactly 12,000, the size of the vector, so adding a word per draw means
    // enlarging it.
    std::vector<uint32_t> words(kCycleDraws * 12);
    float color[4] = {0, 0, 0, 1};
    for (auto _ : state) {
        uint32_t at = 0;
        for (int draw = 0; draw < kCycleDraws; ++draw) {
            color[0] = float(draw);
            // The changed float4 for the vertex and the pixel stage.
            for (uint32_t stage = 0; stage < 2; ++stage) {
                // The shift binds tighter than the or, so the words are 0x40038 for stage 0 and
                // 0x40039 for stage 1.
                words[at++] = (56 + stage) | 4 << 16;
                words[at++] = 0x10000;
                // Copies the float bits unchanged into the integer words; 16 bytes fill four
                // words, which is why the index moves on by 4.
                std::memcpy(&words[at], color, 16);
                at += 4;
            }
        }
        // Nothing reads the buffer, so these two calls keep the compiler from dropping the stores.
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCycleDraws);
}
BENCHMARK(BM_MinimalWordsForDraws);

void loadShaderFileBench(benchmark::State& state, const char* version) {
    benchsupport::PaddedAlignedHeap heap;
    const std::vector<uint8_t> bytes = cycleBenchFile(version);
    for (auto _ : state) {
        // A new stream per iteration makes each load start at the first byte; the cost of setting
        // it up is the same in the plain read below.
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        vxgl::CShaderFile* file = vxgl::CShaderFile::load(&stream, &heap, nullptr);
        if (file == nullptr) {
            state.SkipWithError("file refused");
            return;
        }
        benchmark::DoNotOptimize(file->getTechniqueRecord(0, 0, 0, 0, 0, 0, 0));
        file->release();
    }
    // Uses the length of this version's own file. The two layouts may differ in size, so compare
    // times as well as byte rates.
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

void BM_LoadNewestShaderFile(benchmark::State& state) {
    loadShaderFileBench(state, "3000");
}
BENCHMARK(BM_LoadNewestShaderFile);

void BM_LoadConvertedShaderFile(benchmark::State& state) {
    loadShaderFileBench(state, "1000");
}
BENCHMARK(BM_LoadConvertedShaderFile);

void BM_ReadShaderFileBytes(benchmark::State& state) {
    benchsupport::PaddedAlignedHeap heap;
    const std::vector<uint8_t> bytes = cycleBenchFile("3000");
    for (auto _ : state) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        // The allocation and the free are timed on purpose with the copy, since loading a file
        // also takes memory from the same kind of heap.
        void* buffer = heap.allocate(bytes.size(), vxgl::S_ALLOC_TAG{});
        benchmark::DoNotOptimize(stream.read(buffer, 0, bytes.size()));
        heap.free(buffer);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadShaderFileBytes);

} // namespace

BENCHMARK_MAIN();
