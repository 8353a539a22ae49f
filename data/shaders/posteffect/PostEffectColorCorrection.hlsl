// The brightness-and-contrast pass: each colour channel of the scene scaled and offset by the values
// the pass's functor derives from the brightness, contrast and average colour (a scale of 1 and an
// offset of 0 leave the scene as it is). Alpha passes through.
#include "PostEffect.hlsli"

cbuffer PostEffectPixel : register(b0) {
    float3 ccSc;
    float3 ccOff;
};

Texture2D tScene : register(t0);
SamplerState sScene : register(s0);

float4 main(PostEffectPixelInput input) : SV_Target0 {
    const float4 scene = tScene.Sample(sScene, input.uv);
    return float4(scene.rgb * ccSc + ccOff, scene.a);
}
