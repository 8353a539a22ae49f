// The anti-aliasing effect's edge values.
#include "camera/effect/PostEffectFxaa.h"

#include "ambrix/render/RenderManager.h"

void PostEffectFxaa::setEnvironment(const ambrix::EnvironmentParamBlock* environment) {
    if (environment == nullptr)
        return;
    writeFloat("fFXAAEdgeThreshold", environment->fxaaEdgeThreshold);
    writeFloat("fFXAAEdgeThresholdMin", environment->fxaaEdgeThresholdMin);
    writeFloat("fFXAAEdgeSharpness", environment->fxaaEdgeSharpness);
    writeFloat("fFXAAPixelRange", environment->fxaaPixelRange);
}
