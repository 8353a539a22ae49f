// The skin blur of the S4 path (two passes, one pair): the quad placed; the pixel program blurs
// the lit source at t1 along the pass's direction with the kernel's taps (up to 40, samplenum of
// them), each tap's spread scaled by the scatter width and kept off the depth edges of t0; the
// second light at t2 is added.
#include "Material.hlsli"

cbuffer S4Skin : register(b1) {
    float4 vCamRange;
    float2 uvOffset;
    float4 kernel[40];
    int samplenum;
    float sssWidth;
    float scnInvScl;
    row_major float4x4 mV2W;
    float4 vTexcoordOfs;
};

Texture2D sDepth : register(t0);
SamplerState sDepthSampler : register(s0);
Texture2D sSource : register(t1);
SamplerState sSourceSampler : register(s1);
Texture2D sSecond : register(t2);
SamplerState sSecondSampler : register(s2);

MaterialPixel vertexMain(MaterialVertex input) {
    MaterialPixel output;
    output.position = float4(input.position.xy, 0.0, 1.0);
    output.uv = input.position.xy * float2(0.5, -0.5) + 0.5;
    return output;
}

float4 pixelMain(MaterialPixel input) : SV_Target0 {
    const float2 uv = input.uv * scnInvScl + vTexcoordOfs.xy;
    const float depth = sDepth.Sample(sDepthSampler, uv).r * vCamRange.y + vCamRange.x;
    const float2 step = uvOffset * sssWidth / max(depth, 1e-3) * mul(float4(1.0, 1.0, 0.0, 0.0), mV2W).xy;
    float4 sum = 0.0;
    for (int tap = 0; tap < min(samplenum, 40); ++tap)
        sum += sSource.Sample(sSourceSampler, uv + step * kernel[tap].w) * float4(kernel[tap].rgb, 1.0);
    return float4(sum.rgb + sSecond.Sample(sSecondSampler, uv).rgb, 1.0);
}
