// The process's shader state manager: the system-wide shader constants every shader reads. Today
// it holds the general block's timer row `vTimer` (seconds, wrap count, period, unused), which
// screens advance once per update so that animated shaders see the time; the transform, material,
// light, fog and camera blocks, the bound shader and the upload to the display list join it with
// the shader system.
#pragma once

#include <cstdint>

namespace vxgl {

class CDX11GraphicsDevice;

class CShaderStateManager {
public:
    // The timer row's period at start, in seconds.
    static constexpr float kDefaultTimerPeriod = 3600.0f;

    // The process's manager; made on first use.
    static CShaderStateManager* getInstance();

    // Adds dt to the timer; past the period the period is taken off and one wrap is counted.
    void advanceTime(float dt);
    void setTimerPeriod(float seconds) { m_timer[2] = seconds; }
    float getTime() const { return m_timer[0]; }
    uint32_t getTimerWraps() const { return uint32_t(m_timer[1]); }
    float getTimerPeriod() const { return m_timer[2]; }
    // Back to the start values.
    void resetTimer();

private:
    float m_timer[4] = {0.0f, 0.0f, kDefaultTimerPeriod, 0.0f};
};

} // namespace vxgl

// The shader state manager the device's shaders share (there is one per process).
vxgl::CShaderStateManager* getShaderStateManager(vxgl::CDX11GraphicsDevice* device);
