// The shadow provider a scene's state table names, as the shader base reads it: a shader that
// draws with shadow textures tells the provider at its begin, then copies the provider's shadow
// textures (up to four) and its jitter texture into its pixel slots. The shadow code implements it.
#pragma once

#include <cstdint>

#include "vxgl/system/Resource.h"

namespace vxgl {

class CShader;
struct S_TEXTURE_DATA;

class CShadowMapper : public CResource {
public:
    static constexpr uint32_t kMaxShadowTextures = 4;

    // A shader begins drawing with this provider's shadows.
    virtual void prepareShader(CShader* shader) = 0;
    // Shadow texture i (below kMaxShadowTextures); null when the provider has none there.
    virtual const S_TEXTURE_DATA* getShadowTexture(uint32_t i) const = 0;
    // The texture of the jitter object; null without one.
    virtual const S_TEXTURE_DATA* getJitterTexture() const = 0;
};

} // namespace vxgl
