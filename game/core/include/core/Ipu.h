// One full-screen picture with its fades, as far as the start-up logos need it: which picture is
// shown, and its opacity fading in and out over a time. Drawing the picture's texture belongs to
// the picture display, which grows from this class; until the 2D drawing exists render draws
// nothing and the opacity is all there is to see.
#pragma once

#include <cstdint>

// Picture ids of the start-up logos.
inline constexpr int32_t kIpuWarningText = 9;
inline constexpr int32_t kIpuMarlLogo = 5;
inline constexpr int32_t kIpuTernLogo = 4;
// The shader the logos are drawn with.
inline constexpr int32_t kIpuLogoShader = 24;

class Ipu {
public:
    explicit Ipu(int32_t shader) : m_shader(shader) {}

    // Chooses the picture; it stays transparent until a fade brings it in.
    void show(int32_t pictureId, bool keepAspect);
    // Opacity from its current value to 1 (fadeIn) or 0 (fadeOut) over the seconds; 0 s or less
    // jumps at once.
    void fadeIn(float seconds) { startFade(1.0f, seconds); }
    void fadeOut(float seconds) { startFade(0.0f, seconds); }
    bool isFading() const { return m_isFading; }
    void update(float dt);
    void render() {}

    int32_t getPictureId() const { return m_pictureId; }
    int32_t getShader() const { return m_shader; }
    float getAlpha() const { return m_alpha; }

private:
    void startFade(float target, float seconds);

    int32_t m_shader;
    int32_t m_pictureId = -1;
    bool m_keepAspect = false;
    float m_alpha = 0.0f;
    float m_fadeFrom = 0.0f;
    float m_fadeTo = 0.0f;
    float m_fadeSeconds = 0.0f;
    float m_fadeElapsed = 0.0f;
    bool m_isFading = false;
};
