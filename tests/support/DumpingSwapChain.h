// A swap chain on the recording GPU device whose chosen presents are dumped as PNG files into a
// folder, unpaced. The dump settings are set before the chain is made, which reads them then, and
// cleared when it goes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/Gpu.h"
#include "platform/system/Environment.h"

namespace nerith_test {

class DumpingSwapChain {
public:
    // `frames`: the presents to dump, as NERITH_GPU_DUMP_FRAMES lists them.
    DumpingSwapChain(const std::string& folder, const char* frames, uint32_t width, uint32_t height) {
        using namespace platform::gpu;
        platform::SetEnvironmentVariableA("NERITH_GPU_DUMP", folder.c_str());
        platform::SetEnvironmentVariableA("NERITH_GPU_DUMP_FRAMES", frames);
        platform::SetEnvironmentVariableA("NERITH_FPS", "0");
        if (CreateDevice(&m_device) != kOk || GetDeviceAdapter(m_device, &m_adapter) != kOk ||
            GetAdapterFactory(m_adapter, &m_factory) != kOk)
            return;
        SwapChainDesc desc;
        desc.BufferDesc.Width = width;
        desc.BufferDesc.Height = height;
        desc.BufferDesc.Format = kFormatR8G8B8A8Unorm;
        m_factory->CreateSwapChain(m_device, &desc, &m_chain);
    }
    ~DumpingSwapChain() {
        release(m_chain);
        release(m_factory);
        release(m_adapter);
        release(m_device);
        platform::SetEnvironmentVariableA("NERITH_GPU_DUMP", nullptr);
        platform::SetEnvironmentVariableA("NERITH_GPU_DUMP_FRAMES", nullptr);
        platform::SetEnvironmentVariableA("NERITH_FPS", nullptr);
    }
    DumpingSwapChain(const DumpingSwapChain&) = delete;
    DumpingSwapChain& operator=(const DumpingSwapChain&) = delete;

    // False when the device or the chain could not be made.
    bool made() const { return m_chain != nullptr; }
    platform::gpu::Device* device() const { return m_device; }
    platform::gpu::SwapChain* chain() const { return m_chain; }

private:
    template <typename T> static void release(T* object) {
        if (object != nullptr)
            object->Release();
    }

    platform::gpu::Device* m_device = nullptr;
    platform::gpu::Adapter* m_adapter = nullptr;
    platform::gpu::Factory* m_factory = nullptr;
    platform::gpu::SwapChain* m_chain = nullptr;
};

} // namespace nerith_test
