// The post-effect texture creator: shared textures, the build pool and targets of their own.
#include "vxgl/posteffect/PostEffectTextureCreator.h"

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"

namespace vxgl {

CPostEffectTextureCreator* CPostEffectTextureCreator::create(CDX11GraphicsDevice* device) {
    auto* creator = new CPostEffectTextureCreator();
    if (device != nullptr)
        device->addRef();
    creator->m_device = device;
    creator->addRef();
    return creator;
}

CPostEffectTextureCreator::~CPostEffectTextureCreator() {
    for (CDX11Texture*& texture : m_shared) {
        if (texture != nullptr)
            texture->release();
        texture = nullptr;
    }
    for (Pooled& pooled : m_pool)
        pooled.texture->release();
    m_pool.clear();
    if (m_device != nullptr)
        m_device->release();
}

void CPostEffectTextureCreator::destroySelf() { delete this; }

void CPostEffectTextureCreator::setSharedTexture(int32_t kind, CDX11Texture* texture) {
    if (kind < 0 || kind >= kSharedKinds)
        return;
    if (texture != nullptr)
        texture->addRef();
    if (m_shared[kind] != nullptr)
        m_shared[kind]->release();
    m_shared[kind] = texture;
}

void CPostEffectTextureCreator::beginEffect(CPostEffect*) {
    for (Pooled& pooled : m_pool)
        pooled.used = false;
}

CDX11Texture* CPostEffectTextureCreator::getTexture(uint32_t width, uint32_t height, uint32_t format, bool flag,
                                                    uint8_t, uint8_t, uint32_t kind) {
    if (kind < uint32_t(kSharedKinds)) {
        CDX11Texture* shared = m_shared[kind];
        if (shared != nullptr)
            shared->addRef();
        return shared;
    }
    if (m_device == nullptr || width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
        return nullptr;
    if (kind == uint32_t(kPooledKind)) {
        for (Pooled& pooled : m_pool) {
            if (!pooled.used && pooled.width == width && pooled.height == height && pooled.format == format &&
                pooled.flag == flag) {
                pooled.used = true;
                pooled.texture->addRef();
                return pooled.texture;
            }
        }
    } else if (kind != uint32_t(kOwnKind)) {
        return nullptr;
    }
    CDX11Texture* made = m_device->createRenderTarget(width, height, 1, int32_t(format), 0, 0);
    if (made == nullptr || kind == uint32_t(kOwnKind))
        return made;
    made->addRef();
    m_pool.push_back({made, width, height, format, flag, true});
    return made;
}

} // namespace vxgl
