// The post-effect texture creator: shared textures, the build pool and targets of their own.
#include "vxgl/posteffect/PostEffectTextureCreator.h"

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"

namespace vxgl {

CPostEffectTextureCreator* CPostEffectTextureCreator::create(CDX11GraphicsDevice* device, uint32_t capacity) {
    auto* creator = new CPostEffectTextureCreator();
    creator->m_capacity = capacity;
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
    if (kind == uint32_t(kPooledKind))
        return takePooled(width, height, format, 0, flag);
    if (kind != uint32_t(kOwnKind))
        return nullptr;
    return m_device->createRenderTarget(width, height, 1, int32_t(format), 0, 0);
}

CDX11Texture* CPostEffectTextureCreator::createTexture(uint32_t width, uint32_t height, uint32_t format,
                                                       uint32_t samples, bool flagA, bool, uint32_t kind) {
    if (kind != uint32_t(kPooledKind) || m_device == nullptr || width == 0 || height == 0 || width > 0xFFFF ||
        height > 0xFFFF || samples > 2)
        return nullptr;
    return takePooled(width, height, format, samples, flagA);
}

CDX11Texture* CPostEffectTextureCreator::takePooled(uint32_t width, uint32_t height, uint32_t format,
                                                    uint32_t samples, bool flag) {
    for (Pooled& pooled : m_pool) {
        if (!pooled.used && pooled.width == width && pooled.height == height && pooled.format == format &&
            pooled.samples == samples && pooled.flag == flag) {
            pooled.used = true;
            pooled.texture->addRef();
            return pooled.texture;
        }
    }
    if (m_capacity != 0 && m_pool.size() >= m_capacity)
        return nullptr;
    CDX11Texture* made = m_device->createRenderTarget(width, height, 1, int32_t(format), int32_t(samples), 0);
    if (made == nullptr)
        return nullptr;
    made->addRef();
    m_pool.push_back({made, width, height, format, samples, flag, true});
    return made;
}

} // namespace vxgl
