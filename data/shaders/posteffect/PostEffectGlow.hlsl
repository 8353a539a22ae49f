// The glow chain's last step: the scene with the effect layer laid over it (the layer's colour added
// to the scene kept by the layer's alpha, so a layer still at its clear of black with alpha 1 leaves
// the scene as it is) and the gathered glow (the blurred part of the scene above the glow's
// threshold) added at the glow's add rate, then scaled and offset by the colour correction's
// functor values. Alpha passes through. An add rate of 0 adds no glow.
#include "PostEffect.hlsli"

cbuffer PostEffectPixel : register(b0) {
    float3 ccSc;
    float3 ccOff;
    float fGlowAddRate;
};

Texture2D tScene : register(t0);
SamplerState sScene : register(s0);
Texture2D tBloom : register(t1);
SamplerState sBloom : register(s1);
Texture2D tEffectScene : register(t2);
SamplerState sEffectScene : register(s2);

float4 main(PostEffectPixelInput input) : SV_Target0 {
    const float4 scene = tScene.Sample(sScene, input.uv);
    const float3 glow = tBloom.Sample(sBloom, input.uv).rgb * fGlowAddRate;
    const float4 layer = tEffectScene.Sample(sEffectScene, input.uv);
    return float4((scene.rgb * layer.a + layer.rgb + glow) * ccSc + ccOff, scene.a);
}
