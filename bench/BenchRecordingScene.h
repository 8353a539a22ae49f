// The recording context the shader benchmarks draw on: a GPU seam device with its immediate
// context and test controls (logging off), the device services, a synergistic graphics context
// with its resources, and (unless asked not to) a shader state manager, all on a heap of padded
// aligned blocks. `ready` is false when any part could not be made.
#pragma once

#include <memory>

#include "BenchAlignedHeap.h"
#include "BenchSeamDevice.h"
#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/shader/ShaderStateManager.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuTest.h"

namespace benchsupport {

struct RecordingScene {
    PaddedAlignedHeap heap;
    platform::gpu::Device* device = nullptr;
    platform::gpu::DeviceContext* gpu = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> test;
    std::unique_ptr<vxgl::CDX11DeviceServices> services;
    vxgl::CDX11SynergisticGraphicsContext* recorder = nullptr;
    vxgl::CShaderStateManager* manager = nullptr;
    bool ready = false;

    explicit RecordingScene(bool withManager = true) {
        openSeamDevice(&heap, &device, &gpu, &test, &services);
        recorder = new vxgl::CDX11SynergisticGraphicsContext(gpu);
        recorder->addRef();
        vxgl::S_CONTEXT_RESOURCE_CONFIG config{};
        ready = recorder->initialize(vxgl::S_CONTEXT_CONFIG{}, &heap, nullptr) &&
                recorder->createResources(config, services.get(), 3);
        if (!withManager)
            return;
        manager = ready ? vxgl::CShaderStateManager::create(recorder, &heap) : nullptr;
        ready = ready && manager != nullptr;
    }
    ~RecordingScene() {
        if (manager != nullptr) {
            manager->bindShader(nullptr);
            manager->release();
        }
        recorder->release();
        services.reset();
        gpu->Release();
        test.reset();
        device->Release();
    }
    RecordingScene(const RecordingScene&) = delete;
    RecordingScene& operator=(const RecordingScene&) = delete;
};

} // namespace benchsupport
