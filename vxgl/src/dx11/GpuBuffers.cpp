// GPU buffer records: they hold one reference on each GPU object; locks map the buffer itself or
// a staging copy through the one graphics device's immediate context.
#include "vxgl/dx11/GpuBuffers.h"

#include "vxgl/dx11/GraphicsDevice.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vxgl {

namespace {

// Returns its argument so a constructor can take its reference inside the initializer list; null
// passes through untouched. Each hold is paired with one dropGpuObject in the owner's destructor.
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

// Map type and CPU access of a staging copy for each lock mode.
constexpr uint32_t kLockMapTypes[4] = {platform::gpu::kMapRead, platform::gpu::kMapWrite,
                                       platform::gpu::kMapReadWrite, platform::gpu::kMapWrite};
// Indexed by lock mode, like the map types, because a staging copy can only be mapped in a way its
// CPU access permits. Discard uses plain write in both tables, since Direct3D 11 allows a discard
// map only on dynamic resources.
constexpr uint32_t kLockCpuAccess[4] = {platform::gpu::kCpuAccessRead, platform::gpu::kCpuAccessWrite,
                                        platform::gpu::kCpuAccessRead | platform::gpu::kCpuAccessWrite,
                                        platform::gpu::kCpuAccessWrite};

// Holds the device's context lock around immediate-context calls when the device asks for it.
class CGpuBufferContextScope {
public:
    // The device's setting is read once, here. The destructor tests the stored pointer instead of
    // the setting, so lock and unlock stay paired even if the setting changes in between.
    explicit CGpuBufferContextScope(CDX11GraphicsDevice* device)
        : m_device(device->getPendingWindowParams().lockImmediateContext ? device : nullptr) {
        if (m_device != nullptr)
            m_device->lock();
    }
    ~CGpuBufferContextScope() {
        if (m_device != nullptr)
            m_device->unlock();
    }
    // A copy would unlock the device a second time.
    CGpuBufferContextScope(const CGpuBufferContextScope&) = delete;
    CGpuBufferContextScope& operator=(const CGpuBufferContextScope&) = delete;

private:
    CDX11GraphicsDevice* m_device;
};

} // namespace

// Opens a lock on a byte range and leaves the start address in *out, or null on failure.
// directDiscard lets a whole-buffer discard map the buffer itself, directWhole lets any
// whole-buffer lock do so, and everything else goes through a staging copy. The lock record must
// go back to unlockGpuBuffer with the same buffer.
void lockGpuBuffer(platform::gpu::Buffer* buffer, uint64_t size, bool directDiscard, bool directWhole,
                   S_GPU_BUFFER_LOCK& lock, void** out, int32_t mode, uint64_t offset, uint64_t length) {
    *out = nullptr;
    CDX11GraphicsDevice* device = getGraphicsDevice();
    // A nonzero length marks a record as already open, so a second lock fails and leaves the first
    // one intact.
    if (buffer == nullptr || device == nullptr || device->getGpuContext() == nullptr || mode < 0 || mode > 3 ||
        lock.length != 0)
        return;
    // Zero length means the whole buffer and is accepted only at offset 0. The range test below
    // subtracts instead of adding, so a huge length cannot wrap: with size 256 and offset 200, a
    // length of 100 exceeds the remaining 56 and is refused.
    if (length == 0) {
        if (offset != 0)
            return;
        length = size;
    }
    // A range past the buffer's end would hand out memory outside it.
    if (length == 0 || offset > size || length > size - offset)
        return;
    const bool whole = offset == 0 && length == size;
    const bool discard = whole && mode == GPU_LOCK_DISCARD;
    platform::gpu::DeviceContext* context = device->getGpuContext();
    platform::gpu::MappedSubresource mapped;
    // Both direct cases cover the whole buffer, so the mapped pointer needs no offset added.
    if ((directDiscard && discard) || (directWhole && whole)) {
        const uint32_t type = directWhole ? kLockMapTypes[mode] : uint32_t(platform::gpu::kMapWriteDiscard);
        CGpuBufferContextScope scope(device);
        if (!platform::gpu::succeeded(context->Map(buffer, 0, type, 0, &mapped)))
            return;
        *out = mapped.pData;
    } else {
        // The staging copy is as large as the whole buffer even for a partial lock, so the same
        // byte offsets apply to both.
        platform::gpu::BufferDesc desc;
        desc.ByteWidth = buffer->GetDesc().ByteWidth;
        desc.Usage = platform::gpu::kUsageStaging;
        desc.CPUAccessFlags = kLockCpuAccess[mode];
        platform::gpu::Buffer* staging = nullptr;
        if (!platform::gpu::succeeded(device->getGpuDevice()->CreateBuffer(&desc, nullptr, &staging)))
            return;
        // Taken only now because creating a resource goes through the device, which is
        // free-threaded, while copy and map use the immediate context. It ends with this block, so
        // the context lock is not held while the caller uses the memory.
        CGpuBufferContextScope scope(device);
        // A partial write keeps the rest of the buffer.
        if (!discard)
            context->CopyResource(staging, buffer);
        if (!platform::gpu::succeeded(context->Map(staging, 0, kLockMapTypes[mode], 0, &mapped))) {
            staging->Release();
            return;
        }
        // The record now owns the staging buffer; unlockGpuBuffer or the owner's destructor
        // releases it.
        lock.staging = staging;
        *out = static_cast<uint8_t*>(mapped.pData) + offset;
    }
    lock.offset = offset;
    // Set only after a successful map, so every early return leaves the record closed.
    lock.length = length;
    lock.mode = mode;
}

