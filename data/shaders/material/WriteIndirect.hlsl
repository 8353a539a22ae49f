// The indirect light pass: the full-screen triangle from the vertex id; the pixel program blends
// the indirect light at t0 towards the scene colour at t2 by the lerp parameters, with the normal
// at t1 turned to world space (mV2W) and the reflectance of the third G-buffer input at t3.
#include "PhysicallyBased.hlsli"

cbuffer WriteIndirect : register(b1) {
    row_major float4x4 mP2W;
    row_major float4x4 mV2W;
    float2 vAmdLerpParam;
};

Texture2D sIndirect : register(t0);
SamplerState sIndirectSampler : register(s0);
Texture2D sNormal : register(t1);
SamplerState sNormalSampler : register(s1);
Texture2D sColor : register(t2);
SamplerState sColorSampler : register(s2);
Texture2D sGBuffer2 : register(t3);
SamplerState sGBuffer2Sampler : register(s3);

MaterialPixel vertexMain(uint id : SV_VertexID) {
    return fullScreenVertex(id);
}

float4 pixelMain(MaterialPixel input) : SV_Target0 {
    const float3 viewNormal = sNormal.Sample(sNormalSampler, input.uv).xyz * 2.0 - 1.0;
    const float3 normal = normalize(mul(float4(viewNormal, 0.0), mV2W).xyz);
    const float4 indirect = sIndirect.Sample(sIndirectSampler, input.uv);
    const float4 colour = sColor.Sample(sColorSampler, input.uv);
    const float reflectance = sGBuffer2.Sample(sGBuffer2Sampler, input.uv).a;
    const float4 far = mul(float4(input.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 1.0, 1.0), mP2W);
    const float facing = saturate(dot(normal, -normalize(far.xyz / far.w)));
    const float blend = saturate(facing * vAmdLerpParam.x + vAmdLerpParam.y) * reflectance;
    return float4(lerp(physicallyBasedDiffuseAmbient(indirect.rgb), colour.rgb, blend), colour.a);
}
