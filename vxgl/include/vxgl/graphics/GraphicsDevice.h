// The buffer side of the graphics device: shared vertex declarations and vertex streams. Until
// the rendering device exists this object stands in its place, keeping streams as bytes in
// memory; the process's device is set and read through setGraphicsDevice/getGraphicsDevice.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "vxgl/graphics/GraphicsContext.h"
#include "vxgl/graphics/Texture.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/graphics/VertexStream.h"

namespace vxgl {

class CDX11GraphicsDevice {
public:
    static constexpr uint32_t kMaxVertexElements = 32;

    CDX11GraphicsDevice() = default;
    // Declarations still held elsewhere outlive the device and then only free themselves.
    ~CDX11GraphicsDevice();
    CDX11GraphicsDevice(const CDX11GraphicsDevice&) = delete;
    CDX11GraphicsDevice& operator=(const CDX11GraphicsDevice&) = delete;

    // A declaration with the caller's reference: an existing one with the same elements, or a new
    // one. Null when count is 0, above 32, or elements is null.
    CDX11VertexDeclaration* getVertexDeclaration(const S_VERTEX_ELEMENT* elements, uint32_t count);
    // A stream with the caller's reference; null for length 0 or when a test refuses it.
    CDX11VertexStream* createVertexStream(const void* initialData, uint32_t length, int32_t usage);

    uint32_t getDeclarationCount();
    // A render target of the given size with the caller's reference; null for a zero size.
    CDX11Texture* createRenderTarget(int32_t format, int32_t sampling, int32_t levels, uint32_t width, uint32_t height);
    int32_t getRenderTargetsCreated() const { return m_renderTargetsCreated.load(); }
    uint32_t getBackBufferWidth() const { return m_backBufferWidth; }
    uint32_t getBackBufferHeight() const { return m_backBufferHeight; }
    int32_t getBackBufferFormat() const { return m_backBufferFormat; }
    void setBackBuffer(uint32_t width, uint32_t height, int32_t format) {
        m_backBufferWidth = width;
        m_backBufferHeight = height;
        m_backBufferFormat = format;
    }
    // The recording context the device's owners draw through.
    CDX11SynergisticGraphicsContext& getContext() { return m_context; }
    // The next `count` stream creations fail.
    void refuseNextVertexStreams(int32_t count) { m_refusedStreams.store(count); }

    // Called by a declaration as its last reference goes.
    void forgetDeclaration(CDX11VertexDeclaration* declaration);

private:
    CDX11SynergisticGraphicsContext m_context;
    std::mutex m_lock;
    std::vector<CDX11VertexDeclaration*> m_declarations;
    std::atomic<int32_t> m_refusedStreams{0};
    std::atomic<int32_t> m_renderTargetsCreated{0};
    uint32_t m_backBufferWidth = 1280;
    uint32_t m_backBufferHeight = 720;
    // 28: four 8-bit channels.
    int32_t m_backBufferFormat = 28;
};

// The process's graphics device, or null.
CDX11GraphicsDevice* getGraphicsDevice();
void setGraphicsDevice(CDX11GraphicsDevice* device);

} // namespace vxgl
