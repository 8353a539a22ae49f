// The cloud particles: the particle placed, its piece texture lit by the light colour.
#include "Material.hlsli"

cbuffer CloudParticle : register(b1) {
    float4 litCol;
};

Texture2D sPiece : register(t0);
SamplerState sPieceSampler : register(s0);

MaterialPixel vertexMain(MaterialVertex input) {
    return placeMaterialVertex(input);
}

float4 pixelMain(MaterialPixel input) : SV_Target0 {
    const float4 piece = sPiece.Sample(sPieceSampler, input.uv);
    return float4(piece.rgb * litCol.rgb, piece.a * litCol.a);
}
