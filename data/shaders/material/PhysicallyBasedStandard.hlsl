// The physically based standard material (the character, skin and map files): the position
// placed; the pixel program lights the stage texture, tinted by the material and the colour
// parameter, with the family's ambient light from the ambient specular maps at t1 and t2.
#include "PhysicallyBased.hlsli"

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
    output.position = mul(float4(input.position.xyz, 1.0), mW2P);
    output.uv = input.position.xz;
    output.world = input.position.xyz;
    return output;
}

float4 pixelMain(StandardPixel input) : SV_Target0 {
    const float4 albedo = sStage0.Sample(sStage0Sampler, input.uv) * cDiff * cvColor;
    const float3 normal = normalize(cross(ddx(input.world), ddy(input.world)));
    return float4(physicallyBasedAmbient(albedo.rgb, normal), albedo.a);
}
