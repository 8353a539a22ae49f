// The cloud height map: four octaves of the noise texture at their offsets (two pairs), each
// thresholded and sharpened, thinned and scaled into the height the cloud plane traces. The
// thinness is the power each band's ramp is raised to (1, the default, leaves it straight; the
// engine keeps it at 0 or above), and the height scales weigh the four bands into the height.
#include "Material.hlsli"

cbuffer CloudHeight : register(b1) {
    float4 vTexOffset01;
    float4 vTexOffset23;
    float4 vThreshold;
    float4 vSharpness;
    float4 vThinness;
    float4 vHeightScale;
};

Texture2D sNoise : register(t0);
SamplerState sNoiseSampler : register(s0);

MaterialPixel vertexMain(MaterialVertex input) {
    MaterialPixel output;
    output.position = float4(input.position.xy * 2.0 - 1.0, 0.0, 1.0);
    output.uv = input.position.xy;
    return output;
}

// The noise tiles: its octaves wrap their coordinates, as its target is sampled clamped to its
// edges.
float noiseAt(float2 uv) {
    return sNoise.Sample(sNoiseSampler, frac(uv)).r;
}

float4 pixelMain(MaterialPixel input) : SV_Target0 {
    const float4 octaves = float4(noiseAt(input.uv + vTexOffset01.xy), noiseAt(input.uv * 2.0 + vTexOffset01.zw),
                                  noiseAt(input.uv * 4.0 + vTexOffset23.xy), noiseAt(input.uv * 8.0 + vTexOffset23.zw));
    const float4 ramp = max(saturate((octaves - vThreshold) * vSharpness), 1e-6);
    // The default thinness (1) keeps each ramp straight and needs no power. A group of pixels
    // runs both sides of a branch but leaves a loop none of them is in: the power is taken in a
    // loop run once for any other thinness and not at all for the default.
    float4 shaped = ramp;
    for (int curved = any(vThinness != 1.0) ? 1 : 0; curved > 0; --curved)
        shaped = pow(ramp, vThinness);
    return dot(shaped, vHeightScale).xxxx;
}
