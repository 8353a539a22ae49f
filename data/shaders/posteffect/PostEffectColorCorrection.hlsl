// The brightness-and-contrast pass: the scene's colour scaled about mid grey, then raised.
#include "PostEffect.hlsli"

cbuffer PostEffectPixel : register(b0) {
    float g_fBrightness;
    float g_fContrast;
};

Texture2D tScene : register(t0);
SamplerState sScene : register(s0);

float4 main(PostEffectPixelInput input) : SV_Target0 {
    const float4 scene = tScene.Sample(sScene, input.uv);
    return float4(saturate((scene.rgb - 0.5) * g_fContrast + 0.5 + g_fBrightness), scene.a);
}
