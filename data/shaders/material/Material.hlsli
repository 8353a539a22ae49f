// The material and pass programs' shared pieces: the system constants their bodies read (the
// world-to-projection transform every stage is given and the material's diffuse colour), the
// vertex the position-only declarations feed, and the full-screen triangle of the passes that draw
// without vertex data. The engine stores its matrices as rows for row vectors, so mW2P is read
// row-major and a position goes through it as mul(position, mW2P).
#ifndef MATERIAL_HLSLI
#define MATERIAL_HLSLI

// A program whose class lays all its constants out in one buffer declares mW2P itself and defines
// OWN_CONSTANT_BUFFER first.
#ifndef OWN_CONSTANT_BUFFER
cbuffer MaterialSystem : register(b0) {
    row_major float4x4 mW2P;
    float4 cDiff;
};
#endif

struct MaterialVertex {
    float4 position : POSITION;
};

struct MaterialPixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

// The vertex placed by the world-to-projection transform; its texture coordinate from x and z.
MaterialPixel placeMaterialVertex(MaterialVertex input) {
    MaterialPixel output;
    output.position = mul(float4(input.position.xyz, 1.0), mW2P);
    output.uv = input.position.xz;
    return output;
}

// The three corners of a triangle covering the screen, from the vertex id alone.
MaterialPixel fullScreenVertex(uint id) {
    MaterialPixel output;
    const float2 uv = float2((id << 1) & 2, id & 2);
    output.position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    output.uv = uv;
    return output;
}

#endif
