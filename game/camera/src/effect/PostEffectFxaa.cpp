// The anti-aliasing effect's edge values.
#include "camera/effect/PostEffectFxaa.h"

#include "ambrix/render/RenderManager.h"

// Copies four anti-aliasing values from the environment to shader parameters found by name; a null
// environment writes nothing, so the values uploaded before it stay.
void PostEffectFxaa::setEnvironment(const ambrix::EnvData* environment) {
    if (environment == nullptr)
        return;
    writeFloat("fFXAAEdgeThreshold", environment->trueHDR.fxaaEdgeThreshold);
    writeFloat("fFXAAEdgeThresholdMin", environment->trueHDR.fxaaEdgeThresholdMin);
    writeFloat("fFXAAEdgeSharpness", environment->trueHDR.fxaaEdgeSharpness);
    writeFloat("fFXAAPixelRange", environment->trueHDR.fxaaPixelRange);
}
