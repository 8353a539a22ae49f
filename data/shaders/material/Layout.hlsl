// The layout shader: the quads of the layout packets drawn in screen space, each textured from up to
// three stages and tinted by its vertex colours and the material colour.
//
// Vertex program. The packet vertices carry a position in the pane's own units, a texture
// coordinate pair per stage, the corner colour and, in instanced mode, the packet's place in its
// batch. The renderer writes each packet's world matrix as three float4 of mL2W (the columns of its
// 4x3 block, a packet n of a batch at 3n) and the camera's view-projection as mW2P (its rows in
// order, so the column-major reading makes mul(mW2P, v) the engine's row-vector product). SINGLE_MATRIX
// builds the program of the non-instanced parameter sets: their vertices have no batch place and
// every draw writes its matrix at 0.
//
// Pixel program. PLAIN builds the program of elements without shader parameters: stage 0 times the
// vertex colour times the material colour. The other program combines the blend textures of
// stages 1 and 2 into stage 0's texel by their modes, stage 1 (the indirect texture) looked up at
// its coordinates times ScaleForCalcOfIndirectTexture (a pane's default (1, 1) leaves them), and
// maps the result between the black (texel 0) and white (texel 1) interpolation colours before
// the tints.
//   Colour modes: 0 multiply, 1 add, 2 subtract, 3 replace, 5 the stage's colour over the result by
//   the stage's alpha; 4 (a stage's default) and any other value leave the result as it is.
//   Alpha modes: 1 multiply, 2 add, 3 subtract, 4 replace; 0 (the default) and any other value
//   leave it as it is.
// Both programs discard what the alpha test refuses: vATest is the smallest alpha that passes.

cbuffer LayoutTransform : register(b0) {
    float4 mL2W[384];
    float4x4 mW2P;
};

cbuffer LayoutMaterial : register(b1) {
    float4 cDiff;
    float vATest;
};

#ifndef PLAIN
cbuffer Layout : register(b2) {
    int BlendTexture1BlendModeOfColor;
    int BlendTexture1BlendModeOfAlpha;
    int BlendTexture2BlendModeOfColor;
    int BlendTexture2BlendModeOfAlpha;
    float4 WhiteColorInterpolationRGBA;
    float4 BlackColorInterpolationRGBA;
    float2 ScaleForCalcOfIndirectTexture;
};
#endif

Texture2D sStage0 : register(t0);
SamplerState sStage0Sampler : register(s0);
#ifndef PLAIN
Texture2D sStage1 : register(t1);
SamplerState sStage1Sampler : register(s1);
Texture2D sStage2 : register(t2);
SamplerState sStage2Sampler : register(s2);
#endif

struct LayoutVertex {
    float3 position : POSITION;
    float2 uv0 : TEXCOORD0;
    float2 uv1 : TEXCOORD1;
    float2 uv2 : TEXCOORD2;
    float4 colour : COLOR0;
#ifndef SINGLE_MATRIX
    float instance : BLENDWEIGHT0;
#endif
};

struct LayoutPixel {
    float4 position : SV_Position;
    float4 colour : COLOR0;
    float2 uv0 : TEXCOORD0;
    float2 uv1 : TEXCOORD1;
    float2 uv2 : TEXCOORD2;
};

LayoutPixel vertexMain(LayoutVertex input) {
#ifdef SINGLE_MATRIX
    const uint first = 0;
#else
    const uint first = 3 * min(uint(input.instance + 0.5), 127u);
#endif
    const float4 local = float4(input.position, 1.0);
    const float4 world = float4(dot(mL2W[first], local), dot(mL2W[first + 1], local), dot(mL2W[first + 2], local), 1.0);
    LayoutPixel output;
    output.position = mul(mW2P, world);
    output.colour = input.colour;
    output.uv0 = input.uv0;
    output.uv1 = input.uv1;
    output.uv2 = input.uv2;
    return output;
}

#ifndef PLAIN
float3 blendColour(int mode, float3 result, float4 texel) {
    switch (mode) {
    case 0: return result * texel.rgb;
    case 1: return saturate(result + texel.rgb);
    case 2: return saturate(result - texel.rgb);
    case 3: return texel.rgb;
    case 5: return lerp(result, texel.rgb, texel.a);
    default: return result;
    }
}

float blendAlpha(int mode, float result, float texel) {
    switch (mode) {
    case 1: return result * texel;
    case 2: return saturate(result + texel);
    case 3: return saturate(result - texel);
    case 4: return texel;
    default: return result;
    }
}

float4 blendStage(int colourMode, int alphaMode, float4 result, float4 texel) {
    return float4(blendColour(colourMode, result.rgb, texel), blendAlpha(alphaMode, result.a, texel.a));
}
#endif

float4 pixelMain(LayoutPixel input) : SV_Target0 {
#ifdef PLAIN
    const float4 texel = sStage0.Sample(sStage0Sampler, input.uv0);
#else
    float4 texel = sStage0.Sample(sStage0Sampler, input.uv0);
    texel = blendStage(BlendTexture1BlendModeOfColor, BlendTexture1BlendModeOfAlpha, texel,
                       sStage1.Sample(sStage1Sampler, input.uv1 * ScaleForCalcOfIndirectTexture));
    texel = blendStage(BlendTexture2BlendModeOfColor, BlendTexture2BlendModeOfAlpha, texel,
                       sStage2.Sample(sStage2Sampler, input.uv2));
    texel = lerp(BlackColorInterpolationRGBA, WhiteColorInterpolationRGBA, texel);
#endif
    const float4 colour = texel * input.colour * cDiff;
    clip(colour.a - vATest);
    return colour;
}
