// The GPU buffer records the graphics context binds: vertex and index streams, general buffers
// (with their shader and unordered-access views), dynamic constant buffers with a CPU shadow and
// the 2D stream set filled by appending vertices. Each holds one reference on the GPU objects it
// names. The device creates them.
#pragma once

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

#include "platform/gpu/Gpu.h"

#include <cstdint>
#include <new>
#include <utility>

namespace vxgl {

// Lock modes of CPU-accessible GPU resources: read, write, read-write, and write without keeping
// the old content (a whole dynamic buffer is then mapped with discard).
enum GpuLockMode : int32_t {
    GPU_LOCK_READ = 0,
    GPU_LOCK_WRITE = 1,
    GPU_LOCK_READ_WRITE = 2,
    GPU_LOCK_DISCARD = 3,
};

// The lock of a GPU buffer: the locked range (length 0 = not locked), its mode and the staging
// copy held between lock and unlock when the buffer is not mapped itself.
struct S_GPU_BUFFER_LOCK {
    uint64_t offset = 0;
    uint64_t length = 0;
    int32_t mode = 0;
    platform::gpu::Buffer* staging = nullptr;
};

// The lock protocol shared by the buffer classes, through the one graphics device's immediate
// context. directDiscard: the buffer is dynamic (a whole mode-3 lock maps it with discard);
// directWhole: the buffer is a staging buffer (a whole lock maps it in any mode). *out is the
// address of byte `offset`, or null on failure: no device, a length of 0 with an offset, a range
// past the buffer's end, an unknown mode, or a failed creation or map.
void lockGpuBuffer(platform::gpu::Buffer* buffer, uint64_t size, bool directDiscard, bool directWhole,
                   S_GPU_BUFFER_LOCK& lock, void** out, int32_t mode, uint64_t offset, uint64_t length);
// Unmaps and, for modes 1 to 3 through a staging copy, copies the locked range back.
void unlockGpuBuffer(platform::gpu::Buffer* buffer, S_GPU_BUFFER_LOCK& lock);

// Buffer objects the graphics device makes live in zero-filled blocks of its engine allocator
// (allocation category 5) and go back there at their last release; an object made with plain new
// (stand-alone users and tests) has no block allocator and is deleted.
inline constexpr int16_t kGpuBufferAllocCategory = 5;

template <typename T>
void destroyGpuBufferObject(T* object, IMemoryAllocator* allocator) {
    if (allocator == nullptr) {
        delete object;
        return;
    }
    object->~T();
    allocator->free(object);
}

// Constructs T in a block of the allocator with the caller's reference; null when the allocator
// gives no block.
template <typename T, typename... Args>
T* createGpuBufferObject(IMemoryAllocator* allocator, Args&&... args) {
    void* block = allocator != nullptr ? allocator->allocateAlignedZero(sizeof(T), alignof(T) > 16 ? alignof(T) : 16,
                                                                          S_ALLOC_TAG{kGpuBufferAllocCategory, 0, nullptr})
                                       : nullptr;
    if (block == nullptr)
        return nullptr;
    T* made = new (block) T(std::forward<Args>(args)...);
    made->m_blockAllocator = allocator;
    made->addRef();
    return made;
}

// A vertex buffer. The graphics context writes the stride of its last binding into it.
class CDX11VertexStream final : public CResource {
public:
    // Over a GPU buffer (one reference held); dynamic when the buffer is dynamic and CPU-writable.
    explicit CDX11VertexStream(platform::gpu::Buffer* buffer);
    ~CDX11VertexStream() override;
    void destroySelf() override { destroyGpuBufferObject(this, m_blockAllocator); }

    platform::gpu::Buffer* getBuffer() const { return m_buffer; }
    int32_t getStride() const { return m_stride; }
    void setStride(int32_t stride) { m_stride = stride; }
    uint64_t getSize() const { return m_size; }
    bool isDynamic() const { return m_dynamic; }

