// The 2D primitives: the vertex the batch writes, the values the programs pass between stages and
// the texture every textured role reads.
#ifndef PRIMITIVE_2D_HLSLI
#define PRIMITIVE_2D_HLSLI

struct Primitive2DVertex {
    float3 position : POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

struct Primitive2DPixel {
    float4 position : SV_Position;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

// Every textured role reads pixel slot 0.
Texture2D primitiveTexture : register(t0);
Texture2DArray primitiveTextureArray : register(t0);
SamplerState primitiveSampler : register(s0);

#endif
