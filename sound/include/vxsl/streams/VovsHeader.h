// The VOVS stream header: 32 bytes in front of an Ogg Vorbis stream carrying its data size, loop
// point, speaker layout and track count. The first 256 bytes of the Ogg data are stored masked;
// the mask is shared by the reader and the tools that write these files.
#pragma once

#include <cstdint>

struct S_VOVS_HEADER {
    char magic[4];         // "VOVS"
    uint32_t dataSize;     // bytes of Ogg data behind the header
    uint32_t loopStart;    // frames
    uint32_t channelMask;  // 0: chosen by channel count
    uint32_t flags;        // VXSL_VOVS_*
    uint8_t trackCount;    // valid with VXSL_VOVS_TRACKS; 0 means 2
    uint8_t reserved[11];
};
static_assert(sizeof(S_VOVS_HEADER) == 32);

inline constexpr uint32_t VXSL_VOVS_NO_LOOP = 0x1;
inline constexpr uint32_t VXSL_VOVS_STANDARD_LAYOUT = 0x10;
inline constexpr uint32_t VXSL_VOVS_TRACKS = 0x100;
// Bytes of the Ogg data that are stored masked.
inline constexpr uint32_t VXSL_VOVS_MASKED_BYTES = 256;

// The mask byte of an offset below VXSL_VOVS_MASKED_BYTES inside the Ogg data.
inline uint8_t vxslVovsMaskByte(uint32_t offset) {
    const uint32_t x = (offset + 0x2Bu) * 0x9E3779B1u;
    return uint8_t((x >> 24) ^ (x >> 11) ^ 0xA5u);
}

// Masks or unmasks (the same operation) bytes that start at a data offset.
inline void vxslVovsApplyMask(uint8_t* bytes, uint64_t count, uint64_t dataOffset) {
    for (uint64_t i = 0; i < count && dataOffset + i < VXSL_VOVS_MASKED_BYTES; ++i)
        bytes[i] ^= vxslVovsMaskByte(uint32_t(dataOffset + i));
}
