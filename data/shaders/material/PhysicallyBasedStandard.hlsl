// The physically based standard material (the character, skin and map files): the position
// placed through the draw's local-to-world and the camera; the pixel program lights the stage
// texture, tinted by the material and the colour parameter, with the family's ambient light from
// the ambient specular maps at t1 and t2. The map file's program (GBUFFER) writes the G-buffer
// instead: that albedo, the specular colour and the face's normal, which the lighting passes light.
//
// Each file's programs also declare the rows its accessories add (MaterialAccessories.hlsli): the
// character's (CHARACTER) indexed ramp (the first directional light through the ramp texture at
// t3, and the ramp's rim), indexed rim, G-buffer layout, emissive map and illustration, which
// expands the position and adds the rim light; the skin's (SKIN) transmission, which adds the light
// passing through from the shadow map's side; the map's (MAP) light map, weathering, albedo retouch,
// occlusion fader, shadow mask and cluster light list, whose wetness darkens the albedo.
#if defined(CHARACTER)
#define ACCESSORY_INDEXED_RAMP
#define ACCESSORY_INDEXED_RIM
#define ACCESSORY_GBUFFER_LAYOUT
#define ACCESSORY_EMISSIVE_MAP
#define ACCESSORY_ILLUSTRATION
#elif defined(SKIN)
#define ACCESSORY_SSS_TRANSMIT
#elif defined(MAP)
#define ACCESSORY_LIGHT_MAP
#define ACCESSORY_WEATHERING
#define ACCESSORY_ALBEDO_RETOUCH
#define ACCESSORY_OCCLUSION_FADER
#define ACCESSORY_SHADOW_MASK
#define ACCESSORY_CLUSTER_LIGHTS
#endif

#include "GBuffer.hlsli"
#include "MaterialAccessories.hlsli"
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
#ifdef ACCESSORY_SSS_TRANSMIT
    // The position in the first shadow cascade.
    float4 shadow : TEXCOORD2;
#endif
#ifdef ACCESSORY_LIGHT_MAP
    // The light map's coordinate: the position across the light map's stage.
    float2 lightMapUv : TEXCOORD3;
#endif
};

StandardPixel vertexMain(MaterialVertex input) {
    StandardPixel output;
    float3 world = placeInWorld(input.position.xyz);
#ifdef ACCESSORY_ILLUSTRATION
    world = illustrationExpand(world);
#endif
    output.position = mul(float4(world, 1.0), mW2P);
    output.uv = input.position.xz;
    output.world = world;
#ifdef ACCESSORY_SSS_TRANSMIT
    output.shadow = mul(float4(world, 1.0), mTrsW2S[0]);
#endif
#ifdef ACCESSORY_LIGHT_MAP
    output.lightMapUv = input.position.xz * lmStageSize;
#endif
    return output;
}

#ifdef GBUFFER
GBufferOutput pixelMain(StandardPixel input) {
    float4 albedo = sStage0.Sample(sStage0Sampler, input.uv) * cDiff * cvColor;
#ifdef ACCESSORY_WEATHERING
    albedo.rgb = weatheredAlbedo(albedo.rgb);
#endif
    return packGBuffer(albedo, cSpec.rgb, faceNormal(input.world));
}
#else
float4 pixelMain(StandardPixel input) : SV_Target0 {
    const float4 albedo = sStage0.Sample(sStage0Sampler, input.uv) * cDiff * cvColor;
    const float3 normal = faceNormal(input.world);
    float3 colour = physicallyBasedAmbient(albedo.rgb, normal);
#ifdef ACCESSORY_INDEXED_RAMP
    // The first directional light through the ramp, and the ramp's rim.
    const float3 travel = litDir[0].xyz;
    const float3 toLight = dot(travel, travel) > 0.0 ? -normalize(travel) : 0.0;
    colour += indexedRampLight(albedo.rgb, normal, toLight, litCol[0].rgb, 1.0) + rampRimLight(normal);
#endif
#ifdef ACCESSORY_INDEXED_RIM
    colour += indexedRimLight(normal, normalize(vEye.xyz - input.world));
#endif
#ifdef ACCESSORY_SSS_TRANSMIT
    colour += transmittedLight(albedo.rgb, normal, input.shadow);
#endif
    return float4(colour, albedo.a);
}
#endif