// Closes a lock opened by lockGpuBuffer and does nothing on a closed record. Staged writes reach
// the real buffer here, not while the caller is writing.
void unlockGpuBuffer(platform::gpu::Buffer* buffer, S_GPU_BUFFER_LOCK& lock) {
    if (lock.length == 0)
        return;
    CDX11GraphicsDevice* device = getGraphicsDevice();
    platform::gpu::DeviceContext* context = device != nullptr ? device->getGpuContext() : nullptr;
    if (context != nullptr) {
        CGpuBufferContextScope scope(device);
        if (lock.staging != nullptr) {
            context->Unmap(lock.staging, 0);
            // A read lock has nothing to send back. Otherwise just the locked bytes are copied:
            // offset 64 with length 32 gives a box from 64 to 96, written at 64 in the buffer.
            if (lock.mode != GPU_LOCK_READ) {
                const platform::gpu::Box box{uint32_t(lock.offset), 0, 0, uint32_t(lock.offset + lock.length), 1, 1};
                context->CopySubresourceRegion(buffer, 0, uint32_t(lock.offset), 0, 0, lock.staging, 0, &box);
            }
        } else {
            context->Unmap(buffer, 0);
        }
    }
    // Runs even when the device or context is gone, so the staging reference is still given up and
    // the record can be used again.
    if (lock.staging != nullptr)
        lock.staging->Release();
    lock = S_GPU_BUFFER_LOCK{};
}

// Direct mapping needs dynamic usage and CPU write access; without both, every lock of this stream
// uses a staging copy. A null buffer gives size 0, which makes every lock fail.
CDX11VertexStream::CDX11VertexStream(platform::gpu::Buffer* buffer)
    : m_buffer(holdGpuObject(buffer)), m_size(buffer != nullptr ? buffer->GetDesc().ByteWidth : 0),
      m_dynamic(buffer != nullptr && buffer->GetDesc().Usage == platform::gpu::kUsageDynamic &&
                (buffer->GetDesc().CPUAccessFlags & platform::gpu::kCpuAccessWrite) != 0) {}

// A staging copy still held by an open lock is released without being copied back.
CDX11VertexStream::~CDX11VertexStream() {
    if (m_lock.staging != nullptr)
        m_lock.staging->Release();
    dropGpuObject(m_buffer);
}

void CDX11VertexStream::lockRange(void** out, int32_t mode, uint32_t offset, uint32_t length) {
    lockGpuBuffer(m_buffer, m_size, m_dynamic, false, m_lock, out, mode, offset, length);
}

CDX11IndexStream::CDX11IndexStream(platform::gpu::Buffer* buffer, uint32_t format, uint32_t indexCount)
    : m_buffer(holdGpuObject(buffer)), m_format(format), m_indexCount(indexCount),
      m_dynamic(buffer != nullptr && buffer->GetDesc().Usage == platform::gpu::kUsageDynamic) {}

CDX11IndexStream::~CDX11IndexStream() {
    if (m_lock.staging != nullptr)
        m_lock.staging->Release();
    dropGpuObject(m_buffer);
}

// The size is read from the buffer at each lock, and a missing buffer counts as 0 bytes, which
// lockGpuBuffer refuses.
void CDX11IndexStream::lockRange(void** out, int32_t mode, uint32_t offset, uint32_t length) {
    const uint64_t size = m_buffer != nullptr ? m_buffer->GetDesc().ByteWidth : 0;
    lockGpuBuffer(m_buffer, size, m_dynamic, false, m_lock, out, mode, offset, length);
}