    // *out is the address of byte `offset`, or null when the lock fails (see lockGpuBuffer).
    void lock(void** out, int32_t mode) { lockRange(out, mode, 0, uint32_t(m_size)); }
    void lockRange(void** out, int32_t mode, uint32_t offset, uint32_t length);
    void unlock() { unlockGpuBuffer(m_buffer, m_lock); }
    bool isLocked() const { return m_lock.length != 0; }
    const S_GPU_BUFFER_LOCK& getLockState() const { return m_lock; }

private:
    template <typename T, typename... Args>
    friend T* createGpuBufferObject(IMemoryAllocator* allocator, Args&&... args);
    IMemoryAllocator* m_blockAllocator = nullptr;
    platform::gpu::Buffer* m_buffer;
    int32_t m_stride = 0;
    uint64_t m_size;
    bool m_dynamic;
    S_GPU_BUFFER_LOCK m_lock;
};

class CDX11IndexStream final : public CResource {
public:
    // format is the GPU index format (57 sixteen-bit or 42 thirty-two-bit).
    CDX11IndexStream(platform::gpu::Buffer* buffer, uint32_t format, uint32_t indexCount);
    ~CDX11IndexStream() override;
    void destroySelf() override { destroyGpuBufferObject(this, m_blockAllocator); }

    platform::gpu::Buffer* getBuffer() const { return m_buffer; }
    uint32_t getFormat() const { return m_format; }
    uint32_t getIndexCount() const { return m_indexCount; }
    uint32_t getBytesPerIndex() const { return m_format == 57 ? 2 : 4; }
    uint32_t getByteSize() const { return getBytesPerIndex() * m_indexCount; }
    bool isDynamic() const { return m_dynamic; }
    // How often the whole index list can be repeated within 32-bit index counts; 0 when empty.
    uint32_t getMaxRepeatCount() const { return m_indexCount != 0 ? 0xFFFFFFFFu / m_indexCount : 0; }

    void lock(void** out, int32_t mode) { lockRange(out, mode, 0, getByteSize()); }
    void lockRange(void** out, int32_t mode, uint32_t offset, uint32_t length);
    void unlock() { unlockGpuBuffer(m_buffer, m_lock); }
    // Scans the indices for the smallest and the span to the largest and stores them with the
    // stamp; false (nothing stored) when the stream cannot be read.
    bool computeIndexRange(int32_t stamp);
    int32_t getRangeStamp() const { return m_rangeStamp; }
    uint32_t getSmallestIndex() const { return m_smallest; }
    uint32_t getVertexSpan() const { return m_span; }
    const S_GPU_BUFFER_LOCK& getLockState() const { return m_lock; }

private:
    template <typename T, typename... Args>
    friend T* createGpuBufferObject(IMemoryAllocator* allocator, Args&&... args);
    IMemoryAllocator* m_blockAllocator = nullptr;
    platform::gpu::Buffer* m_buffer;
    uint32_t m_format;
    uint32_t m_indexCount;
    int32_t m_rangeStamp = 1;
    uint32_t m_smallest = 0;
    uint32_t m_span = 0;
    S_GPU_BUFFER_LOCK m_lock;
    bool m_dynamic = false;
};

class CDX11Buffer final : public CResource {
public:
    CDX11Buffer(platform::gpu::Buffer* buffer, platform::gpu::View* shaderView, platform::gpu::View* unorderedView);
    ~CDX11Buffer() override;
    void destroySelf() override { destroyGpuBufferObject(this, m_blockAllocator); }

    platform::gpu::Buffer* getBuffer() const { return m_buffer; }
    platform::gpu::View* getShaderView() const { return m_shaderView; }
    platform::gpu::View* getUnorderedView() const { return m_unorderedView; }
    uint64_t getSize() const { return m_size; }
    // The GPU usage (0 default, 1 immutable, 2 dynamic, 3 staging).
    uint32_t getUsage() const { return m_usage; }

    // Both answer the locked length, 0 on failure (*out null).
    uint32_t lock(void** out, int32_t mode) { return lockRange(out, mode, 0, 0); }
    uint32_t lockRange(void** out, int32_t mode, uint64_t offset, uint64_t length);
    void unlock() { unlockGpuBuffer(m_buffer, m_lock); }
    const S_GPU_BUFFER_LOCK& getLockState() const { return m_lock; }
    // The vertex stream over the same GPU buffer (buffers bound as vertex buffers), or null.
    CDX11VertexStream* getVertexStream() const { return m_vertexStream; }
    // Takes over the caller's reference.
    void setVertexStream(CDX11VertexStream* stream) { m_vertexStream = stream; }

private:
    template <typename T, typename... Args>
    friend T* createGpuBufferObject(IMemoryAllocator* allocator, Args&&... args);
    IMemoryAllocator* m_blockAllocator = nullptr;
    platform::gpu::Buffer* m_buffer;
    platform::gpu::View* m_shaderView;
    platform::gpu::View* m_unorderedView;
    uint64_t m_size;
    uint32_t m_usage;
    S_GPU_BUFFER_LOCK m_lock;
    CDX11VertexStream* m_vertexStream = nullptr;
};

// A dynamic constant buffer written through a CPU shadow: lock hands out the shadow and counts the
// write; nothing is mapped. The recording context uploads the shadow when the write count differs
// from the count it uploaded last.
class CDX11ConstantBuffer final : public CResource {
public:
    // Idle lock state.
    static constexpr int32_t kUnlocked = 4;

