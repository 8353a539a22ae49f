// The occlusion composite: the scene copy at slot 0 darkened by the one-channel occlusion at
// slot 1 (the target's colour writes are limited to alpha by the caller).
#include "DemoScreenCopy.hlsli"

Texture2D occlusionTexture : register(t1);

float4 main(Primitive2DPixel input) : SV_Target0 {
    const float4 scene = texelAt(primitiveTexture, input.uv);
    const float occlusion = texelAt(occlusionTexture, input.uv).r;
    return float4(scene.rgb, scene.a * occlusion);
}
