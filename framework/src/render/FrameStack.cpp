// The render manager's per-frame stack allocator.
#include "ambrix/render/FrameStack.h"


namespace ambrix {

void FrameStack::init(void* buffer, size_t byteSize) {
    m_top = nullptr;
    m_used = 0;
    m_capacity = 0;
    if (buffer == nullptr || byteSize / 4 < 2)
        return;
    auto* words = static_cast<uint32_t*>(buffer);
    words[0] = 0;
    words[1] = 0;
    m_top = words + 1;
    m_used = 1;
    m_capacity = byteSize / 4;
}

void* FrameStack::allocate(size_t bytes) {
    if (m_top == nullptr)
        return nullptr;
    const uint64_t words = (uint64_t(bytes) + 3) / 4;
    // The header after the block must lie inside the buffer too.
    if (words >= m_capacity - m_used)
        return nullptr;
    uint32_t* block = m_top;
    const uint32_t header = uint32_t(words) + block[0];
    m_used += words;
    m_top += words;
    *m_top = header;
    return block;
}

void* FrameStack::mark() {
    if (m_top == nullptr || kMarkWords >= m_capacity - m_used)
        return nullptr;
    uint32_t* block = m_top;
    m_used += kMarkWords;
    m_top += kMarkWords;
    // The mark keeps the header it covers in its first word; allocations after it count from 0.
    block[1] = uint32_t(kMarkWords);
    *m_top = 0;
    return block;
}

void FrameStack::release(void* markPosition) {
    if (markPosition == nullptr || m_top == nullptr)
        return;
    auto* at = static_cast<uint32_t*>(markPosition);
    if (at > m_top || uint64_t(m_top - at) >= m_used)
        return;
    m_used -= uint64_t(m_top - at);
    m_top = at;
}

} // namespace ambrix
