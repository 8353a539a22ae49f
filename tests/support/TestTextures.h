// Real texture objects for tests that use textures as objects (sizes, identities, bindings) and
// do not look at their texels: render targets of four 8-bit channels made by a texture factory
// over a GPU seam device of its own, kept for the whole test program.
#pragma once

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/memory/MemoryAllocator.h"

#include "platform/gpu/Gpu.h"

#include <cstdint>
#include <cstdlib>

namespace testsupport {

class TestTextureHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(size_t(alignment), size_t((size + alignment - 1) / alignment * alignment));
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
};

inline vxgl::CDX11TextureFactory& testTextureFactory() {
    static TestTextureHeap heap;
    static platform::gpu::Device* device = [] {
        platform::gpu::Device* made = nullptr;
        platform::gpu::CreateDevice(&made);
        return made;
    }();
    static vxgl::CDX11TextureFactory factory(&heap, device);
    return factory;
}

// Made before main, so the factory's device is never counted as a live object a test left behind.
inline vxgl::CDX11TextureFactory& g_testTextureFactoryAtStart = testTextureFactory();

// A texture of the given size with one reference for the caller.
inline vxgl::CDX11Texture* makeTestTexture(uint32_t width, uint32_t height) {
    return testTextureFactory().createRenderTarget(width, height, 1, 1, 0, 0);
}

// Holds one texture for a test's scope.
class TestTexture {
public:
    TestTexture(uint32_t width, uint32_t height) : m_texture(makeTestTexture(width, height)) {}
    ~TestTexture() {
        if (m_texture != nullptr)
            m_texture->release();
    }
    TestTexture(const TestTexture&) = delete;
    TestTexture& operator=(const TestTexture&) = delete;

    vxgl::CDX11Texture* get() const { return m_texture; }
    vxgl::CDX11Texture* operator->() const { return m_texture; }

private:
    vxgl::CDX11Texture* m_texture;
};

// The one graphics device, created over the GPU seam with a small display mode for the test's
// scope, for code that makes its textures through the device.
class TestGraphicsDevice {
public:
    TestGraphicsDevice() {
        m_device = vxgl::createGraphicsDevice(nullptr, &m_heap);
        if (m_device != nullptr && !m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0))) {
            m_device->release();
            m_device = nullptr;
        }
    }
    ~TestGraphicsDevice() {
        if (m_device != nullptr)
            m_device->release();
        vxgl::setGraphicsDevice(nullptr);
    }
    TestGraphicsDevice(const TestGraphicsDevice&) = delete;
    TestGraphicsDevice& operator=(const TestGraphicsDevice&) = delete;

    vxgl::CDX11GraphicsDevice* get() const { return m_device; }
    vxgl::CDX11GraphicsDevice* operator->() const { return m_device; }

private:
    TestTextureHeap m_heap;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
};

} // namespace testsupport
