// The deferred lighting passes (the four lighting files): the vertex program draws the full-screen
// triangle from the vertex id, the pixel program rebuilds the world position from the depth at t4
// (mP2W; mV2W turns the view's normals), reads the albedo and normal from the two G-buffer inputs
// at t5 and t6 and lights them with the family's ambient maps beside the stage texture.
#include "PhysicallyBased.hlsli"

cbuffer DeferredShading : register(b1) {
    float4x4 mP2W;
    float4x4 mV2W;
};

Texture2D sStage0 : register(t0);
SamplerState sStage0Sampler : register(s0);
Texture2D sDepth : register(t4);
SamplerState sDepthSampler : register(s4);
Texture2D sGBuffer0 : register(t5);
SamplerState sGBuffer0Sampler : register(s5);
Texture2D sGBuffer1 : register(t6);
SamplerState sGBuffer1Sampler : register(s6);

MaterialPixel vertexMain(uint id : SV_VertexID) {
    return fullScreenVertex(id);
}

float4 pixelMain(MaterialPixel input) : SV_Target0 {
    const float depth = sDepth.Sample(sDepthSampler, input.uv).r;
    const float4 world = mul(float4(input.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), depth, 1.0), mP2W);
    const float4 albedo =
        sGBuffer0.Sample(sGBuffer0Sampler, input.uv) * sStage0.Sample(sStage0Sampler, world.xz / world.w);
    const float3 viewNormal = sGBuffer1.Sample(sGBuffer1Sampler, input.uv).xyz * 2.0 - 1.0;
    const float3 normal = normalize(mul(float4(viewNormal, 0.0), mV2W).xyz);
    return float4(physicallyBasedAmbient(albedo.rgb, normal), albedo.a);
}
