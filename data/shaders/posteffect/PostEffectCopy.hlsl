// The copying passes, one entry point a source: the scene into the blur chain, the blur levels
// back and forth, and the depth-of-field merge's read of the weight table. Each reads its texture
// and sampler at slot 0, the slot the package's sampler of that name is bound to.
#include "PostEffect.hlsli"

Texture2D tScene : register(t0);
SamplerState sScene : register(s0);
Texture2D tLevel : register(t0);
SamplerState sLevel : register(s0);
Texture2D tBlurA : register(t0);
SamplerState sBlurA : register(s0);
Texture2D tWeight : register(t0);
SamplerState sWeight : register(s0);

float4 copyScene(PostEffectPixelInput input) : SV_Target0 {
    return tScene.Sample(sScene, input.uv);
}

float4 copyLevel(PostEffectPixelInput input) : SV_Target0 {
    return tLevel.Sample(sLevel, input.uv);
}

float4 copyBlurA(PostEffectPixelInput input) : SV_Target0 {
    return tBlurA.Sample(sBlurA, input.uv);
}

// The weight table is one row: the merge looks up its row by the coordinate's x.
float4 mergeWeight(PostEffectPixelInput input) : SV_Target0 {
    return tWeight.Sample(sWeight, float2(input.uv.x, 0.5));
}
