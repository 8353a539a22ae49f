// A post-effect system for tests: a graphics device over the GPU seam, the one post-effect system
// with a texture creator, and packages written by the package writer and loaded through it.
#pragma once

#include "PostEffectWriter.h"

#include "platform/display/GpuDisplay.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/posteffect/PostEffectSystem.h"
#include "vxgl/posteffect/PostEffectTextureCreator.h"

#include <atomic>
#include <cstdlib>
#include <vector>

namespace testsupport {

// Blocks from the C heap, counted so a test can see that nothing stays allocated.
class CountedPostEffectHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        if (m_refuse > 0) {
            --m_refuse;
            return nullptr;
        }
        ++live;
        return std::aligned_alloc(size_t(alignment), size_t((size + alignment - 1) / alignment * alignment));
    }
    void free(void* pointer) override {
        if (pointer != nullptr)
            --live;
        std::free(pointer);
    }
    bool isThreadSafe() override { return true; }
    void refuseNext(int count) { m_refuse = count; }

    std::atomic<int> live{0};

private:
    int m_refuse = 0;
};

class PostEffectRuntime {
public:
    // A device whose back buffer is width x height (the package's screen-relative targets follow it).
    explicit PostEffectRuntime(uint32_t width = 64, uint32_t height = 32) {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        device = vxgl::createGraphicsDevice(nullptr, &heap);
        if (device == nullptr ||
            !device->createDevice(vxgl::S_DISPLAY_MODE(width, height, 2, 1, 5, 1, 8, 0, width, height, false, 0)))
            return;
        system = vxgl::CPostEffectSystem::create(&heap, device);
        creator = vxgl::CPostEffectTextureCreator::create(&heap, device, 48);
        if (system != nullptr)
            system->setTextureCreator(creator);
    }
    ~PostEffectRuntime() {
        for (vxgl::CPostEffect* effect : m_loaded)
            effect->release();
        if (system != nullptr)
            system->release();
        if (creator != nullptr)
            creator->release();
        if (device != nullptr)
            device->release();
        vxgl::setGraphicsDevice(nullptr);
    }
    PostEffectRuntime(const PostEffectRuntime&) = delete;
    PostEffectRuntime& operator=(const PostEffectRuntime&) = delete;

    // The post effect of the bytes with one reference for the caller, or null (*error the reason).
    vxgl::CPostEffect* load(const std::vector<uint8_t>& bytes, const vxgl::S_PE_SIZE* size = nullptr,
                            const char** error = nullptr) {
        if (system == nullptr)
            return nullptr;
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return system->loadPostEffect(&stream, size, error);
    }
    // Loaded and kept until the runtime ends.
    vxgl::CPostEffect* keep(const posteffectfile::PackageDesc& desc, const vxgl::S_PE_SIZE* size = nullptr) {
        vxgl::CPostEffect* effect = load(posteffectfile::writePackage(desc), size);
        if (effect != nullptr)
            m_loaded.push_back(effect);
        return effect;
    }

    CountedPostEffectHeap heap;
    vxgl::CDX11GraphicsDevice* device = nullptr;
    vxgl::CPostEffectSystem* system = nullptr;
    vxgl::CPostEffectTextureCreator* creator = nullptr;

private:
    std::vector<vxgl::CPostEffect*> m_loaded;
};

// A package over the base copy package whose one pass uses every parameter given: float
// parameters of 1 to 4 values, or with 0 values an input texture of that name.
inline posteffectfile::PackageDesc packageWithParameters(const std::vector<std::pair<std::string, uint32_t>>& params) {
    posteffectfile::PackageDesc desc = posteffectfile::basePackage();
    std::vector<std::string> constants;
    for (const auto& [name, count] : params) {
        if (count == 0) {
            desc.textures.push_back({name, "", 5, -1});
            continue;
        }
        posteffectfile::Parameter parameter;
        parameter.name = name;
        parameter.typeCode = count;
        parameter.value.assign(4 * size_t(count), 0);
        desc.techniques[0].passes[0].parameters.push_back(uint32_t(desc.parameters.size()));
        desc.parameters.push_back(parameter);
        constants.push_back(name);
    }
    desc.pixelShaders[0] = posteffectfile::pixelProgram(constants, {"sScene"});
    return desc;
}

} // namespace testsupport
