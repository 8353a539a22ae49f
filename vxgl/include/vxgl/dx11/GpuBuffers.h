// The GPU buffer records the graphics context binds: index streams, general buffers (with their
// shader and unordered-access views) and dynamic constant buffers. Each holds one reference on the
// GPU objects it names. The device creates and fills them; vertex streams are in
// graphics/VertexStream.h.
#pragma once

#include "vxgl/system/Resource.h"

#include "platform/Gpu.h"

#include <cstdint>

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

class CDX11IndexStream final : public CResource {
public:
    // format is the GPU index format (57 sixteen-bit or 42 thirty-two-bit).
    CDX11IndexStream(platform::gpu::Buffer* buffer, uint32_t format, uint32_t indexCount);
    ~CDX11IndexStream() override;
    void destroySelf() override { delete this; }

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
    void destroySelf() override { delete this; }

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

private:
    platform::gpu::Buffer* m_buffer;
    platform::gpu::View* m_shaderView;
    platform::gpu::View* m_unorderedView;
    uint64_t m_size;
    uint32_t m_usage;
    S_GPU_BUFFER_LOCK m_lock;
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