    // The record and its size-byte shadow in one block (of the allocator when one is given), over a
    // GPU buffer (one reference held), with the caller's reference; null when the block cannot be
    // had.
    static CDX11ConstantBuffer* create(platform::gpu::Buffer* buffer, uint64_t size,
                                       IMemoryAllocator* allocator = nullptr);
    ~CDX11ConstantBuffer() override;
    void destroySelf() override;

    platform::gpu::Buffer* getBuffer() const { return m_buffer; }
    // The requested size; the GPU buffer holds it rounded up to 16.
    uint64_t getSize() const { return m_size; }
    const void* getShadow() const { return m_shadow; }

    // *out = the shadow; counts the write, remembers the mode and answers the low 32 bits of the
    // size.
    uint32_t lock(void** out, int32_t mode);
    void unlock() { m_lockState = kUnlocked; }
    int32_t getWriteCount() const { return m_writeCount; }
    int32_t getLockState() const { return m_lockState; }
    // The write count the shadow was last uploaded at (the recording context keeps it).
    bool isUploaded() const { return m_uploadedCount == m_writeCount; }
    void markUploaded() { m_uploadedCount = m_writeCount; }

private:
    CDX11ConstantBuffer(platform::gpu::Buffer* buffer, uint64_t size, void* shadow);

    uint64_t m_size;
    platform::gpu::Buffer* m_buffer;
    void* m_shadow;
    int32_t m_writeCount = 0;
    int32_t m_lockState = kUnlocked;
    // One below the first write count: a new buffer's shadow (zeros) is uploaded on first use.
    int32_t m_uploadedCount = -1;
    IMemoryAllocator* m_blockAllocator = nullptr;
};

// One 2D vertex as the stream set writes it (the layout of the built-in 2D declaration).
struct S_STREAMSET_VERTEX {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(S_STREAMSET_VERTEX) == 24);

// A vertex stream of 24-byte 2D vertices filled by appending between lock and unlock. Mode 1 maps
// a dynamic stream itself (discarding when locked at vertex 0, keeping earlier vertices otherwise);
// mode 0 writes a staging copy whose written range unlock copies in.
class CDX112DStreamset final : public CResource {
public:
    static constexpr uint32_t kNotLocked = 0xFFFFFFFFu;

    // Takes one reference on the stream.
    CDX112DStreamset(int32_t kind, uint32_t capacity, int32_t mode, CDX11VertexStream* stream);
    ~CDX112DStreamset() override;
    void destroySelf() override { destroyGpuBufferObject(this, m_blockAllocator); }

    // Maps the stream; the first and end vertex become `first`. False when the mode is unknown, the
    // stream cannot be mapped, a lock is held or first is past the capacity.
    bool lock(uint32_t first);
    // Writes one vertex at the end vertex and advances it; past the capacity the vertex is dropped.
    void addVertex(float x, float y, float u, float v, uint32_t colour, float z);
    void unlock();

    CDX11VertexStream* getStream() const { return m_stream; }
    int32_t getKind() const { return m_kind; }
    uint32_t getCapacity() const { return m_capacity; }
    int32_t getMode() const { return m_mode; }
    uint32_t getFirstVertex() const { return m_first; }
    uint32_t getEndVertex() const { return m_end; }

private:
    template <typename T, typename... Args>
    friend T* createGpuBufferObject(IMemoryAllocator* allocator, Args&&... args);
    IMemoryAllocator* m_blockAllocator = nullptr;
    CDX11VertexStream* m_stream;
    platform::gpu::Buffer* m_staging = nullptr;
    uint32_t m_capacity;
    int32_t m_mode;
    int32_t m_kind;
    S_STREAMSET_VERTEX* m_vertices = nullptr;
    uint32_t m_first = kNotLocked;
    uint32_t m_end = kNotLocked;
};

} // namespace vxgl
