// The negative and sepia looks' fixed values.
#include "camera/effect/PostEffectNegative.h"

void PostEffectNegative::loadShader() {
    loadPackage(kPackage);
    writeFloat("fWeight", m_weight);
}

void PostEffectSepia::loadShader() {
    loadPackage(kPackage);
    writeFloat("fWeight", 1.0f);
    writeFloat("fCb", -0.2f);
    writeFloat("fCr", 0.1f);
}
