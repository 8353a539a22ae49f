// The bright pass: what of each colour channel of the scene lies above the threshold, the light the
// bloom and the star spread (the glow's, above its own threshold, with THRESHOLD naming it). A
// threshold of 0 keeps the whole scene.
#include "PostEffect.hlsli"

#ifndef THRESHOLD
#define THRESHOLD fThreshold
#endif

cbuffer PostEffectPixel : register(b0) {
    float THRESHOLD;
};

Texture2D tScene : register(t0);
SamplerState sScene : register(s0);

float4 main(PostEffectPixelInput input) : SV_Target0 {
    const float3 scene = tScene.Sample(sScene, input.uv).rgb;
    return float4(max(scene - THRESHOLD, 0.0), 1.0);
}
