// The overlay filter's texture.
#include "camera/effect/PostEffectTexFilter.h"

#include "ambrix/resource/TypedLoaders.h"
#include "camera/effect/PostEffectServices.h"
#include "vxgl/dx11/Texture.h"

// Loads an overlay texture for a filter shader, waits for it and binds it along with a modifier
// value. The loaded resource is held in m_overlay until the destructor releases it.
PostEffectTexFilter::~PostEffectTexFilter() {
    if (m_overlay != nullptr)
        m_overlay->release();
}

void PostEffectTexFilter::loadShader() {
    loadPackage(kPackage);
    m_modifierIndex = findParam("overlayModifier");
    m_inputIndex = findParam("INPUT");
    m_overlay = ambrix::loadTexture(kOverlayTexture, 0, 0);
    if (m_overlay != nullptr)
        m_overlay->waitUntilSettled();
    if (isPostEffectQuitRequested())
        return;
    // A failed load or a resource of another type gives a null texture here, and that null is what
    // gets bound.
    const auto* texture = m_overlay != nullptr ? dynamic_cast<const vxgl::CDX11Texture*>(m_overlay->getResource()) : nullptr;
    bindTexture(m_inputIndex, texture);
    writeFloat(m_modifierIndex, m_modifier);
}