// Scans the indices on the CPU through a read lock and stores the smallest index and the span,
// together with the caller's stamp. If the lock fails, the earlier range and stamp stay as they
// were.
bool CDX11IndexStream::computeIndexRange(int32_t stamp) {
    void* indices = nullptr;
    lock(&indices, GPU_LOCK_READ);
    if (indices == nullptr)
        return false;
    uint32_t smallest = 0xFFFFFFFFu, largest = 0;
    for (uint32_t i = 0; i < m_indexCount; ++i) {
        // Format 57 is read as 16-bit indices, any other format as 32-bit.
        const uint32_t index =
            m_format == 57 ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
        smallest = std::min(smallest, index);
        largest = std::max(largest, index);
    }
    unlock();
    m_rangeStamp = stamp;
    m_smallest = smallest;
    // The span counts both ends: indices 4, 9 and 6 give smallest 4 and span 6.
    m_span = largest - smallest + 1;
    return true;
}

CDX11Buffer::CDX11Buffer(platform::gpu::Buffer* buffer, platform::gpu::View* shaderView,
                         platform::gpu::View* unorderedView)
    : m_buffer(holdGpuObject(buffer)), m_shaderView(holdGpuObject(shaderView)),
      m_unorderedView(holdGpuObject(unorderedView)), m_size(buffer ? buffer->GetDesc().ByteWidth : 0),
      m_usage(buffer ? buffer->GetDesc().Usage : 0) {}

CDX11Buffer::~CDX11Buffer() {
    if (m_vertexStream != nullptr)
        m_vertexStream->release();
    if (m_lock.staging != nullptr)
        m_lock.staging->Release();
    dropGpuObject(m_unorderedView);
    dropGpuObject(m_shaderView);
    dropGpuObject(m_buffer);
}

// Returns the locked byte count, or 0 on failure. A length of 0 on a 1024-byte buffer returns
// 1024, because lockGpuBuffer records the resolved length. Only staging usage may map directly for
// every whole-buffer mode; dynamic usage may do so just for discard.
uint32_t CDX11Buffer::lockRange(void** out, int32_t mode, uint64_t offset, uint64_t length) {
    lockGpuBuffer(m_buffer, m_size, m_usage == platform::gpu::kUsageDynamic, m_usage == platform::gpu::kUsageStaging,
                  m_lock, out, mode, offset, length);
    return *out != nullptr ? uint32_t(m_lock.length) : 0;
}

// Builds the record and its CPU-side shadow in one 16-byte aligned block and returns it with a
// reference already added, or null if the allocation fails.
CDX11ConstantBuffer* CDX11ConstantBuffer::create(platform::gpu::Buffer* buffer, uint64_t size,
                                                 IMemoryAllocator* allocator) {
    // The shadow sits directly behind the record, in the same block.
    constexpr size_t kRecordBytes = (sizeof(CDX11ConstantBuffer) + 15) / 16 * 16;
    void* block = allocator != nullptr
                      ? allocator->allocateAlignedZero(kRecordBytes + size, 16,
                                                       S_ALLOC_TAG{kGpuBufferAllocCategory, 0, nullptr})
                      : ::operator new(kRecordBytes + size_t(size), std::align_val_t{16}, std::nothrow);
    if (block == nullptr)
        return nullptr;
    void* shadow = static_cast<uint8_t*>(block) + kRecordBytes;
    std::memset(shadow, 0, size_t(size));
    auto* made = new (block) CDX11ConstantBuffer(buffer, size, shadow);
    // Kept so destroySelf can return the block the way it was obtained.
    made->m_blockAllocator = allocator;
    made->addRef();
    return made;
}

CDX11ConstantBuffer::CDX11ConstantBuffer(platform::gpu::Buffer* buffer, uint64_t size, void* shadow)
    : m_size(size), m_buffer(holdGpuObject(buffer)), m_shadow(shadow) {}

CDX11ConstantBuffer::~CDX11ConstantBuffer() { dropGpuObject(m_buffer); }

// The allocator is copied out first because the member must not be read once the destructor has
// run. Freeing the block frees the shadow too, and the plain path needs the aligned delete to
// match the aligned new.
void CDX11ConstantBuffer::destroySelf() {
    IMemoryAllocator* allocator = m_blockAllocator;
    this->~CDX11ConstantBuffer();
    if (allocator != nullptr)
        allocator->free(this);
    else
        ::operator delete(static_cast<void*>(this), std::align_val_t{16});
}

// Hands out the shadow without touching the GPU, so it needs no device and cannot fail. The write
// count rises for every mode, reads included.
uint32_t CDX11ConstantBuffer::lock(void** out, int32_t mode) {
    *out = m_shadow;
    ++m_writeCount;
    m_lockState = mode;
    return uint32_t(m_size);
}

