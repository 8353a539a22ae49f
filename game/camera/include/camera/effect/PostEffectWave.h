// The ripples: "Wave" ripples a still of the picture on screen when it was created, fading the
// still in over the duration; "WaveOutside" ripples the live picture around a centre and never
// ages. Their time runs in a loop through wrapToRange; setColorParam gives the wave settings.
#pragma once

#include "camera/effect/PostEffectBase.h"
#include "camera/effect/PostEffectCapture.h"

// t brought into lo .. hi by steps of hi - lo; t = hi stays hi. An empty or reversed range, or a
// value that is not finite, answers lo (a period of 0 or less would otherwise loop forever).
float wrapToRange(float t, float lo, float hi);

// Reflection, amplitude, velocity and wave length of a ripple.
struct PostEffectWaveSettings {
    float reflaction = 0.2f;
    float amplitude = 0.4f;
    float velocity = 1.0f;
    float waveLength = 0.25f;
};

class PostEffectWave : public PostEffectBase {
public:
    static constexpr const char* kName = "Wave";
    static constexpr const char* kPackage = "PostEffectWave.vps";
    static constexpr float kWrapPeriod = 1.3f;

    PostEffectWave(int32_t preset, float duration) : PostEffectBase(preset, duration, kName) {}

    void loadShader() override;
    void setParameters(float dt) override;
    void onRemove() override { m_capture.release(); }
    // Any index: x reflection, y amplitude, z velocity, w wave length; the colour parameters are
    // not kept.
    void setColorParam(int32_t index, const Vector4& value) override;

    float getTime() const { return m_time; }
    const PostEffectWaveSettings& getSettings() const { return m_settings; }
    vxgl::CDX11Texture* getCaptureTarget() const { return m_capture.getTarget(); }

    // The transition's value, kept as its owner sets it.
    void setValue(float value) { m_value = value; }
    float getValue() const { return m_value; }
    // The time-limit switch: on (any mode but 0, and after construction) holds the running time
    // within 0 .. 1.3 s; mode 0 lets the time run on, which ends the ripple's loop.
    void setMode(int32_t mode) { m_wrap = mode != 0; }
    bool isTimeLimited() const { return m_wrap; }

private:
    void uploadSettings();

    PostEffectCapture m_capture;
    PostEffectWaveSettings m_settings;
    float m_time = 0.0f;
    float m_value = 0.0f;
    bool m_wrap = true;
    int32_t m_inputIndex = -1;
    int32_t m_rateIndex = -1;
    Vector4 m_rate{1.0f, 1.0f, 1.0f, 1.0f};
};

class PostEffectWaveOutside : public PostEffectBase {
public:
    static constexpr const char* kName = "WaveOutside";
    static constexpr const char* kPackage = "PostEffectWaveOutside.vps";

    PostEffectWaveOutside(int32_t preset, float duration) : PostEffectBase(preset, duration, kName) {}

    void loadShader() override;
    void setParameters(float dt) override;
    // Index 0: the wave settings as for "Wave"; index 1: x the centre, y the wrap period; other
    // indices nothing.
    void setColorParam(int32_t index, const Vector4& value) override;

    float getTime() const { return m_time; }
    float getWrapPeriod() const { return m_wrapPeriod; }

private:
    void uploadSettings();

    PostEffectWaveSettings m_settings;
    float m_centre = 0.3f;
    float m_wrapPeriod = 1.3f;
    float m_time = 0.0f;
    bool m_wrap = true;
};
