// The render manager's per-frame stack allocator over a caller-owned buffer of 32-bit words.
// Coordinator entries, instance tallies and shadow-caster boxes are pushed between a mark and its
// release; nothing is freed one by one. Every block is followed by one header word at the new top
// that holds the words allocated since the last mark, so a block costs its words plus that header.
//
// Both mark and allocate answer null once the buffer cannot hold the request and its header;
// callers skip their collection for the frame, as they do for a null mark.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vxgl/memory/FrameAllocator.h"

namespace ambrix {

class FrameStack final : public vxgl::IFrameAllocator {
public:
    // Words a mark takes, its header included.
    static constexpr uint64_t kMarkWords = 3;

    // Words a block of bytes takes, its header included.
    static constexpr uint64_t blockWords(uint64_t bytes) { return (bytes + 3) / 4 + 1; }

    // With a buffer: word 0 is 0, one word used, the top at word 1 (cleared), capacity byteSize / 4
    // words. Without one (or with fewer than two words) the stack stays empty and refuses
    // everything.
    void init(void* buffer, size_t byteSize);

    // (bytes + 3) / 4 words; null when they and the header after them do not fit.
    void* allocate(size_t bytes);
    void* allocateFrameBlock(size_t bytes) override { return allocate(bytes); }
    // The top before the push, or null when the mark's three words and the header do not fit.
    void* mark();
    // Pops everything pushed since mark (null: nothing happens).
    void release(void* mark);

    // The buffer the stack was created on (null for an empty stack).
    uint32_t* bufferStart() const { return m_top != nullptr ? m_top - m_used : nullptr; }
    uint64_t getWordsUsed() const { return m_used; }
    uint64_t getCapacityWords() const { return m_capacity; }
    // The header word at the top: words allocated since the last mark.
    uint32_t getTopHeader() const { return m_top != nullptr ? *m_top : 0; }

private:
    uint32_t* m_top = nullptr;
    uint64_t m_used = 0;
    uint64_t m_capacity = 0;
};

} // namespace ambrix
