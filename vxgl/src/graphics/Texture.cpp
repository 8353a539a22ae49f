// Texture stand-in: sizes and sampler state words.
#include "vxgl/graphics/Texture.h"

namespace vxgl {

// Creates textures, returning null for a zero side and otherwise a pointer with a reference
// already taken, and packs sampler values into a texture's first state word.
CDX11Texture* createTexture(void*, uint16_t width, uint16_t height, int32_t, int32_t, int32_t) {
    if (width == 0 || height == 0)
        return nullptr;
    auto* texture = new CDX11Texture(width, height);
    texture->addRef();
    return texture;
}

void packStateBits(CDX11Texture* texture, uint32_t a, uint32_t b, uint32_t c) {
    if (texture == nullptr)
        return;
    uint16_t& word = texture->m_state[0];
    // The low ten bits stay; a, b and c each fill two bits above them. With 1, 2 and 3 the new
    // part is 0x0400 | 0x2000 | 0xC000 = 0xE400.
    word = uint16_t((word & 0x03FFu) | (a & 3u) << 10 | (b & 3u) << 12 | (c & 3u) << 14);
}

} // namespace vxgl
