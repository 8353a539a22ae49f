// Fuzzes the GPU program container reader and what is built on an accepted program: its
// reflection, the GPU program, the shader object of its stage (constant blocks, bind slots,
// the constants the context writes) and, for vertex programs, the input-layout set and a layout
// for a small declaration. The first byte picks the form: the bytes as they are, or with the magic
// and a version (1, or 2 with bit 1 set: a compiled program with its entry point and words) put
// right so the fuzzer reaches the counts and sizes behind them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/InputLayoutSet.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/memory/MemoryAllocator.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuProgram.h"

namespace {

class FuzzGpuHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void free(void* pointer) override { std::free(pointer); }
};

const vxgl::S_VERTEX_ELEMENT kFuzzElements[3] = {
    {0, 0, 3, 0, 0, 0},
    {1, 0, 1, 0, 5, 0},
    {0, 16, 13, 0, 10, 0},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 1) != 0 && bytes.size() >= 8) {
        std::memcpy(bytes.data(), "NGPC", 4);
        const uint8_t version[4] = {
            uint8_t((data[0] & 2) != 0 ? platform::gpu::kProgramCodeVersion : platform::gpu::kProgramVersion),
            0, 0, 0};
        std::memcpy(bytes.data() + 4, version, 4);
    }
    platform::gpu::ProgramImage image;
    if (!platform::gpu::readProgram(bytes.data(), bytes.size(), image))
        return 0;

    platform::gpu::Device* device = nullptr;
    platform::gpu::CreateDevice(&device);
    FuzzGpuHeap heap;
    {
        vxgl::CDX11DeviceServices services(&heap, device);
        const int stage = int(image.stage);
        vxgl::CDX11ShaderConstTable* shader = nullptr;
        switch (stage) {
        case 0:
            shader = vxgl::createVertexShader(&services, bytes.data(), bytes.size());
            break;
        case 1:
            shader = vxgl::createHullShader(&services, bytes.data(), bytes.size());
            break;
        case 2:
            shader = vxgl::createDomainShader(&services, bytes.data(), bytes.size());
            break;
        case 3:
            shader = vxgl::createGeometryShader(&services, bytes.data(), bytes.size());
            break;
        case 4:
            shader = vxgl::createPixelShader(&services, bytes.data(), bytes.size());
            break;
        default:
            shader = vxgl::createComputeShader(&services, bytes.data(), bytes.size());
            break;
        }
        if (shader != nullptr) {
            for (const platform::gpu::ProgramConstantBuffer& buffer : image.constantBuffers)
                for (const platform::gpu::ProgramVariable& variable : buffer.variables)
                    shader->getConstantHandle(variable.name.c_str());
            uint32_t slot = 0;
            for (const platform::gpu::ProgramResource& resource : image.resources)
                shader->findSamplerSlot(resource.name.c_str(), &slot);
            if (stage == 0) {
                auto* vertex = static_cast<vxgl::CDX11HLVertexShader*>(shader);
                auto* declaration = new vxgl::CDX11VertexDeclaration(nullptr, kFuzzElements, 3,
                                                                     vxgl::hashVertexElements(kFuzzElements, 3));
                declaration->addRef();
                int32_t steps[32];
                for (int32_t& step : steps)
                    step = 1;
                steps[1] = 0;
                vertex->getInputLayoutSet()->getInputLayout(declaration, steps, vertex);
                vertex->getInputLayoutSet()->removeDeclaration(declaration);
                declaration->release();
            }
            shader->release();
        }
    }
    device->Release();
    return 0;
}
