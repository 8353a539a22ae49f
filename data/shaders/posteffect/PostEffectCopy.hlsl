// The copying and filtering passes, one entry point a source: the scene or its bright part into the
// blur chain, the
// blur levels filtered along a row and a column and gathered, and the depth-of-field merge's read
// of the weight table by the scene's depth. Each reads its texture and sampler at slot 0, the slot
// the package's sampler of that name is bound to.
#include "PostEffect.hlsli"

Texture2D tScene : register(t0);
SamplerState sScene : register(s0);
Texture2D tLevel : register(t0);
SamplerState sLevel : register(s0);
Texture2D tBlurA : register(t0);
SamplerState sBlurA : register(s0);
Texture2D tBright : register(t0);
SamplerState sBright : register(s0);
Texture2D tWeight : register(t0);
SamplerState sWeight : register(s0);
Texture2D tZ : register(t1);
SamplerState sZ : register(s1);

float4 copyScene(PostEffectPixelInput input) : SV_Target0 {
    return tScene.Sample(sScene, input.uv);
}

// The present's copy of a picture of its target's size drawn over the whole target: each pixel
// loads its own texel by its place, where a filtered read at the texel's centre gives that texel
// for the filter's work. The owner picks it only for that case; any other keeps copyScene.
float4 copySceneTexel(PostEffectPixelInput input) : SV_Target0 {
    return tScene.Load(int3(int2(input.position.xy), 0));
}

float4 copyBright(PostEffectPixelInput input) : SV_Target0 {
    return tBright.Sample(sBright, input.uv);
}

float4 copyLevel(PostEffectPixelInput input) : SV_Target0 {
    return tLevel.Sample(sLevel, input.uv);
}

// The five-tap binomial kernel (1 4 6 4 1) / 16, one texel apart, along direction (in texels).
// The filters draw into a target of their source's size, so each pixel's own texel of the source
// is the one under its place on the target, and every tap falls on the middle of a texel: each is
// that texel loaded as it is (its index held inside the picture, as the clamped sampler holds a tap
// beyond an edge on the edge's texel) rather than filtered from its neighbours at weights of
// nothing. The centre is held inside too: a filter drawn into a larger target or at an offset
// viewport then repeats the edge texel rather than reading past the picture.
float4 binomial5(Texture2D source, float2 place, int2 direction) {
    uint width, height;
    source.GetDimensions(width, height);
    const int2 last = int2(max(width, 1u), max(height, 1u)) - 1;
    const int2 centre = clamp(int2(place), int2(0, 0), last);
    const float4 far = source.Load(int3(clamp(centre - 2 * direction, int2(0, 0), last), 0)) +
                       source.Load(int3(clamp(centre + 2 * direction, int2(0, 0), last), 0));
    const float4 near = source.Load(int3(clamp(centre - direction, int2(0, 0), last), 0)) +
                        source.Load(int3(clamp(centre + direction, int2(0, 0), last), 0));
    return far * (1.0 / 16.0) + near * (4.0 / 16.0) + source.Load(int3(centre, 0)) * (6.0 / 16.0);
}

// The blur's first filter: a level along its rows.
float4 blurRows(PostEffectPixelInput input) : SV_Target0 {
    return binomial5(tLevel, input.position.xy, int2(1, 0));
}

// The blur's second filter: the row-filtered level along its columns.
float4 blurColumns(PostEffectPixelInput input) : SV_Target0 {
    return binomial5(tBlurA, input.position.xy, int2(0, 1));
}

// The weight table is one row over the normalised depth from the near plane (0) to the far plane
// (1): the merge looks up the pixel's scene depth in it. The table is alpha-only, and the merge
// writes alpha only.
float4 mergeWeight(PostEffectPixelInput input) : SV_Target0 {
    const float depth = saturate(tZ.Sample(sZ, input.uv).r);
    return tWeight.Sample(sWeight, float2(depth, 0.5));
}
