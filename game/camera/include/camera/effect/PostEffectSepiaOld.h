// The old-photo look ("SepiaOld"): desaturation, toning and a light and a dark colour, from a
// preset row ("Normal", "Mono") or, for a negative preset with a command, from its words.
#pragma once

#include "camera/effect/PostEffectBase.h"

class PostEffectSepiaOld : public PostEffectBase {
public:
    static constexpr const char* kName = "SepiaOld";
    static constexpr const char* kPackage = "PostEffectSepiaOld.vps";
    static constexpr int32_t kPresetCount = 2;

    PostEffectSepiaOld(int32_t preset, float duration, const PostEffectCommand& command);

    void loadShader() override;
    void setParameters(float dt) override { getProgress(dt); }

    float getDesat() const { return m_desat; }
    float getToned() const { return m_toned; }
    const Vector4& getLightColor() const { return m_light; }
    const Vector4& getDarkColor() const { return m_dark; }

private:
    float m_desat = 0.5f;
    float m_toned = 1.0f;
    Vector4 m_light{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 m_dark{0.0f, 0.0f, 0.0f, 1.0f};
};
