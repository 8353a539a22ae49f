// Where a post effect's render targets come from: kinds 0-2 are fixed textures the owner installs
// (the scene picture, its depth...), kind 3 targets are pooled and handed out once per effect
// build (two equal requests in one build give two targets, which the functors rely on when they
// read one while writing the other), and kind 4 targets are made new for every request. The pool
// holds at most its capacity of targets.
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

    // A creator over device (held) with one reference; a capacity of 0 leaves the pool unbounded.
    static CPostEffectTextureCreator* create(CDX11GraphicsDevice* device, uint32_t capacity = 0);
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
    // The functors' work targets: kind 3 answers a pooled target of exactly that size, format and
    // sample count (0 one, 1 two, 2 four samples) not handed out since the last beginEffect, made
    // and pooled when none is free; null for other kinds, a full pool or a refused target.
    CDX11Texture* createTexture(uint32_t width, uint32_t height, uint32_t format, uint32_t samples, bool flagA,
                                bool flagB, uint32_t kind);

    size_t getPoolSize() const { return m_pool.size(); }
    uint32_t getCapacity() const { return m_capacity; }

private:
    struct Pooled {
        CDX11Texture* texture;
        uint32_t width, height, format, samples;
        bool flag;
        bool used;
    };
    CPostEffectTextureCreator() = default;
    ~CPostEffectTextureCreator() override;

    CDX11Texture* takePooled(uint32_t width, uint32_t height, uint32_t format, uint32_t samples, bool flag);

    CDX11GraphicsDevice* m_device = nullptr;
    uint32_t m_capacity = 0;
    CDX11Texture* m_shared[kSharedKinds] = {};
    std::vector<Pooled> m_pool;
};

} // namespace vxgl
