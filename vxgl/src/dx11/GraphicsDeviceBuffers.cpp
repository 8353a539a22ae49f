// The graphics device's buffer creation: vertex, stream-output and index streams, 2D stream sets,
// constant buffers and general buffers (typed, raw and
// structured) with their shader-resource and unordered-access views.
#include "vxgl/dx11/GraphicsDevice.h"

#include <cstring>
#include <new>
#include <vector>

namespace vxgl {

namespace {

// One row of the table below. The format goes into the views, and the byte count divides a
// buffer's size into view elements: index 3 has 12 bytes, so a 120-byte buffer gets views of 10
// elements.
struct S_BUFFER_FORMAT {
    uint32_t format;
    uint32_t bytes;
};

// Buffer format indices 0-38: the GPU format of a typed buffer's views and its element size.
constexpr S_BUFFER_FORMAT kBufferFormats[] = {
    {2, 16},  {3, 16},  {4, 16},  {6, 12},  {7, 12},  {8, 12},  {10, 8}, {11, 8}, {12, 8}, {13, 8},
    {14, 8},  {16, 8},  {17, 8},  {18, 8},  {28, 4},  {30, 4},  {31, 4}, {32, 4}, {34, 4}, {35, 4},
    {36, 4},  {37, 4},  {38, 4},  {41, 4},  {42, 4},  {43, 4},  {49, 2}, {50, 2}, {51, 2}, {52, 2},
    {54, 2},  {56, 2},  {57, 2},  {58, 2},  {59, 2},  {61, 1},  {62, 1}, {63, 1}, {64, 1},
};
// Taken from the table itself, so a new row widens the index check of createTypedBuffer and
// createTypedBufferAlias without another edit.
constexpr int32_t kBufferFormatCount = int32_t(sizeof kBufferFormats / sizeof kBufferFormats[0]);

// R32_TYPELESS: the format of raw views.
constexpr uint32_t kRawViewFormat = 39;

// Usage index -> GPU usage and CPU access.
constexpr uint32_t kBufferUsages[4] = {platform::gpu::kUsageDefault, platform::gpu::kUsageImmutable,
                                       platform::gpu::kUsageDynamic, platform::gpu::kUsageStaging};
// Read with the same index as kBufferUsages, so the two tables must keep the same order. Default
// and immutable buffers get no CPU access, dynamic ones write, staging ones read and write.
constexpr uint32_t kBufferCpuAccess[4] = {0, 0, platform::gpu::kCpuAccessWrite,
                                          platform::gpu::kCpuAccessRead | platform::gpu::kCpuAccessWrite};

// The one path of general buffers: the GPU buffer, its views, the record.
CDX11Buffer* makeGeneralBuffer(platform::gpu::Device* device, IMemoryAllocator* allocator, const void* initialData,
                               const platform::gpu::BufferDesc& desc, uint32_t viewFormat, uint32_t elements) {
    // The GPU makes no empty buffers.
    if (device == nullptr || desc.ByteWidth == 0)
        return nullptr;
    platform::gpu::SubresourceData data;
    data.pSysMem = initialData;
    platform::gpu::Buffer* buffer = nullptr;
    // The data pointer goes along only when there are contents to copy. Direct3D 11 wants contents
    // for an immutable buffer, so usage 1 with null initialData ends here with null.
    if (!platform::gpu::succeeded(device->CreateBuffer(&desc, initialData != nullptr ? &data : nullptr, &buffer)))
        return nullptr;
    // One description serves both views, so the shader-resource and unordered-access views of a
    // buffer share the same format and element count.
    platform::gpu::ViewDesc view;
    view.Format = viewFormat;
    view.Dimension = platform::gpu::kViewBuffer;
    view.NumElements = elements;
    platform::gpu::View* shaderView = nullptr;
    platform::gpu::View* unorderedView = nullptr;
    // Stays true when no view is asked for. Once a view fails, the later steps are skipped and
    // control drops to the releases at the end, with no record made.
    bool ok = true;
    if ((desc.BindFlags & platform::gpu::kBindShaderResource) != 0)
        ok = platform::gpu::succeeded(device->CreateShaderResourceView(buffer, &view, &shaderView));
    if (ok && (desc.BindFlags & platform::gpu::kBindUnorderedAccess) != 0)
        ok = platform::gpu::succeeded(device->CreateUnorderedAccessView(buffer, &view, &unorderedView));
    CDX11Buffer* made = ok ? createGpuBufferObject<CDX11Buffer>(allocator, buffer, shaderView, unorderedView) : nullptr;
    if (made != nullptr) {
        // A buffer bound as vertices also answers as a vertex stream over the same GPU buffer.
        if ((desc.BindFlags & platform::gpu::kBindVertexBuffer) != 0) {
            // The record is asked for a stream only when the bind flags include vertices; other
            // buffers keep whatever the record starts with.
            auto* stream = createGpuBufferObject<CDX11VertexStream>(allocator, buffer);
            if (stream != nullptr) {
                made->setVertexStream(stream);
            } else {
                // A vertex buffer without its stream counts as a failed creation: the whole record
                // is given up, so callers get either a complete buffer or null.
                made->release();
                made = nullptr;
            }
        }
    }
    // Runs on success and on failure alike. After a success the record lives on by its own
    // references; after a failure these releases free whatever was created. Views that were not
    // asked for are still null and are skipped.
    for (platform::gpu::Object* object : {static_cast<platform::gpu::Object*>(unorderedView),
                                          static_cast<platform::gpu::Object*>(shaderView),
                                          static_cast<platform::gpu::Object*>(buffer)})
        if (object != nullptr)
            object->Release();
    return made;
}

// Usage indexes the tables unchecked, so each caller first has to make sure it lies in 0 to 3. The
// structure stride is not set here; createStructuredBuffer adds it afterwards.
platform::gpu::BufferDesc generalBufferDesc(uint32_t size, int32_t usage, uint32_t bindFlags, uint32_t misc) {
    platform::gpu::BufferDesc desc;
    desc.ByteWidth = size;
    desc.Usage = kBufferUsages[usage];
    desc.CPUAccessFlags = kBufferCpuAccess[usage];
    desc.BindFlags = bindFlags;
    desc.MiscFlags = misc;
    return desc;
}

} // namespace

// The shared path of vertex and stream-output streams. Usage numbers differ from those of the
// general buffers: here 0 is default and 1 is dynamic, while in kBufferUsages 1 is immutable and 2
// is dynamic.
CDX11VertexStream* CDX11GraphicsDevice::makeVertexStream(const void* initialData, uint32_t size, int32_t usage,
                                                         uint32_t bindFlags) {
    if (usage < 0 || usage >= 2 || size == 0 || m_gpuDevice == nullptr)
        return nullptr;
    platform::gpu::BufferDesc desc;
    desc.ByteWidth = size;
    desc.Usage = usage == 1 ? platform::gpu::kUsageDynamic : platform::gpu::kUsageDefault;
    desc.CPUAccessFlags = usage == 1 ? uint32_t(platform::gpu::kCpuAccessWrite) : 0u;
    desc.BindFlags = bindFlags;
    platform::gpu::SubresourceData data;
    data.pSysMem = initialData;
    platform::gpu::Buffer* buffer = nullptr;
    if (!platform::gpu::succeeded(m_gpuDevice->CreateBuffer(&desc, initialData != nullptr ? &data : nullptr, &buffer)))
        return nullptr;
    auto* stream = createGpuBufferObject<CDX11VertexStream>(getAllocator(), buffer);
    // Drops the creation reference. The stream holds its own, and if the stream could not be made
    // this release frees the GPU buffer.
    buffer->Release();
    return stream;
}

CDX11VertexStream* CDX11GraphicsDevice::createVertexStream(const void* initialData, uint32_t size, int32_t usage) {
    return makeVertexStream(initialData, size, usage, platform::gpu::kBindVertexBuffer);
}

// Both bind flags are set so that the GPU can write the stream and later draw from the same
// buffer.
CDX11VertexStream* CDX11GraphicsDevice::createStreamOutStream(const void* initialData, uint32_t size, int32_t usage) {
    return makeVertexStream(initialData, size, usage, platform::gpu::kBindVertexBuffer | platform::gpu::kBindStreamOutput);
}

CDX112DStreamset* CDX11GraphicsDevice::create2DStreamset(int32_t kind, uint32_t count, int32_t usage) {
    // The byte size of the stream must fit its 32-bit width.
    if (count == 0 || count > 0xFFFFFFFFu / sizeof(S_STREAMSET_VERTEX))
        return nullptr;
    // The stream starts without contents. A bad usage is not checked here but comes back as null
    // from makeVertexStream.
    CDX11VertexStream* stream = createVertexStream(nullptr, count * uint32_t(sizeof(S_STREAMSET_VERTEX)), usage);
    if (stream == nullptr)
        return nullptr;
    auto* set = createGpuBufferObject<CDX112DStreamset>(getAllocator(), kind, count, usage, stream);
    // The set keeps its own reference, so the local one goes; if making the set failed, this frees
    // the stream too.
    stream->release();
    return set;
}

// Format 1 means 2-byte indices and format 2 means 4-byte ones; anything else is refused. Usage
// follows makeVertexStream, not the general buffers.
CDX11IndexStream* CDX11GraphicsDevice::createIndexStream(const void* initialData, uint32_t size, int32_t format,
                                                         int32_t usage) {
    if (usage < 0 || usage >= 2 || (format != 1 && format != 2) || size == 0 || m_gpuDevice == nullptr)
        return nullptr;
    platform::gpu::BufferDesc desc;
    desc.ByteWidth = size;
    desc.Usage = usage == 1 ? platform::gpu::kUsageDynamic : platform::gpu::kUsageDefault;
    desc.CPUAccessFlags = usage == 1 ? uint32_t(platform::gpu::kCpuAccessWrite) : 0u;
    desc.BindFlags = platform::gpu::kBindIndexBuffer;
    platform::gpu::SubresourceData data;
    data.pSysMem = initialData;
    platform::gpu::Buffer* buffer = nullptr;
    if (!platform::gpu::succeeded(m_gpuDevice->CreateBuffer(&desc, initialData != nullptr ? &data : nullptr, &buffer)))
        return nullptr;
    const uint32_t bytes = format == 1 ? 2 : 4;
    // The numbers 57 and 42 match the 2-byte and 4-byte rows of kBufferFormats. The index count
    // rounds down: 7 bytes of 2-byte indices give 3.
    auto* stream = createGpuBufferObject<CDX11IndexStream>(getAllocator(), buffer, uint32_t(format == 1 ? 57 : 42),
                                                           size / bytes);
    buffer->Release();
    return stream;
}

// Builds a new, longer stream from a copy of the old one. The old stream is neither changed nor
// released, so the caller still owns it. A count that does not exceed the present one returns
// null.
CDX11IndexStream* CDX11GraphicsDevice::growIndexStream(CDX11IndexStream* stream, uint32_t indexCount,
                                                       const void* tail) {
    if (stream == nullptr || indexCount <= stream->getIndexCount())
        return nullptr;
    const uint32_t bytesPerIndex = stream->getBytesPerIndex();
    // Multiplied in 64 bits because a 32-bit product could wrap: 0x80000000 indices of 4 bytes
    // would come out as 0.
    if (uint64_t(indexCount) * bytesPerIndex > UINT32_MAX)
        return nullptr;
    const uint32_t oldBytes = stream->getByteSize();
    // Zero-filled, so without a tail the added indices are all 0.
    std::vector<uint8_t> bytes(uint64_t(indexCount) * bytesPerIndex, 0);
    if (oldBytes != 0) {
        // Has to start as null, since a lock that leaves it null is how failure is noticed.
        void* old = nullptr;
        stream->lock(&old, 0);
        if (old == nullptr)
            return nullptr;
        std::memcpy(bytes.data(), old, oldBytes);
        stream->unlock();
    }
    // The tail holds only the added indices. Growing 2-byte indices from 200 to 300 bytes reads
    // exactly 100 bytes from it.
    if (tail != nullptr)
        std::memcpy(bytes.data() + oldBytes, tail, bytes.size() - oldBytes);
    // Turns the index size back into a format number and keeps the old stream's usage.
    return createIndexStream(bytes.data(), uint32_t(bytes.size()), bytesPerIndex == 2 ? 1 : 2,
                             stream->isDynamic() ? 1 : 0);
}

CDX11ConstantBuffer* CDX11GraphicsDevice::createConstantBuffer(uint32_t size) {
    if (size == 0 || m_gpuDevice == nullptr)
        return nullptr;
    platform::gpu::BufferDesc desc;
    // Constant buffers are whole 16-byte registers; the shadow keeps the size asked for.
    desc.ByteWidth = (size + 15) / 16 * 16;
    desc.Usage = platform::gpu::kUsageDynamic;
    desc.BindFlags = platform::gpu::kBindConstantBuffer;
    desc.CPUAccessFlags = platform::gpu::kCpuAccessWrite;
    platform::gpu::Buffer* buffer = nullptr;
    if (!platform::gpu::succeeded(m_gpuDevice->CreateBuffer(&desc, nullptr, &buffer)))
        return nullptr;
    // The unrounded size is passed on: a request for 20 bytes makes a 32-byte GPU buffer, but the
    // object is told 20.
    CDX11ConstantBuffer* made = CDX11ConstantBuffer::create(buffer, size, getAllocator());
    buffer->Release();
    return made;
}

CDX11Buffer* CDX11GraphicsDevice::createTypedBuffer(const void* initialData, uint32_t size, int32_t formatIndex,
                                                    int32_t usage, uint32_t bindFlags, bool indirectArgs) {
    if (formatIndex < 0 || formatIndex >= kBufferFormatCount || usage < 0 || usage > 3)
        return nullptr;
    const S_BUFFER_FORMAT& format = kBufferFormats[formatIndex];
    // A remainder stays outside the views: 50 bytes of a 16-byte format give 3 elements, and the
    // last 2 bytes are not reachable through them.
    return makeGeneralBuffer(m_gpuDevice, getAllocator(), initialData,
                             generalBufferDesc(size, usage, bindFlags, indirectArgs ? uint32_t(platform::gpu::kMiscDrawIndirectArgs) : 0u),
                             format.format, size / format.bytes);
}

// Makes a second record over the same GPU buffer, so data written through one is seen through the
// other. No vertex stream is attached to the alias, whatever the buffer's bind flags.
CDX11Buffer* CDX11GraphicsDevice::createTypedBufferAlias(CDX11Buffer* existing, int32_t formatIndex,
                                                         uint32_t viewFlags) {
    if (existing == nullptr || existing->getBuffer() == nullptr || formatIndex < 0 ||
        formatIndex >= kBufferFormatCount || m_gpuDevice == nullptr)
        return nullptr;
    const S_BUFFER_FORMAT& format = kBufferFormats[formatIndex];
    platform::gpu::Buffer* buffer = existing->getBuffer();
    platform::gpu::ViewDesc view;
    view.Format = format.format;
    view.Dimension = platform::gpu::kViewBuffer;
    // Counted anew for the alias format: a 64-byte buffer has 4 elements at index 0 (16 bytes) but
    // 16 at index 14 (4 bytes).
    view.NumElements = uint32_t(existing->getSize() / format.bytes);
    platform::gpu::View* shaderView = nullptr;
    platform::gpu::View* unorderedView = nullptr;
    bool ok = true;
    if ((viewFlags & kAliasShaderView) != 0)
        ok = platform::gpu::succeeded(m_gpuDevice->CreateShaderResourceView(buffer, &view, &shaderView));
    if (ok && (viewFlags & kAliasUnorderedView) != 0)
        ok = platform::gpu::succeeded(m_gpuDevice->CreateUnorderedAccessView(buffer, &view, &unorderedView));
    // The alias holds its own reference on the shared GPU buffer.
    CDX11Buffer* made =
        ok ? createGpuBufferObject<CDX11Buffer>(getAllocator(), buffer, shaderView, unorderedView) : nullptr;
    // Only the views made above are released. The GPU buffer was not created here, so no reference
    // to it is dropped.
    if (unorderedView != nullptr)
        unorderedView->Release();
    if (shaderView != nullptr)
        shaderView->Release();
    return made;
}

CDX11Buffer* CDX11GraphicsDevice::createRawBuffer(const void* initialData, uint32_t size, int32_t usage,
                                                  uint32_t bindFlags, bool indirectArgs) {
    if (usage < 0 || usage > 3)
        return nullptr;
    // Direct3D 11 allows raw views only on buffers created with this flag, so it is set whatever
    // the caller asks for.
    const uint32_t misc =
        platform::gpu::kMiscBufferAllowRawViews | (indirectArgs ? uint32_t(platform::gpu::kMiscDrawIndirectArgs) : 0u);
    // Raw views read 32-bit words.
    return makeGeneralBuffer(m_gpuDevice, getAllocator(), initialData, generalBufferDesc(size, usage, bindFlags, misc),
                             kRawViewFormat, size / 4);
}

CDX11Buffer* CDX11GraphicsDevice::createStructuredBuffer(const void* initialData, uint32_t size, uint32_t stride,
                                                         int32_t usage, uint32_t bindFlags) {
    // A zero stride is refused because the element count below divides by it.
    if (usage < 0 || usage > 3 || stride == 0)
        return nullptr;
    platform::gpu::BufferDesc desc = generalBufferDesc(size, usage, bindFlags, platform::gpu::kMiscBufferStructured);
    desc.StructureByteStride = stride;
    // The views carry no format, as the stride defines the element: 96 bytes with a stride of 24
    // give 4 elements.
    return makeGeneralBuffer(m_gpuDevice, getAllocator(), initialData, desc, platform::gpu::kFormatUnknown, size / stride);
}

} // namespace vxgl
