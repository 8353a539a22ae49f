// Shader parameters on the recording context over the GPU seam:
// - setting 64 float4 rows of which 8 change, then uploading the dirty rows, against copying the
//   changed bytes with their command words into a plain word buffer;
// - the compare-and-mark float4 setter, against a plain 16-byte store;
// - packing and recording 4 directional and 8 point lights through the state manager, against a
//   bare loop that packs the same rows into a word buffer.
// Each iteration of the recording variants starts the display list over; the peers reset their
// buffer index alike.
#include <benchmark/benchmark.h>

#include "BenchRecordingScene.h"
#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuTest.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Besides sizing the arrays, this fixes two tricks below: the row count fills a 64-bit mask
// exactly, and it must stay a power of two because the setter loops wrap their index with
// kParamRows - 1.
constexpr uint32_t kParamRows = 64;
// The changed rows are picked as n * 8, so they are 0, 8, 16 up to 56. A ninth would index row 64,
// one past the end of values.
constexpr uint32_t kChangedRows = 8;

std::vector<vxgl::S_PARAM_ROW_DESC> paramBenchRows() {
    return std::vector<vxgl::S_PARAM_ROW_DESC>(kParamRows, vxgl::S_PARAM_ROW_DESC{"vRow", 0x01, 4, 0, 0});
}

// Gives a std::vector storage with 16-byte alignment, so a parameter block can be built in place
// inside it.
struct alignas(16) ParamBenchChunk {
    uint8_t bytes[16];
};

void BM_SetSixtyFourRowsAndUpload(benchmark::State& state) {
    benchsupport::RecordingScene scene{false};
    if (!scene.ready) {
        state.SkipWithError("no recording context");
        return;
    }
    const std::vector<vxgl::S_PARAM_ROW_DESC> rows = paramBenchRows();
    const vxgl::S_PARAM_SET_DESC desc = {nullptr, 0, kParamRows, rows.data()};
    // Dividing by 16 drops the remainder and the extra chunk makes up for it: 100 bytes gives 6 +
    // 1 chunks, or 112 bytes. An exact multiple simply gets one spare chunk.
    std::vector<ParamBenchChunk> memory(vxgl::CShaderParamBlock::getBlockSize(&desc) / 16 + 1);
    // The block is built on the vector's storage and is not released separately, so memory must
    // outlive every use of block and must not be resized.
    vxgl::CShaderParamBlock* block = vxgl::CShaderParamBlock::construct(memory.data(), &desc);
    // The rows get their locations by hand, since no shader is bound here to supply them. Rows lie
    // 16 bytes apart, so row 3 gets 0x10030 and row 63 gets 0x103F0.
    for (uint32_t n = 0; n < kParamRows; ++n)
        block->row(n).location[0] = 0x10000 | (n * 16);
    // Marks all 64 rows as used; a row whose bit is clear here would be masked out of the upload
    // below, however often it changed.
    block->usedMask = ~uint64_t(0);
    float values[kParamRows][4] = {};
    float flip = 0.0f;
    for (auto _ : state) {
        scene.recorder->resetDisplayList();
        // Toggling between 0 and 1 makes the eight chosen rows differ from what the previous
        // iteration stored. With a constant value the comparing setter would find nothing to mark
        // after the first pass.
        flip = flip == 0.0f ? 1.0f : 0.0f;
        for (uint32_t n = 0; n < kChangedRows; ++n)
            values[n * 8][0] = flip;
        // All 64 rows go through the setter, so the cost of comparing the 56 unchanged ones is
        // part of the measurement.
        for (uint32_t n = 0; n < kParamRows; ++n)
            block->setVector4(n, values[n]);
        block->upload(scene.recorder, block->dirtyMask & block->usedMask);
        // The caller clears the marks after uploading, so the next iteration's mask holds only the
        // rows that its own setter calls mark.
        block->dirtyMask = 0;
        benchmark::DoNotOptimize(scene.recorder->getCursor());
    }
}
BENCHMARK(BM_SetSixtyFourRowsAndUpload);

