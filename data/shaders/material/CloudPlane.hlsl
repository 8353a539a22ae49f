// The cloud plane: the vertex program places the plane at its offset and moves its two texture
// layers (vTexOf, two offsets); the pixel program traces the cloud height map through the noise,
// lit by the cloud colour and attenuated.
#include "Material.hlsli"

cbuffer CloudPlane : register(b1) {
    float4 vPosOf;
    float4 vTexOf[2];
    float4 vRange;
    float4 cDif;
    float fNoiseScale;
    float fAttScale;
    float4 vTraceParams;
    float4 vTraceDeltaScale;
};

Texture2D sCloudHeight : register(t0);
SamplerState sCloudHeightSampler : register(s0);
Texture2D sCloudNoise : register(t1);
SamplerState sCloudNoiseSampler : register(s1);

struct CloudPixel {
    float4 position : SV_Position;
    float4 uv : TEXCOORD0;
    float2 trace : TEXCOORD1;
};

CloudPixel vertexMain(MaterialVertex input) {
    CloudPixel output;
    const float3 world = input.position.xyz * vPosOf.w + vPosOf.xyz;
    output.position = mul(float4(world, 1.0), mW2P);
    output.uv = input.position.xzxz * float4(vTexOf[0].zw, vTexOf[1].zw) + float4(vTexOf[0].xy, vTexOf[1].xy);
    output.trace = input.position.xz * vTraceDeltaScale.xy + vTraceDeltaScale.zw;
    return output;
}

float4 pixelMain(CloudPixel input) : SV_Target0 {
    float density = 0.0;
    float2 uv = input.uv.xy;
    for (int step = 0; step < 4; ++step) {
        const float height = sCloudHeight.Sample(sCloudHeightSampler, uv).r;
        const float noise = sCloudNoise.Sample(sCloudNoiseSampler, input.uv.zw + uv * fNoiseScale).r;
        density += saturate((height - vRange.x) * vRange.y + noise * vTraceParams.x);
        uv += input.trace * vTraceParams.y;
    }
    const float light = exp(-density * fAttScale);
    return float4(cDif.rgb * light, saturate(density * vTraceParams.z) * cDif.a);
}
