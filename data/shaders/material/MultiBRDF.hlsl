// The multi-BRDF material: the position placed through the draw's local-to-world and the camera;
// the pixel program picks the reflectance function of the atlas at t1 (offset and size of each of
// up to four, their scales and ambient colours) by the light's angle, dirtied by rDirt, over the
// stage texture.
#include "GBuffer.hlsli"

cbuffer MultiBRDF : register(b1) {
    float rDirt;
    float4 MBOff[4];
    float4 MBSiz[4];
    float4 MBsc[4];
    float4 MBAmb[4];
};

Texture2D sStage0 : register(t0);
SamplerState sStage0Sampler : register(s0);
Texture2D sBrdfAtlas : register(t1);
SamplerState sBrdfAtlasSampler : register(s1);

MaterialPixel vertexMain(MaterialVertex input) {
    return placeMaterialVertexInWorld(input);
}

float4 pixelMain(MaterialPixel input) : SV_Target0 {
    const float4 albedo = sStage0.Sample(sStage0Sampler, input.uv) * cDiff;
    const uint index = uint(saturate(albedo.a) * 3.0);
    const float2 angle = saturate(frac(input.uv));
    const float3 brdf = sBrdfAtlas.Sample(sBrdfAtlasSampler, MBOff[index].xy + angle * MBSiz[index].xy).rgb;
    const float3 lit = albedo.rgb * brdf * MBsc[index].rgb + MBAmb[index].rgb;
    return float4(lerp(lit, lit * 0.5, rDirt), albedo.a);
}
