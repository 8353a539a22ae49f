// The stars: the vertex program turns each star's position by the sky's rotation (mLC, three
// rows), twinkles it by its phase from the table of 16 brightness steps and fades it below the
// horizon of the sky position; the pixel program draws the star texture in the star's colour.
#include "Material.hlsli"

cbuffer Star : register(b1) {
    float4 mLC[3];
    float4 vConst;
    float4 vPhaze;
    float4 vTable[16];
    float4 skyPos;
};

Texture2D sStar : register(t0);
SamplerState sStarSampler : register(s0);

struct StarPixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};

StarPixel vertexMain(MaterialVertex input) {
    StarPixel output;
    const float4 star = float4(input.position.xyz, 1.0);
    const float3 direction = float3(dot(mLC[0], star), dot(mLC[1], star), dot(mLC[2], star));
    output.position = mul(float4(direction * vConst.x + skyPos.xyz, 1.0), mW2P);
    const uint step = uint(frac(input.position.w + vPhaze.x) * 16.0) & 15;
    output.colour = vTable[step] * saturate(direction.y * vConst.y + vConst.z);
    output.uv = input.position.xy;
    return output;
}

float4 pixelMain(StarPixel input) : SV_Target0 {
    return sStar.Sample(sStarSampler, input.uv) * input.colour * vConst.w;
}
