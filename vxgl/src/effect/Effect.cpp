// The effect base: record loading and the messages to the effect itself.
#include "vxgl/effect/Effect.h"

#include <bit>
#include <cstring>

#include "vxgl/file/Stream.h"

namespace vxgl {

CEffect::CEffect(int32_t type) : m_type(type) {
    m_clock[2] = std::bit_cast<uint32_t>(-1.0f);
    m_clock[3] = kEffectFlagPlaying;
}

bool CEffect::loadFromStream(IInputStream* stream, IMemoryAllocator* allocator) {
    m_allocator = allocator;
    if (stream->read(m_parameters, 0, kEffectParameterBytes) != kEffectParameterBytes)
        return false;
    return stream->read(m_clock, 0, kEffectClockBytes) == kEffectClockBytes;
}

const uint8_t* CEffect::loadFromMemory(const uint8_t* cursor, IMemoryAllocator* allocator) {
    m_allocator = allocator;
    std::memcpy(m_parameters, cursor, kEffectParameterBytes);
    std::memcpy(m_clock, cursor + kEffectParameterBytes, kEffectClockBytes);
    return cursor + kEffectRecordBytes;
}

void CEffect::restart() {
    m_clock[0] = 0;
    m_clock[3] &= ~2u;
}

void CEffect::sendMessage(uint32_t code, uint64_t value) {
    if ((code & 0x8000u) == 0)
        return;
    switch (code & 0xFFu) {
    case 0:
        m_clock[3] = int32_t(uint32_t(value)) != 0 ? m_clock[3] | 1u : m_clock[3] & ~1u;
        break;
    case 1:
        restart();
        break;
    default:
        break;
    }
}

} // namespace vxgl
