// The horizon-based ambient occlusion: the occlusion passes draw the screen's quad and march the
// depth at t0 around each pixel in the directions of the noise at t2 (with the normals at t1 and
// the extra input at t3), up to eight layers of radius, ray and occlusion parameters; the blur's
// compute passes (rows, then columns) filter the occlusion at t4 by the depth at t5 into u0.
#include "Material.hlsli"

cbuffer HorizonBasedOcclusion : register(b1) {
    float4 vResolutionParam;
    float4 vDepthParam;
    float4 vBlurParam;
    float4 vViewParam;
    float4 vRadiusParam[8];
    float4 vRayParam[8];
    float4 vOccParam[8];
    int nSwitchRef[8];
    float4 vRadiusParam2[8];
};

Texture2D sDepth : register(t0);
SamplerState sDepthSampler : register(s0);
Texture2D sNormal : register(t1);
SamplerState sNormalSampler : register(s1);
Texture2D sNoise : register(t2);
SamplerState sNoiseSampler : register(s2);
Texture2D sExtra : register(t3);
SamplerState sExtraSampler : register(s3);
Texture2D sBlur : register(t4);
Texture2D sDepthCs : register(t5);
RWTexture2D<float4> BlurOutput : register(u0);

float linearDepth(float depth) {
    return vDepthParam.x / max(depth * vDepthParam.y + vDepthParam.z, 1e-6);
}

// The screen's quad, with the noise's coordinate: the 4x4 noise tiles the target's pixels.
struct OcclusionPixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float2 noiseUv : TEXCOORD1;
};

OcclusionPixel vertexMain(MaterialVertex input) {
    OcclusionPixel output;
    output.position = float4(input.position.xy, 0.0, 1.0);
    output.uv = input.position.xy * float2(0.5, -0.5) + 0.5;
    output.noiseUv = output.uv * vResolutionParam.xy * 0.25;
    return output;
}

float4 pixelMain(OcclusionPixel input) : SV_Target0 {
    const float centre = linearDepth(sDepth.Sample(sDepthSampler, input.uv).r);
    const float3 normal = sNormal.Sample(sNormalSampler, input.uv).xyz * 2.0 - 1.0;
    const float2 jitter = sNoise.Sample(sNoiseSampler, input.noiseUv).xy;
    const uint layer = uint(sExtra.Sample(sExtraSampler, input.uv).r * 7.0);
    const float reach = nSwitchRef[layer] != 0 ? vRadiusParam2[layer].x : vRadiusParam[layer].x;
    const float radius = reach / max(centre, 1e-3);
    float occlusion = 0.0;
    for (int direction = 0; direction < 4; ++direction) {
        const float angle = (float(direction) + jitter.x) * 1.5707964;
        const float2 step = float2(cos(angle), sin(angle)) * radius * vResolutionParam.zw * vViewParam.xy;
        for (int s = 1; s <= 4; ++s) {
            const float2 uv = input.uv + step * (float(s) + jitter.y) * vRayParam[layer].x;
            const float depth = linearDepth(sDepth.SampleLevel(sDepthSampler, uv, 0).r);
            const float3 offset = float3(uv - input.uv, depth - centre);
            occlusion += saturate(dot(normal, normalize(offset)) - vOccParam[layer].x) * vOccParam[layer].y;
        }
    }
    return float4(saturate(1.0 - occlusion / 16.0).xxx, 1.0);
}

// One blur pass; its direction (rows or columns) comes from vBlurParam.zw.
[numthreads(8, 8, 1)]
void blurMain(uint3 id : SV_DispatchThreadID) {
    const int2 pixel = int2(id.xy);
    const float centre = linearDepth(sDepthCs.Load(int3(pixel, 0)).r);
    float sum = 0.0;
    float weights = 0.0;
    for (int k = -4; k <= 4; ++k) {
        const int2 at = pixel + int2(vBlurParam.zw) * k;
        const float depth = linearDepth(sDepthCs.Load(int3(at, 0)).r);
        const float weight =
            exp(-float(k * k) * vBlurParam.x - abs(depth - centre) * vBlurParam.y * vResolutionParam.x);
        sum += sBlur.Load(int3(at, 0)).r * weight;
        weights += weight;
    }
    BlurOutput[pixel] = (sum / max(weights, 1e-6)).xxxx;
}
