// What the engine's sound resources share: their allocation tag, alignment, little-endian words,
// and reading a size field's worth of bytes from a stream without trusting the field.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vxgl/file/Stream.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

inline constexpr S_ALLOC_TAG kSoundResourceTag = {ALLOC_CATEGORY_SOUND_DEVICE, 0, nullptr};

constexpr size_t soundAlign16(size_t value) {
    return (value + 15) & ~size_t(15);
}

inline uint32_t soundReadWord(const uint8_t* bytes) {
    uint32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// Reads exactly count bytes in chunks, so a size field larger than the stream costs no more
// memory than the stream holds; false on a short read.
inline bool soundReadExactly(IInputStream* stream, uint64_t count, std::vector<uint8_t>* out) {
    constexpr uint64_t kChunk = 64 * 1024;
    out->clear();
    while (out->size() < count) {
        const uint64_t want = std::min<uint64_t>(kChunk, count - out->size());
        const size_t at = out->size();
        out->resize(at + size_t(want));
        if (stream->read(out->data(), at, want) != want)
            return false;
    }
    return true;
}

} // namespace vxgl
