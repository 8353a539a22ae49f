// The skin blur of the S4 path, one program per pass of the pair: the full-screen plane placed; the
// pixel program blurs the lit source at t1 with the kernel's taps (samplenum of the 40, each its
// colour weights in rgb and its offset in w, the centre tap first) along the screen's rows in the
// first pass (HORIZONTAL) and its columns in the second. A tap's offset is a distance on the skin:
// the offset times the scatter width ("sssWidth", in metres), seen at the pixel's view depth
// (rebuilt from the depth at t0 with "vCamRange"; "scnInvScl" takes the scene's units to metres)
// through the camera's half field of view (vCamRange w, times the aspect in z). "vTexcoordOfs"
// places the viewport's part of the targets. The second pass adds the second light at t2 (the
// specular light, which is not blurred) to the blurred diffuse light.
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

// The view depth of a stored depth: vCamRange x and y are -f m / (f - n) and n f m / (f - n) for
// the near and far distances n and f and the viewport's largest depth m.
float viewDepth(float stored) {
    const float below = stored + vCamRange.x;
    return below < 0.0 ? -vCamRange.y / below : 0.0;
}

float4 pixelMain(MaterialPixel input) : SV_Target0 {
    const float2 uv = vTexcoordOfs.xy + input.uv * vTexcoordOfs.zw;
    const float metres = viewDepth(sDepth.Sample(sDepthSampler, uv).r) * scnInvScl;
#ifdef HORIZONTAL
    const float halfSpan = vCamRange.z;
    const float2 axis = float2(vTexcoordOfs.z, 0.0);
#else
    const float halfSpan = vCamRange.w;
    const float2 axis = float2(0.0, vTexcoordOfs.w);
#endif
    // The part of the viewport one metre of skin covers at that depth (none without a depth).
    const float across = metres * halfSpan > 0.0 ? 0.5 / (metres * halfSpan) : 0.0;
    const float2 step = axis * (sssWidth * across);
    float3 sum = 0.0;
    for (int tap = 0; tap < min(samplenum, 40); ++tap)
        sum += sSource.Sample(sSourceSampler, uv + step * kernel[tap].w).rgb * kernel[tap].rgb;
#ifndef HORIZONTAL
    sum += sSecond.Sample(sSecondSampler, uv).rgb;
#endif
    return float4(sum, 1.0);
}
