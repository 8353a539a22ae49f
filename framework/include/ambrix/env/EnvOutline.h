// The environment's outline values ("EnvOutline"): how strong, how thick and which colour the
// character outlines are, and how much of the scene's light they take. The outline shader reads
// it (AXOutlineShader::setOutlineParameters).
#pragma once

namespace ambrix {

struct EnvOutline {
    float intensityMin = 0.0f;
    float intensityMax = 0.0f;
    float zDecayRatio = 0.0f;
    float thicknessConstantRatio = 0.0f;
    float colorScaler[3] = {};
    float colorSaturationFade = 0.0f;
    float lightEffectFade = 0.0f;
    float ambientLightEffectScaler[3] = {};
    float lpvEffectScaler[3] = {};
};
static_assert(sizeof(EnvOutline) == 15 * sizeof(float));

} // namespace ambrix
