// The deferred lighting passes (the four lighting files): the vertex program draws the full-screen
// triangle from the vertex id; the pixel program reads the albedo, the specular colour, the
// world-space normal and the glow from G-buffer inputs 0 to 3 (t5 to t8) at the pixel's own texel,
// rebuilds the world position from the scene depth at t4 through mP2W for the eye direction,
// lights the surface with the first directional light and the ambient light of the pass's light
// set plus the family's ambient maps, and adds the glow; the main light reaches the surface as far
// as the shadow cascades (t0 to t3) let it. Pixels the G-buffer holds no surface at (normal alpha
// 0) come out black.
#define LIGHTING_PASS
#include "GBuffer.hlsli"
#include "PhysicallyBased.hlsli"

cbuffer DeferredShading : register(b1) {
    row_major float4x4 mP2W;
    row_major float4x4 mV2W;
};

// The inputs are screen-sized: each pixel loads its own texel, no sampler is read.
Texture2D sDepth : register(t4);
Texture2D sGBuffer0 : register(t5);
Texture2D sGBuffer1 : register(t6);
Texture2D sGBuffer2 : register(t7);
Texture2D sGBuffer3 : register(t8);

MaterialPixel vertexMain(uint id : SV_VertexID) {
    return fullScreenVertex(id);
}

float4 pixelMain(MaterialPixel input) : SV_Target0 {
    const int3 texel = int3(input.position.xy, 0);
    const float3 normal = unpackGBufferNormal(sGBuffer2.Load(texel));
    if (dot(normal, normal) == 0.0)
        return float4(0.0, 0.0, 0.0, 1.0);
    const float4 albedo = sGBuffer0.Load(texel);
    const float3 specular = sGBuffer1.Load(texel).rgb;
    const float depth = sDepth.Load(texel).r;
    const float4 clip = float4(input.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), depth, 1.0);
    const float4 world = mul(clip, mP2W);
    const float3 position = world.w != 0.0 ? world.xyz / world.w : 0.0;
    const float3 toEye = world.w != 0.0 ? vEye.xyz - position : 0.0;
    const float eyeLength2 = dot(toEye, toEye);
    const float3 eyeDirection = eyeLength2 > 0.0 ? toEye * rsqrt(eyeLength2) : normal;
    const float3 lit =
        mainLight(albedo.rgb, specular, normal, eyeDirection, world.w != 0.0 ? mainLightReach(position) : 1.0) +
        physicallyBasedAmbient(albedo.rgb, normal);
    return float4(lit + sGBuffer3.Load(texel).rgb, 1.0);
}
