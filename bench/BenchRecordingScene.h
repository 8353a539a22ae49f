// The recording context the shader benchmarks draw on: a GPU seam device with its immediate
// context and test controls (logging off), the device services, a synergistic graphics context
// with its resources, and a shader state manager, all on a heap of aligned blocks. `ready` is
// false when any part could not be made.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/ShaderStateManager.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuTest.h"

namespace benchsupport {

// Every block aligned (16 bytes at least) and padded by one alignment past its rounded size.
class PaddedAlignedHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
};

struct RecordingScene {
    PaddedAlignedHeap heap;
    platform::gpu::Device* device = nullptr;
    platform::gpu::DeviceContext* gpu = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> test;
    std::unique_ptr<vxgl::CDX11DeviceServices> services;
    vxgl::CDX11SynergisticGraphicsContext* recorder = nullptr;
    vxgl::CShaderStateManager* manager = nullptr;
    bool ready = false;

    RecordingScene() {
        platform::gpu::CreateDevice(&device);
        device->GetImmediateContext(&gpu);
        test = std::make_unique<platform::gpu::GpuTest>(device);
        test->setLogging(false);
        services = std::make_unique<vxgl::CDX11DeviceServices>(&heap, device);
        gpu->AddRef();
        recorder = new vxgl::CDX11SynergisticGraphicsContext(gpu);
        recorder->addRef();
        vxgl::S_CONTEXT_RESOURCE_CONFIG config{};
        ready = recorder->initialize(vxgl::S_CONTEXT_CONFIG{}, &heap, nullptr) &&
                recorder->createResources(config, services.get(), 3);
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
