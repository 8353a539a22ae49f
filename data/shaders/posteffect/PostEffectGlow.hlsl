// The glow chain's last step: the scene with the effect layer laid over it (the layer's colour added
// to the scene kept by the layer's alpha, so a layer still at its clear of black with alpha 1 leaves
// the scene as it is) and the gathered glow (the blurred part of the scene above the glow's
// threshold) added at the glow's add rate, then scaled and offset by the colour correction's
// functor values. Alpha passes through. An add rate of 0 adds no glow.
//
// The scene has the target's size: each pixel reads its own texel of it as it is (texelAt), which
// a filtered read at the texel's centre gives too, for the filter's work.
//
// STORAGE_LAYER (compiled with explicit bindings): the form for an effect layer of the target's
// size made for unordered access. Each pixel's own texel of the layer is loaded as a storage image
// at the layer's slot binding (16 + 2), where a filtered read of a four-half-float texture takes
// the software rasterizer's slow path for each texel; at the texel's centre the filter gives that
// texel alone (to within a rounding of its weights). A layer of another size keeps the filtered
// form.
#include "PostEffect.hlsli"
#include "../TexelAt.hlsli"

cbuffer PostEffectPixel : register(b0) {
    float3 ccSc;
    float3 ccOff;
    float fGlowAddRate;
};

Texture2D tScene : register(t0);
SamplerState sScene : register(s0);
Texture2D tBloom : register(t1);
SamplerState sBloom : register(s1);
#ifdef STORAGE_LAYER
[[vk::binding(18)]] [[spv::format_rgba16f]] RWTexture2D<float4> tEffectScene : register(t2);
#else
Texture2D tEffectScene : register(t2);
SamplerState sEffectScene : register(s2);
#endif

float4 main(PostEffectPixelInput input) : SV_Target0 {
    const float4 scene = texelAt(tScene, input.uv);
    const float3 glow = tBloom.Sample(sBloom, input.uv).rgb * fGlowAddRate;
#ifdef STORAGE_LAYER
    // The owner binds this form only over a layer of the target's size: the pixel's own texel.
    const float4 layer = tEffectScene[int2(input.position.xy)];
#else
    const float4 layer = tEffectScene.Sample(sEffectScene, input.uv);
#endif
    return float4((scene.rgb * layer.a + layer.rgb + glow) * ccSc + ccOff, scene.a);
}