void BM_CopyChangedBytesIntoWords(benchmark::State& state) {
    // Far more than needed: an iteration writes 8 rows of 6 words, 48 in all, and at starts again
    // from 0 each time.
    std::vector<uint32_t> words(1 << 16);
    float values[kParamRows][4] = {};
    float flip = 0.0f;
    for (auto _ : state) {
        uint32_t at = 0;
        flip = flip == 0.0f ? 1.0f : 0.0f;
        for (uint32_t n = 0; n < kChangedRows; ++n) {
            values[n * 8][0] = flip;
            words[at++] = 56 | 4 << 16;
            // Matches the location the recording variant gives the same row: n = 3 means row 24,
            // so 0x10000 | 384 = 0x10180.
            words[at++] = 0x10000 | (n * 8 * 16);
            std::memcpy(&words[at], values[n * 8], 16);
            at += 4;
        }
        // Together with the clobber below, this makes the compiler treat the buffer as read, so
        // the stores cannot be removed.
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyChangedBytesIntoWords);

void BM_CompareAndMarkSetter(benchmark::State& state) {
    const std::vector<vxgl::S_PARAM_ROW_DESC> rows = paramBenchRows();
    const vxgl::S_PARAM_SET_DESC desc = {nullptr, 0, kParamRows, rows.data()};
    std::vector<ParamBenchChunk> memory(vxgl::CShaderParamBlock::getBlockSize(&desc) / 16 + 1);
    vxgl::CShaderParamBlock* block = vxgl::CShaderParamBlock::construct(memory.data(), &desc);
    float value[4] = {1, 2, 3, 4};
    uint32_t n = 0;
    for (auto _ : state) {
        // Row 0 receives 2 on the first call and 66 when its turn comes round 64 calls later, so
        // the compare meets a changed value rather than taking the equal path.
        value[0] += 1.0f;
        block->setVector4(n, value);
        n = (n + 1) & (kParamRows - 1);
        // The mask is not cleared in this loop, so after the first lap a mark sets a bit that is
        // already set; no upload cost is included.
        benchmark::DoNotOptimize(block->dirtyMask);
    }
}
BENCHMARK(BM_CompareAndMarkSetter);

void BM_PlainStore(benchmark::State& state) {
    alignas(16) float stored[kParamRows][4] = {};
    float value[4] = {1, 2, 3, 4};
    uint32_t n = 0;
    for (auto _ : state) {
        value[0] += 1.0f;
        std::memcpy(stored[n], value, 16);
        n = (n + 1) & (kParamRows - 1);
        benchmark::DoNotOptimize(stored);
    }
}
BENCHMARK(BM_PlainStore);

struct ParamBenchLights {
    vxgl::S_DIRECTIONAL_LIGHT directional[4];
    vxgl::S_POINT_LIGHT point[8];
    ParamBenchLights() {
        for (int i = 0; i < 4; ++i)
            directional[i] = {Vector4(0, -1, 0, 0), Vector4(1, 1, 1, 1)};
        for (int i = 0; i < 8; ++i)
            point[i] = {Vector4(float(i), 0, 0, 1), Vector4(1, 1, 1, 1), Vector4(0, 0, 0, 1), Vector4(1, 0, 0, 0)};
    }
};

void BM_UploadFourDirectionalEightPointLights(benchmark::State& state) {
    benchsupport::RecordingScene scene{false};
    if (!scene.ready) {
        state.SkipWithError("no recording context");
        return;
    }
    vxgl::CShaderStateManager* manager = vxgl::CShaderStateManager::create(scene.recorder, &scene.heap);
    ParamBenchLights lights;
    // Value-initialised, so light kinds that are not filled in below keep a count of zero. The
    // table points into lights, and both live until the manager is released.
    vxgl::S_SHADER_STATE_TABLE table{};
    table.lightCounts[0] = 4;
    table.directionalLights = lights.directional;
    table.lightCounts[1] = 8;
    table.pointLights = lights.point;
    manager->setStateTable(&table);
    vxgl::CShaderParamBlock* lighting = manager->getBlock(vxgl::CShaderStateManager::BLOCK_LIGHTING);
    // Stands in for a shader binding: each lighting row gets a location 0x200 bytes from its
    // neighbour, room for 32 float4 values, its full element count, and its used bit. ROW_LIT_OCC
    // is included in the range.
    for (uint32_t n = vxgl::CShaderStateManager::ROW_LIT_DIR; n <= vxgl::CShaderStateManager::ROW_LIT_OCC; ++n) {
        lighting->row(n).location[1] = 0x10000 | (n * 0x200);
        lighting->row(n).boundCount[1] = lighting->row(n).elementCount;
        lighting->usedMask |= vxgl::CShaderParamBlock::rowBit(n);
    }
    const int32_t counts[4] = {4, 8, 0, 0};
    vxgl::CShaderParamBlock* structures = manager->getBlock(vxgl::CShaderStateManager::BLOCK_LIGHT_STRUCTURES);
    for (auto _ : state) {
        scene.recorder->resetDisplayList();
        // Nothing in the loop alters the lights, so the structures block is marked dirty by hand
        // before each uploadLights call.
        structures->dirtyMask = 1;
        manager->uploadLights(counts);
        benchmark::DoNotOptimize(scene.recorder->getCursor());
    }
    // The manager was created from the scene's recorder and heap, so it is released while the
    // scene still exists.
    manager->release();
}
BENCHMARK(BM_UploadFourDirectionalEightPointLights);

void BM_BarePackingLoop(benchmark::State& state) {
    ParamBenchLights lights;
    // One iteration fills 190 words: six headers of 3 words, 40 vectors of 4 words and 12 single
    // floats.
    std::vector<uint32_t> words(1 << 16);
    for (auto _ : state) {
        uint32_t at = 0;
        // Writes a three-word header and advances the shared index; the payload must follow at
        // once and must match count, as nothing checks it.
        auto row = [&](uint32_t count) {
            words[at++] = 63 | 16 << 16;
            words[at++] = 0x10000;
            words[at++] = count << 16;
        };
        auto put = [&](const Vector4& v) {
            std::memcpy(&words[at], v.raw(), 16);
            at += 4;
        };
        row(4);
        for (const auto& light : lights.directional)
            put(light.direction);
        row(8);
        for (const auto& light : lights.point)
            put(light.position);
        // Colours of both light kinds share one run, the 4 directional ones first and then the 8
        // point ones, hence 12 rows.
        row(12);
        for (const auto& light : lights.directional)
            put(light.color);
        for (const auto& light : lights.point)
            put(light.color);
        row(8);
        for (const auto& light : lights.point)
            put(light.ambient);
        row(8);
        for (const auto& light : lights.point)
            put(light.attenuation);
        // Twelve scalars, one for each light, packed four to a row, so the header announces 3 rows
        // rather than 12.
        row(3);
        for (int i = 0; i < 12; ++i) {
            const float one = 1.0f;
            std::memcpy(&words[at++], &one, 4);
        }
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BarePackingLoop);

} // namespace

BENCHMARK_MAIN();
