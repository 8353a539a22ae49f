// The indirect light pass: the full-screen triangle from the vertex id. Its inputs are what the
// render manager binds: the scene depth at t0 (the class's further texture, usage kind 8), the
// G-buffer's world normal at t1, the albedo at t2 and the third G-buffer input, whose alpha is the
// surface's reflectance, at t3. Each pixel's world position comes from its depth through the
// inverse view-projection (mP2W), the eye's place is the last row of the view-to-world (mV2W), and
// the G-buffer's normal is already in world space. The surface's ambient light (its albedo in the
// ambient diffuse scale) is blended towards its albedo by how squarely the surface faces the eye,
// through the lerp parameters, weighed by the reflectance.
#include "PhysicallyBased.hlsli"

cbuffer WriteIndirect : register(b1) {
    row_major float4x4 mP2W;
    row_major float4x4 mV2W;
    float2 vAmdLerpParam;
};

Texture2D sDepth : register(t0);
SamplerState sDepthSampler : register(s0);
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
    const float3 normal = normalize(sNormal.Sample(sNormalSampler, input.uv).xyz * 2.0 - 1.0);
    const float4 colour = sColor.Sample(sColorSampler, input.uv);
    const float reflectance = sGBuffer2.Sample(sGBuffer2Sampler, input.uv).a;
    const float depth = sDepth.Sample(sDepthSampler, input.uv).r;
    const float4 world = mul(float4(input.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), depth, 1.0), mP2W);
    const float3 toEye = world.w != 0.0 ? mV2W[3].xyz - world.xyz / world.w : 0.0;
    const float eyeLength2 = dot(toEye, toEye);
    const float facing = eyeLength2 > 0.0 ? saturate(dot(normal, toEye * rsqrt(eyeLength2))) : 1.0;
    const float blend = saturate(facing * vAmdLerpParam.x + vAmdLerpParam.y) * reflectance;
    return float4(lerp(physicallyBasedDiffuseAmbient(colour.rgb), colour.rgb, blend), colour.a);
}
