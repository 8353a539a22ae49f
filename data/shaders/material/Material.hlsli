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

// The inverse of a 4x4 matrix by its cofactors (the zero matrix for a singular one).
float4x4 inverseOf(float4x4 m) {
    const float a2323 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    const float a1323 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    const float a1223 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    const float a0323 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    const float a0223 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    const float a0123 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    const float a2313 = m[1][2] * m[3][3] - m[1][3] * m[3][2];
    const float a1313 = m[1][1] * m[3][3] - m[1][3] * m[3][1];
    const float a1213 = m[1][1] * m[3][2] - m[1][2] * m[3][1];
    const float a2312 = m[1][2] * m[2][3] - m[1][3] * m[2][2];
    const float a1312 = m[1][1] * m[2][3] - m[1][3] * m[2][1];
    const float a1212 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float a0313 = m[1][0] * m[3][3] - m[1][3] * m[3][0];
    const float a0213 = m[1][0] * m[3][2] - m[1][2] * m[3][0];
    const float a0312 = m[1][0] * m[2][3] - m[1][3] * m[2][0];
    const float a0212 = m[1][0] * m[2][2] - m[1][2] * m[2][0];
    const float a0113 = m[1][0] * m[3][1] - m[1][1] * m[3][0];
    const float a0112 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    float4x4 r;
    r[0][0] = m[1][1] * a2323 - m[1][2] * a1323 + m[1][3] * a1223;
    r[0][1] = -(m[0][1] * a2323 - m[0][2] * a1323 + m[0][3] * a1223);
    r[0][2] = m[0][1] * a2313 - m[0][2] * a1313 + m[0][3] * a1213;
    r[0][3] = -(m[0][1] * a2312 - m[0][2] * a1312 + m[0][3] * a1212);
    r[1][0] = -(m[1][0] * a2323 - m[1][2] * a0323 + m[1][3] * a0223);
    r[1][1] = m[0][0] * a2323 - m[0][2] * a0323 + m[0][3] * a0223;
    r[1][2] = -(m[0][0] * a2313 - m[0][2] * a0313 + m[0][3] * a0213);
    r[1][3] = m[0][0] * a2312 - m[0][2] * a0312 + m[0][3] * a0212;
    r[2][0] = m[1][0] * a1323 - m[1][1] * a0323 + m[1][3] * a0123;
    r[2][1] = -(m[0][0] * a1323 - m[0][1] * a0323 + m[0][3] * a0123);
    r[2][2] = m[0][0] * a1313 - m[0][1] * a0313 + m[0][3] * a0113;
    r[2][3] = -(m[0][0] * a1312 - m[0][1] * a0312 + m[0][3] * a0112);
    r[3][0] = -(m[1][0] * a1223 - m[1][1] * a0223 + m[1][2] * a0123);
    r[3][1] = m[0][0] * a1223 - m[0][1] * a0223 + m[0][2] * a0123;
    r[3][2] = -(m[0][0] * a1213 - m[0][1] * a0213 + m[0][2] * a0113);
    r[3][3] = m[0][0] * a1212 - m[0][1] * a0212 + m[0][2] * a0112;
    const float determinant = m[0][0] * r[0][0] + m[0][1] * r[1][0] + m[0][2] * r[2][0] + m[0][3] * r[3][0];
    return determinant != 0.0 ? r * (1.0 / determinant) : (float4x4)0;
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
