// A vertex stream: a vertex buffer of the graphics device, kept as real bytes in memory. A dynamic
// stream can be locked for writing, either in place or through a staging copy that the unlock
// copies in; tests can make the next locks yield nothing, as a busy device does. A stream made over
// a GPU buffer is what the graphics context binds; it keeps the stride of its last binding.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "vxgl/system/Resource.h"

#include "platform/Gpu.h"

namespace vxgl {

class CDX11VertexStream final : public CResource {
public:
    enum Usage : int32_t {
        USAGE_DEFAULT = 0,
        // Dynamic and writable by the processor.
        USAGE_DYNAMIC = 1,
    };
    enum LockMode : int32_t {
        LOCK_IN_PLACE = 0,
        // The memory handed out is a staging copy of the whole stream.
        LOCK_STAGING = 2,
    };

    // Length bytes, copied from `initialData` when given, else zero.
    CDX11VertexStream(const void* initialData, uint32_t length, int32_t usage);
    // A stream over a GPU buffer (one reference held); dynamic when the buffer is.
    explicit CDX11VertexStream(platform::gpu::Buffer* buffer);
    ~CDX11VertexStream() override;

    // Sets *memory to writable memory over the whole stream, or to null when that is not possible
    // now (a default-usage stream, a lock already held, or a refusal asked for by a test).
    void lock(void** memory, int32_t mode);
    // Ends the lock; a staging copy is copied into the stream.
    void unlock();

    void destroySelf() override { delete this; }

    uint32_t getLength() const { return uint32_t(m_bytes.size()); }
    int32_t getUsage() const { return m_usage; }
    // The stream's bytes as the device would read them.
    const std::vector<uint8_t>& getBytes() const { return m_bytes; }
    bool isLocked() const { return m_locked; }
    platform::gpu::Buffer* getBuffer() const { return m_buffer; }
    // Written by the graphics context when it binds the stream.
    int32_t getStride() const { return m_stride; }
    void setStride(int32_t stride) { m_stride = stride; }
    // The next `count` locks yield no memory.
    void refuseNextLocks(int32_t count) { m_refusedLocks.store(count); }
    int32_t getLockAttempts() const { return m_lockAttempts.load(); }
    int32_t getUnlockCount() const { return m_unlocks.load(); }

private:
    platform::gpu::Buffer* m_buffer = nullptr;
    int32_t m_stride = 0;
    std::vector<uint8_t> m_bytes;
    std::vector<uint8_t> m_staging;
    int32_t m_usage;
    bool m_locked = false;
    bool m_staged = false;
    std::mutex m_copyLock;
    std::atomic<int32_t> m_refusedLocks{0};
    std::atomic<int32_t> m_lockAttempts{0};
    std::atomic<int32_t> m_unlocks{0};
};

} // namespace vxgl
