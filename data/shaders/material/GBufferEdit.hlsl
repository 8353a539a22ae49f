// The G-buffer edit and the deferred decal passes (one source, the decal with DECAL): the vertex
// program places the volume in view space, the pixel program rebuilds the world position from the
// scene depth at t0 and writes into the G-buffer what it finds there (the edit the first G-buffer
// input at t1; the decal its albedo at t4 and normal at t8, faded).
#include "Material.hlsli"

cbuffer GBufferEditVertex : register(b1) {
    float4x4 mL2V;
    float4x4 mV2P;
    float fCameraNear;
};

cbuffer GBufferEditPixel : register(b2) {
    float4x4 mP2W;
    float4x4 mV2W;
    float4x4 mW2V;
    float2 uvOffset;
#ifdef DECAL
    float dcFade;
    float emiScale;
    float2 rcpScreenSize;
#endif
};

Texture2D sDepth : register(t0);
SamplerState sDepthSampler : register(s0);
#ifdef DECAL
Texture2D sDecalAlbedo : register(t4);
SamplerState sDecalAlbedoSampler : register(s4);
Texture2D sDecalNormal : register(t8);
SamplerState sDecalNormalSampler : register(s8);
#else
Texture2D sGBuffer0 : register(t1);
SamplerState sGBuffer0Sampler : register(s1);
#endif

MaterialPixel vertexMain(MaterialVertex input) {
    MaterialPixel output;
    float4 view = mul(float4(input.position.xyz, 1.0), mL2V);
    view.z = max(view.z, fCameraNear);
    output.position = mul(view, mV2P);
    output.uv = output.position.xy / output.position.w * float2(0.5, -0.5) + 0.5;
    return output;
}

float4 pixelMain(MaterialPixel input) : SV_Target0 {
#ifdef DECAL
    const float2 uv = input.position.xy * rcpScreenSize + uvOffset;
#else
    const float2 uv = input.uv + uvOffset;
#endif
    const float depth = sDepth.Sample(sDepthSampler, uv).r;
    const float4 world = mul(float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), depth, 1.0), mP2W);
    const float4 view = mul(world / world.w, mW2V);
    // The point in the volume's unit box; outside it nothing is written.
    const float3 box = mul(view, mV2W).xyz;
    clip(0.5 - abs(box));
#ifdef DECAL
    const float4 albedo = sDecalAlbedo.Sample(sDecalAlbedoSampler, box.xz + 0.5);
    const float3 normal = sDecalNormal.Sample(sDecalNormalSampler, box.xz + 0.5).xyz * 2.0 - 1.0;
    const float shade = saturate(normal.z);
    return float4(albedo.rgb * shade * (1.0 + emiScale), albedo.a * dcFade);
#else
    return sGBuffer0.Sample(sGBuffer0Sampler, uv) * cDiff;
#endif
}
