// The noise pass: the vertex program maps the quad into the sampling ranges, the pixel program
// sums the octaves of value noise looked up in the permutation table.
#include "Material.hlsli"

cbuffer NoiseVertex : register(b1) {
    float4 vSamplingRangeU;
    float4 vSamplingRangeV;
};

cbuffer NoisePixel : register(b2) {
    float4 vSamplingOffset;
    int nOctave[4];
    float4 vPersistence;
    float4 vNoiseScale;
};

Texture2D sPermutation : register(t0);
SamplerState sPermutationSampler : register(s0);

MaterialPixel vertexMain(MaterialVertex input) {
    MaterialPixel output = placeMaterialVertex(input);
    output.uv = float2(lerp(vSamplingRangeU.x, vSamplingRangeU.y, input.position.x),
                       lerp(vSamplingRangeV.x, vSamplingRangeV.y, input.position.z));
    return output;
}

float4 pixelMain(MaterialPixel input) : SV_Target0 {
    float4 sum = 0.0;
    float amplitude = 1.0;
    float2 uv = input.uv + vSamplingOffset.xy;
    for (int octave = 0; octave < nOctave[0]; ++octave) {
        sum += sPermutation.Sample(sPermutationSampler, uv) * amplitude;
        amplitude *= vPersistence.x;
        uv *= 2.0;
    }
    return sum * vNoiseScale;
}
