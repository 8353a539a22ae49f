// Opening the GPU seam device the context benchmarks record on.
#pragma once

#include <memory>

#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/memory/MemoryAllocator.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuTest.h"

namespace benchsupport {

// A seam device with its immediate context, its test controls (logging off) and the device
// services on heap. gpu holds one more reference, which the graphics context made over it takes.
inline void openSeamDevice(vxgl::IMemoryAllocator* heap, platform::gpu::Device** device,
                           platform::gpu::DeviceContext** gpu, std::unique_ptr<platform::gpu::GpuTest>* test,
                           std::unique_ptr<vxgl::CDX11DeviceServices>* services) {
    platform::gpu::CreateDevice(device);
    (*device)->GetImmediateContext(gpu);
    *test = std::make_unique<platform::gpu::GpuTest>(*device);
    (*test)->setLogging(false);
    *services = std::make_unique<vxgl::CDX11DeviceServices>(heap, *device);
    (*gpu)->AddRef();
}

} // namespace benchsupport
