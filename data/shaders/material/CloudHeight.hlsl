// The cloud height map: four octaves of the noise texture at their offsets (two pairs), each
// thresholded and sharpened, thinned and scaled into the height the cloud plane traces. The
// thinness is the power each band's ramp is raised to (1, the default, leaves it straight; the
// engine keeps it at 0 or above), and the height scales weigh the four bands into the height.
#include "Material.hlsli"

// The pixel stage's rows (all of the shader's): the engine writes them into the vertex program's
// block of this name, and the vertex program hands them on.
cbuffer PixelStage : register(b1) {
    float4 vTexOffset01;
    float4 vTexOffset23;
    float4 vThreshold;
    float4 vSharpness;
    float4 vThinness;
    float4 vHeightScale;
};

Texture2D sNoise : register(t0);
SamplerState sNoiseSampler : register(s0);

// The pixel program reads no constants: on the software rasterizer a constant read in a pixel
// program is made for each pixel of a group, where an interpolant costs a register. The vertex
// program works out each octave's coordinates (linear across the target, so interpolated as they
// are) and hands the draw's other rows on as flat interpolants.
struct CloudHeightPixel {
    float4 position : SV_Position;
    // Octaves 0 and 1 (xy, zw), then 2 and 3: the target's coordinates at 1, 2, 4 and 8 repeats,
    // moved by their offsets.
    float4 octaves01 : TEXCOORD0;
    float4 octaves23 : TEXCOORD1;
    nointerpolation float4 threshold : TEXCOORD2;
    nointerpolation float4 sharpness : TEXCOORD3;
    nointerpolation float4 thinness : TEXCOORD4;
    nointerpolation float4 heightScale : TEXCOORD5;
};

CloudHeightPixel vertexMain(MaterialVertex input) {
    CloudHeightPixel output;
    output.position = float4(input.position.xy * 2.0 - 1.0, 0.0, 1.0);
    const float2 uv = input.position.xy;
    output.octaves01 = float4(uv + vTexOffset01.xy, uv * 2.0 + vTexOffset01.zw);
    output.octaves23 = float4(uv * 4.0 + vTexOffset23.xy, uv * 8.0 + vTexOffset23.zw);
    output.threshold = vThreshold;
    output.sharpness = vSharpness;
    output.thinness = vThinness;
    output.heightScale = vHeightScale;
    return output;
}

// The noise tiles: its octaves wrap their coordinates, as its target is sampled clamped to its
// edges.
float noiseAt(float2 uv) {
    return sNoise.Sample(sNoiseSampler, frac(uv)).r;
}

float4 pixelMain(CloudHeightPixel input) : SV_Target0 {
    const float4 octaves = float4(noiseAt(input.octaves01.xy), noiseAt(input.octaves01.zw),
                                  noiseAt(input.octaves23.xy), noiseAt(input.octaves23.zw));
    const float4 ramp = max(saturate((octaves - input.threshold) * input.sharpness), 1e-6);
    // The default thinness (1) keeps each ramp straight and needs no power. A group of pixels
    // runs both sides of a branch but leaves a loop none of them is in: the power is taken in a
    // loop run once for any other thinness and not at all for the default.
    float4 shaped = ramp;
    for (int curved = any(input.thinness != 1.0) ? 1 : 0; curved > 0; --curved)
        shaped = pow(ramp, input.thinness);
    return dot(shaped, input.heightScale).xxxx;
}
