// The physically based standard material (the character, skin and map files): the position
// placed through the draw's local-to-world and the camera; the pixel program lights the stage
// texture, tinted by the material and the colour parameter, with the family's ambient light from
// the ambient specular maps at t1 and t2. The map file's program (GBUFFER) writes the G-buffer
// instead: that albedo, the specular colour and the face's normal, which the lighting passes light.
#include "GBuffer.hlsli"
#ifndef GBUFFER
#include "PhysicallyBased.hlsli"
#endif

cbuffer PhysicallyBasedStandard : register(b1) {
    float4 cvColor;
};

Texture2D sStage0 : register(t0);
SamplerState sStage0Sampler : register(s0);

struct StandardPixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
};

StandardPixel vertexMain(MaterialVertex input) {
    StandardPixel output;
    const float3 world = placeInWorld(input.position.xyz);
    output.position = mul(float4(world, 1.0), mW2P);
    output.uv = input.position.xz;
    output.world = world;
    return output;
}

#ifdef GBUFFER
GBufferOutput pixelMain(StandardPixel input) {
    const float4 albedo = sStage0.Sample(sStage0Sampler, input.uv) * cDiff * cvColor;
    return packGBuffer(albedo, cSpec.rgb, faceNormal(input.world));
}
#else
float4 pixelMain(StandardPixel input) : SV_Target0 {
    const float4 albedo = sStage0.Sample(sStage0Sampler, input.uv) * cDiff * cvColor;
    return float4(physicallyBasedAmbient(albedo.rgb, faceNormal(input.world)), albedo.a);
}
#endif
