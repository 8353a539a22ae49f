// Where a post effect's render targets come from: kinds 0-2 are fixed textures the owner installs
// (the scene picture, its depth...), kind 3 targets are pooled and handed out once per effect
// build (two equal requests in one build give two targets), and kind 4 targets are made new for
// every request.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11Texture;
class CPostEffect;

class CPostEffectTextureCreator : public CResource {
public:
    static constexpr int32_t kSharedKinds = 3;
    static constexpr int32_t kPooledKind = 3;
    static constexpr int32_t kOwnKind = 4;

    // A creator over device (held) with one reference.
    static CPostEffectTextureCreator* create(CDX11GraphicsDevice* device);
    void destroySelf() override;

    // Holds texture as the answer for kind 0-2 (null clears it).
    void setSharedTexture(int32_t kind, CDX11Texture* texture);
    // Every pooled target becomes free for the effect about to be built.
    void beginEffect(CPostEffect* effect);
    void endEffect() {}
    // A texture with one reference for the caller, or null (unknown kind, no shared texture of the
    // kind, or the device refuses the target).
    CDX11Texture* getTexture(uint32_t width, uint32_t height, uint32_t format, bool flag, uint8_t optionA,
                             uint8_t optionB, uint32_t kind);

    size_t getPoolSize() const { return m_pool.size(); }

private:
    struct Pooled {
        CDX11Texture* texture;
        uint32_t width, height, format;
        bool flag;
        bool used;
    };
    CPostEffectTextureCreator() = default;
    ~CPostEffectTextureCreator() override;

    CDX11GraphicsDevice* m_device = nullptr;
    CDX11Texture* m_shared[kSharedKinds] = {};
    std::vector<Pooled> m_pool;
};

} // namespace vxgl
