// The ripples' looping time and wave settings.
#include "camera/effect/PostEffectWave.h"

#include <cmath>

// Drives two ripple effects whose clocks add up dt and, when wrapping is on, loop through
// wrapToRange. Both keep their wave settings in members and upload them at load and again when
// setColorParam replaces them. The first also binds a capture target as its input and sends its
// progress to the shader.
float wrapToRange(float t, float lo, float hi) {
    if (lo == hi)
        return lo;
    // Written as !(hi > lo) so that a NaN bound fails here too; a reversed range or a non-finite
    // value gives lo.
    if (!(hi > lo) || !std::isfinite(t) || !std::isfinite(lo) || !std::isfinite(hi))
        return lo;
    if (t >= lo && t <= hi)
        return t;
    // One remainder instead of stepping, so a value far outside cannot loop for long. From above
    // the answer lies in [lo, hi), from below in (lo, hi], as stepping by the range would give.
    const float range = hi - lo;
    // For a range of 0 to 10, 23 leaves 3 and gives 3, while -3 leaves -3 and gives 7. A remainder
    // of 0 gives 0 for 20 but 10 for -10.
    const float wrapped = std::fmod(t - lo, range);
    if (t > hi)
        return lo + wrapped;
    return wrapped == 0.0f ? hi : lo + wrapped + range;
}

void PostEffectWave::uploadSettings() {
    writeFloat("g_fReflaction", m_settings.reflaction);
    writeFloat("g_fAmplitude", m_settings.amplitude);
    writeFloat("g_fVelocity", m_settings.velocity);
    writeFloat("g_fWaveLength", m_settings.waveLength);
}

void PostEffectWave::loadShader() {
    loadPackage(kPackage);
    uploadSettings();
    m_rateIndex = findParam("g_f4ColorRate");
    m_inputIndex = findParam("INPUT");
    writeVector4(m_rateIndex, m_rate);
    m_capture.create();
    // The capture has to be created first, since its target is bound here.
    bindTexture(m_inputIndex, m_capture.getTarget());
}

void PostEffectWave::setParameters(float dt) {
    if (isFinished())
        return;
    m_time += dt;
    if (m_wrap)
        m_time = wrapToRange(m_time, 0.0f, kWrapPeriod);
    writeFloat("g_fTime", m_time);
    // The fourth component of the rate carries the progress, so whatever it held before is
    // overwritten each frame.
    m_rate[3] = getProgress(dt);
    writeVector4(m_rateIndex, m_rate);
}

void PostEffectWave::setColorParam(int32_t, const Vector4& value) {
    m_settings = {value[0], value[1], value[2], value[3]};
    uploadSettings();
}

void PostEffectWaveOutside::uploadSettings() {
    writeFloat("g_fReflaction", m_settings.reflaction);
    writeFloat("g_fAmplitude", m_settings.amplitude);
    writeFloat("g_fVelocity", m_settings.velocity);
    writeFloat("g_fWaveLength", m_settings.waveLength);
}

void PostEffectWaveOutside::loadShader() {
    loadPackage(kPackage);
    uploadSettings();
    writeFloat("g_fCenterPos", m_centre);
}

void PostEffectWaveOutside::setParameters(float dt) {
    if (isFinished())
        return;
    m_time += dt;
    // The period can be changed through setColorParam; with wrapping on, a period of 0 or less
    // holds the time at 0.
    if (m_wrap)
        m_time = wrapToRange(m_time, 0.0f, m_wrapPeriod);
    writeFloat("g_fTime", m_time);
}

void PostEffectWaveOutside::setColorParam(int32_t index, const Vector4& value) {
    if (index == 0) {
        m_settings = {value[0], value[1], value[2], value[3]};
        uploadSettings();
    } else if (index == 1) {
        m_centre = value[0];
        writeFloat("g_fCenterPos", m_centre);
        m_wrapPeriod = value[1];
    }
}
