// The monotone looks' fade-in.
#include "camera/effect/PostEffectMonotone.h"

#include <algorithm>

namespace {

// Brings a monotone look in by raising its uploaded weight from 0 over m_fadeInTime. A command
// supplies that time and the final weight, in this order, and selects technique 1.
constexpr int32_t kMonotoneCommandTechnique = 1;

} // namespace

PostEffectMonotone::PostEffectMonotone(int32_t preset, float duration, const PostEffectCommand& command,
                                       const char* name, const char* package)
    : PostEffectBase(preset, duration, name), m_package(package) {
    if (command.present()) {
        m_fadeInTime = command.readHundredths(m_fadeInTime);
        m_weight = command.readHundredths(m_weight);
        setTechnique(kMonotoneCommandTechnique);
    }
}

void PostEffectMonotone::loadShader() {
    loadPackage(m_package);
    m_weightIndex = findParam("fWeight");
    writeFloat(m_weightIndex, 0.0f);
}

void PostEffectMonotone::setParameters(float dt) {
    if (isFinished())
        return;
    // The factor uses the time before this frame's step.
    const float k = m_fadeInTime > 0.0f ? std::min(m_elapsed / m_fadeInTime, 1.0f) : 1.0f;
    writeFloat(m_weightIndex, m_weight * k);
    getProgress(dt);
}
