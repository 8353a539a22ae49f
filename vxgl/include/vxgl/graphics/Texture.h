// Textures as far as the framework's resource code touches them: size, the two 16-bit sampler
// state words and the float state value, and the creation of render-capable textures. The texture
// file reader and the upload belong to the graphics device and grow here with it.
#pragma once

#include <cstdint>

#include "vxgl/system/Resource.h"

namespace vxgl {

struct S_TEXTURE_DATA;

class CDX11Texture final : public CSafeResource {
public:
    CDX11Texture(uint16_t width, uint16_t height) : m_width(width), m_height(height) {}

    void destroySelf() override { delete this; }

    uint16_t getWidth() const { return m_width; }
    uint16_t getHeight() const { return m_height; }
    uint16_t getStateWord(int index) const { return m_state[index & 1]; }
    // The low three bits of the second state word.
    void setSecondStateLow(uint16_t value) { m_state[1] = uint16_t((m_state[1] & ~7u) | (value & 7u)); }
    float getFloatState() const { return m_floatState; }
    void setFloatState(float value) { m_floatState = value; }
    // The device texture record shaders bind the texture through; null while the texture has no
    // GPU objects. Not owned.
    const S_TEXTURE_DATA* getTextureRecord() const { return m_record; }
    void setTextureRecord(const S_TEXTURE_DATA* record) { m_record = record; }

private:
    friend void packStateBits(CDX11Texture* texture, uint32_t a, uint32_t b, uint32_t c);
    uint16_t m_width;
    uint16_t m_height;
    uint16_t m_state[2] = {};
    float m_floatState = 0.0f;
    const S_TEXTURE_DATA* m_record = nullptr;
};

// A render-capable texture with a shader view (one reference); null for a zero size.
CDX11Texture* createTexture(void* device, uint16_t width, uint16_t height, int32_t levels, int32_t a, int32_t b);
// Packs three 2-bit values into bits 10-11, 12-13 and 14-15 of the first state word.
void packStateBits(CDX11Texture* texture, uint32_t a, uint32_t b, uint32_t c);

} // namespace vxgl
