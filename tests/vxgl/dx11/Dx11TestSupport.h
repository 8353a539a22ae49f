// Shared pieces of the graphics-context tests: a counting engine allocator that can refuse
// allocations, small GPU programs, and a fixture with a GPU device, its test controls, the
// device services and an immediate context drawing into a bound render target.
#pragma once

#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/GraphicsContext.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/memory/MemoryAllocator.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace dx11test {

// Blocks from the C heap; counts what is live and can refuse the next allocations.
class CountingAllocator final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        std::lock_guard guard(m_lock);
        if (m_passes > 0) {
            --m_passes;
        } else if (m_refuse > 0) {
            --m_refuse;
            return nullptr;
        }
        void* block = std::aligned_alloc(size_t(alignment), size_t((size + alignment - 1) / alignment * alignment + alignment));
        m_live.insert(block);
        m_largest = std::max(m_largest, size);
        return block;
    }
    void free(void* pointer) override {
        std::lock_guard guard(m_lock);
        if (m_live.erase(pointer) == 0)
            ADD_FAILURE() << "free of a block this allocator does not hold";
        std::free(pointer);
    }
    bool isThreadSafe() override { return true; }
    // The next `count` allocations answer null.
    void refuseNext(int count) { refuseAfter(0, count); }
    // After `passes` allocations, the next `count` answer null.
    void refuseAfter(int passes, int count = 1) {
        std::lock_guard guard(m_lock);
        m_passes = passes;
        m_refuse = count;
    }
    size_t liveBlocks() {
        std::lock_guard guard(m_lock);
        return m_live.size();
    }
    // The largest block handed out so far.
    uint64_t largestBlock() {
        std::lock_guard guard(m_lock);
        return m_largest;
    }

private:
    std::mutex m_lock;
    std::set<void*> m_live;
    int m_refuse = 0;
    int m_passes = 0;
    uint64_t m_largest = 0;
};

// A vertex program reading a position and one texture coordinate, with a 64-byte constant block
// at b0 and a 32-byte one at b1.
inline std::vector<uint8_t> basicVertexProgram() {
    return platform::gpu::ProgramBuilder(0)
        .constantBuffer("Transform", 64, 0)
        .variable("mWVP", 0, 64)
        .constantBuffer("Extra", 32, 1)
        .variable("vExtra", 0, 16)
        .input("POSITION", 0, 0)
        .input("TEXCOORD", 0, 1)
        .build();
}

inline std::vector<uint8_t> basicPixelProgram() {
    return platform::gpu::ProgramBuilder(4)
        .constantBuffer("Material", 32, 0)
        .variable("vColor", 0, 16)
        .variable("vATest", 16, 4)
        .resource("sampler0", platform::gpu::kInputSampler, 0)
        .build();
}

// Declaration elements: position float4 at 0 and texture coordinates float2 at 16, stream 0.
inline const vxgl::S_VERTEX_ELEMENT kBasicElements[2] = {
    {0, 0, 3, 0, 0, 0},
    {0, 16, 1, 0, 5, 0},
};

class GpuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_baseline = platform::gpu::liveResourceObjects();
        ASSERT_EQ(platform::gpu::CreateDevice(&m_device), platform::gpu::kOk);
        m_test = std::make_unique<platform::gpu::GpuTest>(m_device);
        m_services = std::make_unique<vxgl::CDX11DeviceServices>(&m_allocator, m_device);
        m_device->GetImmediateContext(&m_gpuContext);
    }

    // Every context test ends with no message of the validation layer.
    void TearDown() override {
        expectNoValidationErrors();
        if (m_context != nullptr)
            m_context->release();
        m_context = nullptr;
        m_services.reset();
        if (m_renderTarget)
            m_renderTarget->Release();
        if (m_targetTexture)
            m_targetTexture->Release();
        if (m_gpuContext != nullptr)
            m_gpuContext->Release();
        m_test.reset();
        m_device->Release();
        EXPECT_EQ(platform::gpu::liveResourceObjects(), m_baseline) << "GPU objects left alive";
        EXPECT_EQ(m_allocator.liveBlocks(), 0u) << "engine blocks left allocated";
    }

    // An initialised context over the immediate GPU context (the context takes a reference).
    vxgl::CDX11GraphicsContext* makeContext(uint32_t frameCount = 3,
                                            const vxgl::S_CONTEXT_CONFIG& config = vxgl::S_CONTEXT_CONFIG{},
                                            const vxgl::S_CONTEXT_RESOURCE_CONFIG& resources = {}) {
        m_gpuContext->AddRef();
        auto* context = new vxgl::CDX11GraphicsContext(m_gpuContext);
        context->addRef();
        EXPECT_TRUE(context->initialize(config, &m_allocator, nullptr));
        EXPECT_TRUE(context->createResources(resources, m_services.get(), frameCount));
        return context;
    }

    // Binds a 4x4 render target straight on the GPU context, so draws have a target.
    void bindRenderTarget() {
        platform::gpu::Texture2DDesc desc;
        desc.Width = desc.Height = 4;
        desc.Format = platform::gpu::kFormatR8G8B8A8Unorm;
        desc.BindFlags = platform::gpu::kBindRenderTarget | platform::gpu::kBindShaderResource;
        ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &m_targetTexture), platform::gpu::kOk);
        ASSERT_EQ(m_device->CreateRenderTargetView(m_targetTexture, nullptr, &m_renderTarget), platform::gpu::kOk);
        m_gpuContext->OMSetRenderTargets(1, &m_renderTarget, nullptr);
    }

    void expectNoValidationErrors() {
        for (const std::string& message : m_test->validationErrors())
            ADD_FAILURE() << "validation: " << message;
    }

    int64_t m_baseline = 0;
    CountingAllocator m_allocator;
    platform::gpu::Device* m_device = nullptr;
    platform::gpu::DeviceContext* m_gpuContext = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_test;
    std::unique_ptr<vxgl::CDX11DeviceServices> m_services;
    vxgl::CDX11GraphicsContext* m_context = nullptr;
    platform::gpu::Texture2D* m_targetTexture = nullptr;
    platform::gpu::View* m_renderTarget = nullptr;
};

} // namespace dx11test
