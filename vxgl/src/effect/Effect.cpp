// The effect base: record loading, the messages to the effect itself and the effect factory.
#include "vxgl/effect/Effect.h"

#include <bit>
#include <cstring>

#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/file/Stream.h"

namespace vxgl {

IModelAttachment* getAttachPoint(const S_EFFECT_ATTACH_LIST* list, int32_t index) {
    return list != nullptr && index >= 0 && index < kEffectAttachPoints ? list->points[index] : nullptr;
}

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
    m_clock[3] &= ~kEffectFlagStarted;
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
    case 2:
        onMessage2(value);
        break;
    case 3:
        onMessage3(value);
        break;
    case 4:
        emitBurst(std::bit_cast<float>(uint32_t(value)));
        break;
    case 5:
        if (value != 0)
            emitAt(*reinterpret_cast<const S_EMIT_REQUEST*>(uintptr_t(value)));
        break;
    case 6:
        onMessage6(value);
        break;
    default:
        break;
    }
}

float CEffect::getTime() const { return std::bit_cast<float>(m_clock[0]); }

CEffect* createEffectFromMemory(const uint8_t*& cursor, size_t available, IMemoryAllocator* allocator,
                                CEffectData* effectData, void* callbacks) {
    if (available < 4)
        return nullptr;
    int32_t type;
    std::memcpy(&type, cursor, 4);
    cursor += 4;
    if (type != kEffectTypeParticle)
        return nullptr;
    CParticleEffect* effect = CParticleEffect::createFromMemory(cursor, available - 4, allocator, effectData, callbacks);
    if (effect != nullptr)
        cursor += kEffectRecordBytes + effect->getSystem()->length;
    return effect;
}

CEffect* createEffectFromStream(IInputStream* stream, IMemoryAllocator* allocator, CEffectData* effectData,
                                void* callbacks) {
    int32_t type = 0;
    if (stream->read(&type, 0, 4) != 4 || type != kEffectTypeParticle)
        return nullptr;
    return CParticleEffect::createFromStream(stream, allocator, effectData, callbacks);
}

bool readClockBlock(uint32_t target[4], IInputStream* stream) {
    return stream->read(target, 0, kEffectClockBytes) == kEffectClockBytes;
}

const uint8_t* copyClockBlock(uint32_t target[4], const uint8_t* source) {
    std::memcpy(target, source, kEffectClockBytes);
    return source + kEffectClockBytes;
}

} // namespace vxgl
