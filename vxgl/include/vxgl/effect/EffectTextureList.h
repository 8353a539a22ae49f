// The textures an effect object's draw packets index: the texture records of its bundle's texture
// set, in the set's order. An entry may be null (a texture that did not load); the shaders draw
// such an entry, and any index at or past the count, with the renderer's white texture.
#pragma once

#include <cstdint>

namespace vxgl {

struct S_TEXTURE_DATA;
class CResource;

struct S_EFFECT_TEXTURE_LIST {
    uint32_t count = 0;
    const S_TEXTURE_DATA* const* textures = nullptr;
};

// The list of a bundle's texture set (a texture context); empty for null or any other resource.
S_EFFECT_TEXTURE_LIST effectTextureListOf(CResource* textureSet);

} // namespace vxgl
