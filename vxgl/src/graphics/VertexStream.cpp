// In-memory vertex streams: in-place and staging locks, and refusals a test asks for.
#include "vxgl/graphics/VertexStream.h"

#include <cstring>

namespace vxgl {

namespace {

// Takes one refusal when any is left.
bool takeRefusal(std::atomic<int32_t>& refusals) {
    int32_t left = refusals.load();
    // A failed exchange reloads left, so the empty body simply tries again with the fresh count,
    // and two threads cannot take the same refusal. On success left keeps the value from before
    // the decrement, which is why it is still positive below.
    while (left > 0 && !refusals.compare_exchange_weak(left, left - 1)) {
    }
    return left > 0;
}

} // namespace

CDX11VertexStream::CDX11VertexStream(const void* initialData, uint32_t length, int32_t usage)
    : m_bytes(length, 0), m_usage(usage) {
    // Without initial data the bytes stay zero.
    if (initialData != nullptr)
        std::memcpy(m_bytes.data(), initialData, length);
}

CDX11VertexStream::CDX11VertexStream(platform::gpu::Buffer* buffer)
    : m_buffer(buffer),
      m_usage(buffer != nullptr && buffer->usage() == platform::gpu::kUsageDynamic ? USAGE_DYNAMIC : USAGE_DEFAULT) {
    // The stream holds its own reference to the buffer until its destructor.
    if (m_buffer != nullptr)
        m_buffer->AddRef();
}

CDX11VertexStream::~CDX11VertexStream() {
    if (m_buffer != nullptr)
        m_buffer->Release();
}

void CDX11VertexStream::lock(void** memory, int32_t mode) {
    *memory = nullptr;
    m_lockAttempts.fetch_add(1);
    // The refusal test comes first, so a pending refusal is used up even by a lock that would fail
    // anyway. Failure shows only as a null *memory.
    if (takeRefusal(m_refusedLocks) || m_usage != USAGE_DYNAMIC || m_locked)
        return;
    m_locked = true;
    m_staged = mode == LOCK_STAGING;
    if (m_staged) {
        // The staging copy starts from the current bytes, so a caller that writes just a part
        // keeps the rest when unlock copies the whole block back.
        m_staging = m_bytes;
        *memory = m_staging.data();
    } else {
        *memory = m_bytes.data();
    }
}

void CDX11VertexStream::unlock() {
    if (!m_locked)
        return;
    if (m_staged) {
        std::lock_guard guard(m_copyLock);
        std::memcpy(m_bytes.data(), m_staging.data(), m_bytes.size());
        m_staging.clear();
    }
    m_locked = false;
    m_staged = false;
    m_unlocks.fetch_add(1);
}

} // namespace vxgl
