// The layout shader: the vertex program places the pane's position; the pixel program blends the
// stage texture between the black and white interpolation colours, the blend modes choosing how
// the texture's colour and alpha combine with the material colour (0: multiply, 1: replace, 2:
// add), the indirect texture's scale offsetting the coordinates.
#include "Material.hlsli"

cbuffer Layout : register(b1) {
    int BlendTexture1BlendModeOfColor;
    int BlendTexture1BlendModeOfAlpha;
    int BlendTexture2BlendModeOfColor;
    int BlendTexture2BlendModeOfAlpha;
    float4 WhiteColorInterpolationRGBA;
    float4 BlackColorInterpolationRGBA;
    float2 ScaleForCalcOfIndirectTexture;
};

Texture2D sStage0 : register(t0);
SamplerState sStage0Sampler : register(s0);

MaterialPixel vertexMain(MaterialVertex input) {
    return placeMaterialVertex(input);
}

float blend(int mode, float texel, float material) {
    return mode == 1 ? texel : mode == 2 ? saturate(texel + material) : texel * material;
}

float4 pixelMain(MaterialPixel input) : SV_Target0 {
    const float4 texel = sStage0.Sample(sStage0Sampler, input.uv + ScaleForCalcOfIndirectTexture * 0.5);
    const float4 tinted = lerp(BlackColorInterpolationRGBA, WhiteColorInterpolationRGBA, texel);
    const int colourMode =
        BlendTexture2BlendModeOfColor != 0 ? BlendTexture2BlendModeOfColor : BlendTexture1BlendModeOfColor;
    const int alphaMode =
        BlendTexture2BlendModeOfAlpha != 0 ? BlendTexture2BlendModeOfAlpha : BlendTexture1BlendModeOfAlpha;
    return float4(blend(colourMode, tinted.r, cDiff.r), blend(colourMode, tinted.g, cDiff.g),
                  blend(colourMode, tinted.b, cDiff.b), blend(alphaMode, tinted.a, cDiff.a));
}
