// The glow ("glow") and its variant with colour rates ("glowLight"): the package is bound and the
// values come from their owners (the threshold and add rate through the setters or colour
// parameters); the glow binds the effect layer every frame. Neither ages.
#pragma once

#include "camera/effect/PostEffectBase.h"

class PostEffectGlow : public PostEffectBase {
public:
    static constexpr const char* kName = "glow";
    static constexpr const char* kPackage = "PostEffectGlow.vps";
    // The package's technique that loads the effect layer as a storage image, when it has one: run
    // while the layer bound is the full-size one made for that (technique 0 otherwise).
    static constexpr int32_t kStorageLayerTechnique = 1;

    PostEffectGlow(int32_t preset, float duration) : PostEffectBase(preset, duration, kName) {}

    void loadShader() override { loadPackage(kPackage); }
    // Every frame: the effect layer in use, which the glow lays over the scene (the battle's effects
    // draw there, as the field's do), and the technique that reads it.
    void setParameters(float dt) override;
    void setHdrThreshold(float value);
    void setGlowAddRate(float value);
    // Index 0: the threshold from x; index 1: the add rate from x; others nothing.
    void setColorParam(int32_t index, const Vector4& value) override;

    float getHdrThreshold() const { return m_hdrThreshold; }
    float getGlowAddRate() const { return m_glowAddRate; }

private:
    float m_hdrThreshold = 0.0f;
    float m_glowAddRate = 0.0f;
};

class PostEffectGlowLight : public PostEffectBase {
public:
    static constexpr const char* kName = "glowLight";
    static constexpr const char* kPackage = "PostEffectGlowLight.vps";

    PostEffectGlowLight(int32_t preset, float duration) : PostEffectBase(preset, duration, kName) {}

    void loadShader() override { loadPackage(kPackage); }
    // Index 0: threshold, normal and glow add rates from x, y, z; index 1: red, green and blue
    // rates; others nothing.
    void setColorParam(int32_t index, const Vector4& value) override;
};
