// Growable byte buffer of the blob library.
#include "SQBlob.h"

#include "sqstdio.h"

#include <cstring>
#include <limits>

namespace sqstd {

namespace {
constexpr SQInteger kMaxBlobSize = std::numeric_limits<SQInteger>::max();
constexpr SQInteger kMinGrowth = 16;
} // namespace

SQBlob::SQBlob(SQInteger size)
{
    // Always hold a buffer, so an empty blob still has a payload address to hand out.
    if (reserve(size > kMinGrowth ? size : kMinGrowth)) {
        std::memset(m_buf, 0, static_cast<size_t>(size));
        m_size = size;
    }
}

SQBlob::~SQBlob()
{
    if (m_buf) {
        sq_free(m_buf, static_cast<SQUnsignedInteger>(m_capacity));
    }
}

bool SQBlob::reserve(SQInteger capacity)
{
    if (capacity <= m_capacity) {
        return true;
    }
    // Served by the VM's allocator, so blob buffers come from the same heap as the VM.
    void* grown = m_buf ? sq_realloc(m_buf, static_cast<SQUnsignedInteger>(m_capacity), static_cast<SQUnsignedInteger>(capacity))
                        : sq_malloc(static_cast<SQUnsignedInteger>(capacity));
    if (!grown) {
        return false;
    }
    m_buf = static_cast<uint8_t*>(grown);
    m_capacity = capacity;
    return true;
}

bool SQBlob::resize(SQInteger size)
{
    if (size < 0) {
        return false;
    }
    if (size > m_size) {
        if (!reserve(size)) {
            return false;
        }
        std::memset(m_buf + m_size, 0, static_cast<size_t>(size - m_size));
    }
    m_size = size;
    if (m_pos > m_size) {
        m_pos = m_size;
    }
    return true;
}

SQInteger SQBlob::read(void* buffer, SQInteger size)
{
    if (size <= 0 || m_pos >= m_size) {
        return 0;
    }
    SQInteger n = m_size - m_pos < size ? m_size - m_pos : size;
    std::memcpy(buffer, m_buf + m_pos, static_cast<size_t>(n));
    m_pos += n;
    return n;
}

SQInteger SQBlob::write(const void* buffer, SQInteger size)
{
    if (size <= 0) {
        return 0;
    }
    if (size > kMaxBlobSize - m_pos) {
        return 0;
    }
    SQInteger end = m_pos + size;
    if (end > m_capacity) {
        SQInteger grown = m_capacity > kMaxBlobSize / 2 ? kMaxBlobSize : m_capacity * 2;
        if (grown < end) {
            grown = end;
        }
        if (grown < kMinGrowth) {
            grown = kMinGrowth;
        }
        if (!reserve(grown) && !reserve(end)) {
            return 0;
        }
    }
    std::memcpy(m_buf + m_pos, buffer, static_cast<size_t>(size));
    m_pos = end;
    if (m_pos > m_size) {
        m_size = m_pos;
    }
    return size;
}

SQInteger SQBlob::seek(SQInteger offset, SQInteger origin)
{
    int64_t base = 0;
    switch (origin) {
    case SQ_SEEK_SET: base = 0; break;
    case SQ_SEEK_CUR: base = m_pos; break;
    case SQ_SEEK_END: base = m_size; break;
    default: return -1;
    }
    int64_t target = base + offset;
    if (target < 0 || target > m_size) {
        return -1;
    }
    m_pos = static_cast<SQInteger>(target);
    return 0;
}

void SQBlob::swap2()
{
    for (SQInteger i = 0; i + 1 < m_size; i += 2) {
        uint8_t t = m_buf[i];
        m_buf[i] = m_buf[i + 1];
        m_buf[i + 1] = t;
    }
}

void SQBlob::swap4()
{
    for (SQInteger i = 0; i + 3 < m_size; i += 4) {
        uint8_t* p = m_buf + i;
        uint8_t t0 = p[0];
        uint8_t t1 = p[1];
        p[0] = p[3];
        p[1] = p[2];
        p[2] = t1;
        p[3] = t0;
    }
}

} // namespace sqstd
