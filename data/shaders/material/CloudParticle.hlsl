// The cloud puffs: the quads the cloud display list writes, one vertex of 48 bytes each (world
// position, normal, tangent, a packed word and the corner's texture coordinate).
//
// The vertex program places the corner through the draw's local-to-world block (the identity, or
// a move by the eye's x and z when the puffs follow the camera; three float4, the columns of its
// 4x3 matrix) and the camera's world-to-projection transform. The texture coordinate is the
// corner of the puff's atlas cell, so the pixel samples the puff's own cell of the atlas.
//
// The packed word arrives as four normalized bytes: x and y the corner codes, z the thickness
// code, w the corner's fade (the puff's opacity and edge fade, faded out towards the view range).
//
// The pixel: the atlas texel lit by the particle colour (cDiff, the variant's first colour) and
// the program's own light colour (litCol), raised by the emissive colour (cEmis, the variant's
// fourth), and as alpha the texel's alpha times the corner's fade and both colours' alphas: the
// sky shows through wherever the puff's texel is clear.
//
// The scene's rows sit where the other programs keep them (a row is sent again only when its
// place changes, so a row at a place other programs fill with other values would read theirs):
// the world-to-projection transform and the diffuse colour as the material programs hold them,
// the local-to-world blocks as the G-buffer programs hold them, the emissive colour in a slot of
// its own; the program's own light colour in its own block.
cbuffer MaterialSystem : register(b0) {
    row_major float4x4 mW2P;
    float4 cDiff;
};
cbuffer SceneSystem : register(b4) {
    float4 mL2W[384];
};
cbuffer MaterialEmissive : register(b8) {
    float4 cEmis;
};
cbuffer CloudParticle : register(b1) {
    float4 litCol;
};

Texture2D sPiece : register(t0);
SamplerState sPieceSampler : register(s0);

struct PuffVertex {
    float3 position : POSITION;
    float4 packed : COLOR0;
    float2 texCoord : TEXCOORD0;
};

struct PuffPixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float fade : TEXCOORD1;
};

PuffPixel vertexMain(PuffVertex input) {
    PuffPixel output;
    const float4 local = float4(input.position, 1.0);
    const float3 world = float3(dot(local, mL2W[0]), dot(local, mL2W[1]), dot(local, mL2W[2]));
    output.position = mul(float4(world, 1.0), mW2P);
    // The puffs are drawn without a depth test: a far plane nearer than a puff does not cut it.
    if (output.position.w > 0.0)
        output.position.z = clamp(output.position.z, 0.0, output.position.w);
    output.uv = input.texCoord;
    output.fade = input.packed.w;
    return output;
}

float4 pixelMain(PuffPixel input) : SV_Target0 {
    const float4 piece = sPiece.Sample(sPieceSampler, input.uv);
    const float3 colour = piece.rgb * (cDiff.rgb * litCol.rgb + cEmis.rgb);
    return float4(colour, piece.a * input.fade * cDiff.a * litCol.a);
}
