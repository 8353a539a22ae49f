// The GPU buffer records the graphics context binds: index streams, general buffers (with their
// shader and unordered-access views) and dynamic constant buffers. Each holds one reference on the
// GPU objects it names. The device creates and fills them; vertex streams are in
// graphics/VertexStream.h.
#pragma once

#include "vxgl/system/Resource.h"

#include "platform/Gpu.h"

#include <cstdint>

namespace vxgl {

class CDX11IndexStream final : public CResource {
public:
    // format is the GPU index format (57 sixteen-bit or 42 thirty-two-bit).
    CDX11IndexStream(platform::gpu::Buffer* buffer, uint32_t format, uint32_t indexCount);
    ~CDX11IndexStream() override;
    void destroySelf() override { delete this; }

    platform::gpu::Buffer* getBuffer() const { return m_buffer; }
    uint32_t getFormat() const { return m_format; }
    uint32_t getIndexCount() const { return m_indexCount; }

private:
    platform::gpu::Buffer* m_buffer;
    uint32_t m_format;
    uint32_t m_indexCount;
};

class CDX11Buffer final : public CResource {
public:
    CDX11Buffer(platform::gpu::Buffer* buffer, platform::gpu::View* shaderView, platform::gpu::View* unorderedView);
    ~CDX11Buffer() override;
    void destroySelf() override { delete this; }

    platform::gpu::Buffer* getBuffer() const { return m_buffer; }
    platform::gpu::View* getShaderView() const { return m_shaderView; }
    platform::gpu::View* getUnorderedView() const { return m_unorderedView; }
    uint64_t getSize() const { return m_buffer ? m_buffer->GetDesc().ByteWidth : 0; }

private:
    platform::gpu::Buffer* m_buffer;
    platform::gpu::View* m_shaderView;
    platform::gpu::View* m_unorderedView;
};

class CDX11ConstantBuffer final : public CResource {
public:
    // size is the requested size; the buffer holds it rounded up to 16.
    CDX11ConstantBuffer(platform::gpu::Buffer* buffer, uint64_t size);
    ~CDX11ConstantBuffer() override;
    void destroySelf() override { delete this; }

    platform::gpu::Buffer* getBuffer() const { return m_buffer; }
    uint64_t getSize() const { return m_size; }

private:
    platform::gpu::Buffer* m_buffer;
    uint64_t m_size;
};

} // namespace vxgl
