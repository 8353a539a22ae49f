// The glow's values.
#include "camera/effect/PostEffectGlow.h"

#include "ambrix/render/EffectRenderTargets.h"
#include "vxgl/posteffect/PostEffectSystem.h"

void PostEffectGlow::setParameters(float dt) {
    // Bound every frame: this renderer's glow shader reads the effect layer by this name, and the
    // layer in use changes with the frame time (full or half size).
    vxgl::CDX11Texture* layer = ambrix::getEffectTargetInUse(dt);
    bindTexture("texEffectScene", layer);
    // The storage form reads the layer only where it is bound as one.
    const vxgl::CPostEffect* package = getPackage();
    const bool storage = ambrix::isStorageReadableEffectTarget(layer) && package != nullptr &&
                         package->getTechniqueCount() > uint32_t(kStorageLayerTechnique);
    setTechnique(storage ? kStorageLayerTechnique : 0);
}

void PostEffectGlow::setHdrThreshold(float value) {
    m_hdrThreshold = value;
    writeFloat("fHdrThreshold", value);
}

void PostEffectGlow::setGlowAddRate(float value) {
    m_glowAddRate = value;
    writeFloat("fGlowAddRate", value);
}

void PostEffectGlow::setColorParam(int32_t index, const Vector4& value) {
    if (index == 0)
        setHdrThreshold(value[0]);
    else if (index == 1)
        setGlowAddRate(value[0]);
}

void PostEffectGlowLight::setColorParam(int32_t index, const Vector4& value) {
    if (index == 0) {
        writeFloat("fHdrThreshold", value[0]);
        writeFloat("fNormalAddRate", value[1]);
        writeFloat("fGlowAddRate", value[2]);
    } else if (index == 1) {
        writeFloat("fColRedRate", value[0]);
        writeFloat("fColGreenRate", value[1]);
        writeFloat("fColBlueRate", value[2]);
    }
}
