// The cross-fade's still and its fading weight.
#include "camera/effect/PostEffectCrossFade.h"

// Fades a still by its weight: loadShader() makes the capture and uploads the starting rate, then
// setParameters() writes the progress into component 3 and rebinds the capture until the effect
// finishes.
void PostEffectCrossFade::loadShader() {
    loadPackage(kPackage);
    m_inputIndex = findParam("INPUT");
    m_rateIndex = findParam("f4ColorRate");
    m_capture.create();
    bindTexture(m_inputIndex, m_capture.getTarget());
    writeVector4(m_rateIndex, m_rate);
}

void PostEffectCrossFade::setParameters(float dt) {
    if (isFinished())
        return;
    m_rate[3] = getProgress(dt);
    writeVector4(m_rateIndex, m_rate);
    bindTexture(m_inputIndex, m_capture.getTarget());
}
