// The screen-space reflection passes (one pair for the ray march and the down-sampling chain):
// the vertex program places the screen's quad, the pixel program marches the reflected ray through
// the scene depth at t0, taking the colour at t1 where the ray meets the surface and fading it by
// the reflectance of the third G-buffer input at t2, the screen's edges and the depth range.
#include "Material.hlsli"

cbuffer LocalReflection : register(b1) {
    row_major float4x4 mP2V;
    row_major float4x4 mV2P;
    int nMaxRaySmpl;
    float4 vReflParam;
    float4 vDepthParam;
    float4 vDepthFadeParam;
    float4 vSampleEdgeFadeParam;
    float4 vMipMapParam;
    float4 vWgts[2];
    float fExtRLRMergeThreshold;
};

Texture2D sDepth : register(t0);
SamplerState sDepthSampler : register(s0);
Texture2D sColor : register(t1);
SamplerState sColorSampler : register(s1);
Texture2D sGBuffer2 : register(t2);
SamplerState sGBuffer2Sampler : register(s2);

MaterialPixel vertexMain(MaterialVertex input) {
    MaterialPixel output;
    output.position = mul(mul(float4(input.position.xyz, 1.0), mP2V), mV2P);
    output.uv = (input.position.xy * float2(0.5, -0.5) + 0.5) * vMipMapParam.xy + vMipMapParam.zw;
    return output;
}

float3 viewPosition(float2 uv) {
    const float depth = sDepth.SampleLevel(sDepthSampler, uv, 0).r * vDepthParam.x + vDepthParam.y;
    const float4 view = mul(float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), depth, 1.0), mP2V);
    return view.xyz / view.w;
}

float4 pixelMain(MaterialPixel input) : SV_Target0 {
    const float4 surface = sGBuffer2.Sample(sGBuffer2Sampler, input.uv);
    const float3 origin = viewPosition(input.uv);
    const float3 ray = reflect(normalize(origin), normalize(surface.xyz * 2.0 - 1.0)) * vReflParam.x;
    float3 at = origin;
    for (int step = 0; step < nMaxRaySmpl; ++step) {
        at += ray;
        const float4 clip = mul(float4(at, 1.0), mV2P);
        const float2 uv = clip.xy / clip.w * float2(0.5, -0.5) + 0.5;
        if (viewPosition(uv).z <= at.z + vReflParam.y) {
            const float2 edge = saturate((0.5 - abs(uv - 0.5)) * vSampleEdgeFadeParam.xy);
            const float fade = edge.x * edge.y * saturate((vDepthFadeParam.x - at.z) * vDepthFadeParam.y);
            const float4 colour = sColor.Sample(sColorSampler, uv) * vWgts[0] + vWgts[1];
            const float weight = fade * surface.a;
            return float4(colour.rgb, weight > fExtRLRMergeThreshold ? weight : 0.0);
        }
    }
    return 0.0;
}
