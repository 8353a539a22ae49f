// The reflection merge: the quad placed, the screen-space reflection at t0 merged over the
// environment at t1 by the merge weights, rebuilt in world space like the lighting passes.
#include "PhysicallyBased.hlsli"

cbuffer MergeReflection : register(b1) {
    row_major float4x4 mP2W;
    row_major float4x4 mV2W;
    float4 vMerge;
};

Texture2D sReflection : register(t0);
SamplerState sReflectionSampler : register(s0);
TextureCube sEnvironment : register(t1);
SamplerState sEnvironmentSampler : register(s1);

MaterialPixel vertexMain(MaterialVertex input) {
    MaterialPixel output;
    output.position = float4(input.position.xy, 0.0, 1.0);
    output.uv = input.position.xy * float2(0.5, -0.5) + 0.5;
    return output;
}

float4 pixelMain(MaterialPixel input) : SV_Target0 {
    const float4 reflection = sReflection.Sample(sReflectionSampler, input.uv);
    const float4 far = mul(float4(input.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 1.0, 1.0), mP2W);
    const float3 direction = normalize(mul(float4(far.xyz / far.w, 0.0), mV2W).xyz);
    const float3 environment = sEnvironment.Sample(sEnvironmentSampler, direction).rgb;
    const float weight = saturate(reflection.a * vMerge.x + vMerge.y);
    const float3 merged = lerp(physicallyBasedDiffuseAmbient(environment), reflection.rgb, weight);
    return float4(merged, weight * vMerge.z + vMerge.w);
}
