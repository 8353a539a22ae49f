// The shadow mapper's own textures: the small auxiliary texture soft-shadow receivers sample in
// pixel slot 15, and the jitter volume of random sample offsets for jittered shadow lookups.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/math/Random.h"
#include "vxgl/shadow/ShadowMapper.h"

namespace vxgl {

namespace {

constexpr int32_t kFourByteColorCode = 1;
constexpr uint32_t kAuxiliaryMaxSize = 256;
constexpr uint32_t kJitterSize = 32;
constexpr float kTwoPi = 6.2831853f;

// A uniform value in [0, 1) from the runtime generator (0 to 32767).
float randHalfOpen() { return float(randRaw() & 0x7FFF) / 32768.0f; }

// A uniform value in [-1, 1].
float unitSigned() { return randUnit() * 2.0f - 1.0f; }

// [-1, 1] to a byte.
uint8_t toByte(float v) { return uint8_t(std::clamp((v * 0.5f + 0.5f) * 255.0f + 0.5f, 0.0f, 255.0f)); }

} // namespace

const S_TEXTURE_DATA* CShadowMapper::getJitterTexture() const {
    return m_jitterTexture != nullptr ? &m_jitterTexture->getData() : nullptr;
}

bool CShadowMapper::createAuxiliaryTexture(CDX11TextureFactory* factory) {
    if (m_auxiliaryTexture != nullptr)
        return true;
    if (factory == nullptr)
        return false;
    for (uint32_t size = 1; size <= kAuxiliaryMaxSize && m_auxiliaryTexture == nullptr; size *= 2)
        m_auxiliaryTexture = factory->createTexture(size, size, 1, kFourByteColorCode, 0);
    if (m_auxiliaryTexture == nullptr)
        return false;
    S_TEXTURE_DATA& data = m_auxiliaryTexture->getData();
    data.setSamplerWord(uint16_t((data.getSamplerWord() & 0x03F0u) | 5u));
    return true;
}

void CShadowMapper::bindAuxiliaryTexture(CDX11SynergisticGraphicsContext* context) const {
    if (context != nullptr && m_auxiliaryTexture != nullptr)
        context->setPixelTexture(kAuxiliarySlot, &m_auxiliaryTexture->getData());
}

bool CShadowMapper::createJitterTexture(CDX11TextureFactory* factory) {
    if (m_jitterTexture != nullptr)
        return true;
    if (factory == nullptr)
        return false;
    CDX11VolumeTexture* volume =
        factory->createVolumeTexture(kJitterSize, kJitterSize, kJitterSize, 1, kFourByteColorCode, false);
    if (volume == nullptr)
        return false;
    S_VOLUME_PITCHES pitches{};
    void* memory = nullptr;
    volume->lock(pitches, &memory, 0, S_VOLUME_ORIGIN{0, 0, 0}, 1);
    if (memory == nullptr) {
        volume->release();
        return false;
    }
    for (uint32_t k = 0; k < kJitterSize; ++k) {
        // Slices narrow in groups of four: the ring radius falls from about 1 to about 0.25.
        const float ring = (float(7 - int32_t(k / 4)) + 0.5f) * 0.125f;
        uint8_t* slice = static_cast<uint8_t*>(memory) + size_t(k) * pitches.depthPitch;
        for (uint32_t y = 0; y < kJitterSize; ++y) {
            uint8_t* texel = slice + size_t(y) * pitches.rowPitch;
            for (uint32_t x = 0; x < kJitterSize; ++x, texel += 4) {
                const float base = randHalfOpen() * kTwoPi - kTwoPi;
                for (uint32_t j = 0; j < 2; ++j) {
                    // The last ring's variation can reach below zero; the radius then is 0.
                    const float radius = std::sqrt(std::max(ring + unitSigned() * 0.125f, 0.0f));
                    const float turn = 0.125f * float(2 * (k % 4) + j) + unitSigned() * 0.125f;
                    const float angle = base + turn * kTwoPi;
                    texel[2 * j] = toByte(std::cos(angle) * radius);
                    texel[2 * j + 1] = toByte(std::sin(angle) * radius);
                }
            }
        }
    }
    volume->unlock(0);
    S_TEXTURE_DATA& data = volume->getData();
    data.setSamplerWord(uint16_t(data.getSamplerWord() & 0x03C0u));
    m_jitterTexture = volume;
    return true;
}

} // namespace vxgl
