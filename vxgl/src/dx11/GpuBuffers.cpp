// GPU buffer records: they hold one reference on each GPU object.
#include "vxgl/dx11/GpuBuffers.h"

namespace vxgl {

namespace {

template <typename T>
T* holdGpuObject(T* object) {
    if (object != nullptr)
        object->AddRef();
    return object;
}

template <typename T>
void dropGpuObject(T* object) {
    if (object != nullptr)
        object->Release();
}

} // namespace

CDX11IndexStream::CDX11IndexStream(platform::gpu::Buffer* buffer, uint32_t format, uint32_t indexCount)
    : m_buffer(holdGpuObject(buffer)), m_format(format), m_indexCount(indexCount) {}

CDX11IndexStream::~CDX11IndexStream() { dropGpuObject(m_buffer); }

CDX11Buffer::CDX11Buffer(platform::gpu::Buffer* buffer, platform::gpu::View* shaderView,
                         platform::gpu::View* unorderedView)
    : m_buffer(holdGpuObject(buffer)), m_shaderView(holdGpuObject(shaderView)),
      m_unorderedView(holdGpuObject(unorderedView)) {}

CDX11Buffer::~CDX11Buffer() {
    dropGpuObject(m_unorderedView);
    dropGpuObject(m_shaderView);
    dropGpuObject(m_buffer);
}

CDX11ConstantBuffer::CDX11ConstantBuffer(platform::gpu::Buffer* buffer, uint64_t size)
    : m_buffer(holdGpuObject(buffer)), m_size(size) {}

CDX11ConstantBuffer::~CDX11ConstantBuffer() { dropGpuObject(m_buffer); }

} // namespace vxgl
