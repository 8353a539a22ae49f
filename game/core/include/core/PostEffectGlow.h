// The glow post effect's two values that game modes set: the HDR threshold above which the scene
// glows and the rate at which the glow is added back. Its limit setter is accepted and ignored.
#pragma once

class PostEffectGlow {
public:
    void setHdrThreshold(float value) { m_hdrThreshold = value; }
    void setGlowAddRate(float value) { m_glowAddRate = value; }
    void setGlowLimit(float) {}
    float getHdrThreshold() const { return m_hdrThreshold; }
    float getGlowAddRate() const { return m_glowAddRate; }

private:
    float m_hdrThreshold = 1.0f;
    float m_glowAddRate = 0.0f;
};
