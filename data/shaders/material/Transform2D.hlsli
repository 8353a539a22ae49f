// The system transform of the 2D shader-table programs (the full-screen pictures and the layouts'
// 2D primitives), as the shader state manager binds it: the first local-to-world block of "mL2W"
// (three float4, the columns of its 4x3 matrix, which the draw's matrix parameter 0 writes) and the
// world-to-projection "mW2P" of the installed state table's camera, stored as the engine stores
// its matrices (rows, for row vectors).
#ifndef TRANSFORM_2D_HLSLI
#define TRANSFORM_2D_HLSLI

cbuffer Transform2D : register(b0) {
    float4 mL2W[3];
    row_major float4x4 mW2P;
};

// A local position (w = 1) through the local-to-world block, then to clip space.
float4 placeLocalPosition(float3 position) {
    const float4 local = float4(position, 1.0);
    const float3 world = float3(dot(local, mL2W[0]), dot(local, mL2W[1]), dot(local, mL2W[2]));
    return mul(float4(world, 1.0), mW2P);
}

// The vertex the pictures and the 2D primitives draw: position (four floats, w = 1), the colour
// word and the texture coordinates, 28 bytes.
struct Transform2DVertex {
    float4 position : POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

struct Transform2DPixel {
    float4 position : SV_Position;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

#endif
