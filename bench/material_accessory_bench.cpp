// The per-draw cost of the character material accessories: 1,000 applies of a decorated
// physically based standard shader carrying an indexed ramp (mode 3, rim light from the camera),
// indexed rim lighting and a G-buffer layout, against the same shader without accessories, on the
// recording context over the GPU seam. The ratio of the two is the accessories' cost per draw.
#include <benchmark/benchmark.h>

#include "BenchRecordingScene.h"
#include "ShaderFileWriter.h"

#include "vxgl/accessory/GBufferAccessory.h"
#include "vxgl/accessory/IndexedRampAccessory.h"
#include "vxgl/accessory/IndexedRimLightingAccessory.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/shader/ShaderAccessoryRegistry.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuTest.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kMaterialApplies = 1000;

int32_t optionHash(const char* key) { return int32_t(vxgl::hashShaderName(key)); }

std::vector<uint8_t> materialBenchFile(bool accessories) {
    shaderfile::ShaderFileDesc desc;
    desc.programs[0].push_back(shaderfile::programContainer(0, {"vAmbParam", "mITW2V", "rampRimPackedParams"}));
    desc.programs[1].push_back(shaderfile::programContainer(1, {"vAmbParam", "mITW2V", "rampRimPackedParams"}));
    desc.blocks.push_back({0, {{1, 0, 0, 0, "sStage0"}, {16, 0, 1, 8, "sRamp"}}});
    desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
    if (accessories)
        desc.accessories = {{"IndexedRamp", 0, {{optionHash("Mode"), 3}}},
                            {"IndexedRim", 0, {}},
                            {"GBuffer", 0, {{optionHash("ShaderType"), 1}, {optionHash("MRTNum"), 3}}}};
    return shaderfile::writeShaderFile(desc);
}

// The recording scene with a camera in its state table, the accessories started and the
// G-buffer options reserved.
struct MaterialBenchScene : benchsupport::RecordingScene {
    vxgl::S_CAMERA camera{};
    vxgl::S_SHADER_STATE_TABLE state{};

    MaterialBenchScene() {
        if (!ready)
            return;
        camera.eye = Vector4(3.0f, 2.0f, 10.0f, 1.0f);
        camera.target = Vector4(0.0f, 1.0f, 0.0f, 1.0f);
        camera.view = Matrix4::identity();
        camera.view.at(3, 2) = 10.0f;
        camera.viewProjection = Matrix4::identity();
        state.camera = &camera;
        manager->setStateTable(&state);
        // Registers the creators and installs the shared ramp and rim objects.
        vxgl::startShaderAccessories(&heap);
        // Without an engine system the G-buffer options take their room from the bench heap.
        vxgl::getGBufferOptions().clear();
        ready = vxgl::getGBufferOptions().reserve(3, &heap);
    }
    ~MaterialBenchScene() {
        vxgl::stopShaderAccessories();
        vxgl::releaseShaderAccessoryGlobals();
        if (manager != nullptr)
            manager->setStateTable(nullptr);
    }
};

void materialApplyBench(benchmark::State& state, bool accessories) {
    MaterialBenchScene scene;
    vxgl::CShader* shader = nullptr;
    if (scene.ready) {
        const std::vector<uint8_t> bytes = materialBenchFile(accessories);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        if (vxgl::CShaderFile* file = vxgl::CShaderFile::load(&stream, &scene.heap, nullptr))
            shader = vxgl::createShader<vxgl::CPhysicallyBasedStandardShader>(scene.recorder, file, 0, nullptr,
                                                                              &scene.heap, true, scene.manager);
    }
    if (shader == nullptr || (accessories && shader->findAccessory("GBuffer") == nullptr)) {
        state.SkipWithError("no recording context or material shader");
        if (shader != nullptr)
            shader->release();
        return;
    }
    for (auto _ : state) {
        scene.recorder->resetDisplayList();
        shader->begin();
        shader->setPass(0);
        for (int n = 0; n < kMaterialApplies; ++n)
            shader->apply();
        shader->end();
        benchmark::DoNotOptimize(scene.recorder->getCursor());
    }
    scene.manager->bindShader(nullptr);
    shader->release();
    state.SetItemsProcessed(state.iterations() * kMaterialApplies);
}

void BM_MaterialAccessoriesApply(benchmark::State& state) {
    materialApplyBench(state, true);
}
BENCHMARK(BM_MaterialAccessoriesApply);

void BM_MaterialPlainApply(benchmark::State& state) {
    materialApplyBench(state, false);
}
BENCHMARK(BM_MaterialPlainApply);

} // namespace
BENCHMARK_MAIN();
