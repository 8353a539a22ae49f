// The layouts' 2D primitive shaders (textured, textured without the HDR range, colour only; the
// last with UNTEXTURED): the primitive's vertices placed by the system transform (its world matrix,
// then the layout camera). The pixel program draws the stage texture times the vertex colour (white
// with ignoreVtxColorFlag) times materialColor; with maskFlag the texture gives only the coverage
// (its alpha), so the shape is filled with the colours. Pixels below the alpha test's vATest are
// discarded.
#include "Transform2D.hlsli"

cbuffer Layout2D : register(b1) {
    float4 materialColor;
    int maskFlag;
    int ignoreVtxColorFlag;
};

// The smallest alpha that passes the alpha test, which the context writes (-FLT_MAX while off).
cbuffer Layout2DAlphaTest : register(b2) {
    float vATest;
};

#ifndef UNTEXTURED
Texture2D sStage0 : register(t0);
SamplerState sStage0Sampler : register(s0);
#endif

Transform2DPixel vertexMain(Transform2DVertex input) {
    Transform2DPixel output;
    output.position = placeLocalPosition(input.position.xyz);
    output.color = input.color;
    output.uv = input.uv;
    return output;
}

float4 pixelMain(Transform2DPixel input) : SV_Target0 {
#ifdef UNTEXTURED
    float4 texel = float4(1.0, 1.0, 1.0, 1.0);
#else
    float4 texel = sStage0.Sample(sStage0Sampler, input.uv);
#endif
    if (maskFlag != 0)
        texel.rgb = float3(1.0, 1.0, 1.0);
    const float4 vertexColour = ignoreVtxColorFlag != 0 ? float4(1.0, 1.0, 1.0, 1.0) : input.color;
    const float4 colour = texel * vertexColour * materialColor;
    clip(colour.a - vATest);
    return colour;
}
