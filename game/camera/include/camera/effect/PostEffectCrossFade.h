// The cross-fade ("CrossFade"): a still of the picture on screen when the effect was created
// fades out over the duration ("f4ColorRate" w goes from 0 to 1).
#pragma once

#include "camera/effect/PostEffectBase.h"
#include "camera/effect/PostEffectCapture.h"

class PostEffectCrossFade : public PostEffectBase {
public:
    static constexpr const char* kName = "CrossFade";
    static constexpr const char* kPackage = "PostEffectCrossFade.vps";

    PostEffectCrossFade(int32_t preset, float duration) : PostEffectBase(preset, duration, kName) {}

    void loadShader() override;
    void setParameters(float dt) override;
    void onRemove() override { m_capture.release(); }

    const Vector4& getRate() const { return m_rate; }
    vxgl::CDX11Texture* getCaptureTarget() const { return m_capture.getTarget(); }

private:
    PostEffectCapture m_capture;
    int32_t m_inputIndex = -1;
    int32_t m_rateIndex = -1;
    Vector4 m_rate{1.0f, 1.0f, 1.0f, 0.0f};
};