CDX112DStreamset::CDX112DStreamset(int32_t kind, uint32_t capacity, int32_t mode, CDX11VertexStream* stream)
    : m_stream(stream), m_capacity(capacity), m_mode(mode), m_kind(kind) {
    if (m_stream != nullptr)
        m_stream->addRef();
}

// An open lock is closed before the stream is released, because unlock still needs the stream's
// buffer.
CDX112DStreamset::~CDX112DStreamset() {
    if (m_vertices != nullptr)
        unlock();
    if (m_stream != nullptr)
        m_stream->release();
}

// Starts a run of vertices at index first. Mode 1 maps the stream's buffer directly, mode 0 writes
// to a staging copy, and other modes fail. The capacity counts vertices, and the buffer must have
// room for that many. Starting exactly at the capacity succeeds, but addVertex then stores
// nothing.
bool CDX112DStreamset::lock(uint32_t first) {
    CDX11GraphicsDevice* device = getGraphicsDevice();
    if (m_vertices != nullptr || m_stream == nullptr || first > m_capacity || device == nullptr ||
        device->getGpuContext() == nullptr)
        return false;
    platform::gpu::DeviceContext* context = device->getGpuContext();
    platform::gpu::Buffer* buffer = m_stream->getBuffer();
    platform::gpu::MappedSubresource mapped;
    if (m_mode == 1) {
        // Vertices before `first` were written earlier this frame and may still be drawn.
        const uint32_t type = first == 0 ? platform::gpu::kMapWriteDiscard : platform::gpu::kMapWriteNoOverwrite;
        CGpuBufferContextScope scope(device);
        if (!platform::gpu::succeeded(context->Map(buffer, 0, type, 0, &mapped)))
            return false;
    } else if (m_mode == 0) {
        // Existing contents are not copied in, since unlock sends back only the vertices written
        // during this lock.
        platform::gpu::BufferDesc desc;
        desc.ByteWidth = buffer->GetDesc().ByteWidth;
        desc.Usage = platform::gpu::kUsageStaging;
        desc.CPUAccessFlags = platform::gpu::kCpuAccessWrite;
        platform::gpu::Buffer* staging = nullptr;
        if (!platform::gpu::succeeded(device->getGpuDevice()->CreateBuffer(&desc, nullptr, &staging)))
            return false;
        CGpuBufferContextScope scope(device);
        if (!platform::gpu::succeeded(context->Map(staging, 0, platform::gpu::kMapWrite, 0, &mapped))) {
            staging->Release();
            return false;
        }
        m_staging = staging;
    } else {
        return false;
    }
    m_vertices = static_cast<S_STREAMSET_VERTEX*>(mapped.pData);
    // Both are absolute vertex indices, as the mapped pointer is the start of the buffer and not
    // of the run.
    m_first = m_end = first;
    return true;
}

void CDX112DStreamset::addVertex(float x, float y, float u, float v, uint32_t colour, float z) {
    // Past the capacity the write would land outside the mapped buffer.
    if (m_vertices == nullptr || m_end >= m_capacity)
        return;
    // The argument order differs from the stored order: z is passed last but sits third in the
    // vertex.
    m_vertices[m_end++] = S_STREAMSET_VERTEX{x, y, z, colour, u, v};
}

// Ends the run and, for a staging copy, sends the new vertices to the stream's buffer. Calling it
// with no open lock does nothing.
void CDX112DStreamset::unlock() {
    if (m_vertices == nullptr)
        return;
    CDX11GraphicsDevice* device = getGraphicsDevice();
    platform::gpu::DeviceContext* context = device != nullptr ? device->getGpuContext() : nullptr;
    if (context != nullptr) {
        CGpuBufferContextScope scope(device);
        if (m_staging != nullptr) {
            context->Unmap(m_staging, 0);
            // An empty run copies nothing. Vertices take 24 bytes each, so a run from 10 up to 14
            // copies bytes 240 to 336.
            if (m_first < m_end) {
                const platform::gpu::Box box{m_first * 24, 0, 0, m_end * 24, 1, 1};
                context->CopySubresourceRegion(m_stream->getBuffer(), 0, m_first * 24, 0, 0, m_staging, 0, &box);
            }
        } else {
            context->Unmap(m_stream->getBuffer(), 0);
        }
    }
    // The state is reset even without a context, so a later lock is not refused as already open.
    if (m_staging != nullptr)
        m_staging->Release();
    m_staging = nullptr;
    m_vertices = nullptr;
    m_first = m_end = kNotLocked;
}

} // namespace vxgl
