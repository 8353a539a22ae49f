// The layouts' 2D primitive shaders (textured, textured without the HDR range, colour only; the
// last with UNTEXTURED): the position placed; the pixel program draws the material colour over the
// stage texture, its alpha masked when maskFlag is set.
#include "Material.hlsli"

cbuffer Layout2D : register(b1) {
    float4 materialColor;
    int maskFlag;
    int ignoreVtxColorFlag;
};

#ifndef UNTEXTURED
Texture2D sStage0 : register(t0);
SamplerState sStage0Sampler : register(s0);
#endif

MaterialPixel vertexMain(MaterialVertex input) {
    return placeMaterialVertex(input);
}

float4 pixelMain(MaterialPixel input) : SV_Target0 {
#ifdef UNTEXTURED
    float4 colour = materialColor;
#else
    float4 colour = sStage0.Sample(sStage0Sampler, input.uv) * materialColor;
#endif
    if (ignoreVtxColorFlag == 0)
        colour *= cDiff;
    if (maskFlag != 0)
        colour.a = colour.a > 0.5 ? 1.0 : 0.0;
    return colour;
}
