// The physically based family's shared pieces: the ambient block every shader of the family reads
// in its pixel program (the ambient parameters, occlusion rate, the two specular map weights and
// their count, the diffuse and specular scales), the ambient specular maps beside the stage
// texture, and the ambient term they give.
#ifndef PHYSICALLY_BASED_HLSLI
#define PHYSICALLY_BASED_HLSLI

#include "Material.hlsli"

// The ambient block's rows. A full-screen pass whose vertex program hands its pixel-stage rows on
// (PIXEL_ROWS_FROM_VERTEX) declares them in that program's pixel-stage block itself (this macro, or
// the rows it reads) and fills AmbientMapRows from them there.
#define PHYSICALLY_BASED_AMBIENT_ROWS \
    float4 vAmbParam;                 \
    float4 vAmbOccRat;                \
    float4 vAmbSpcWgt[2];             \
    int nAmbSpcNum;                   \
    float4 vAmbDifScl;                \
    float4 vAmbSpcScl;

#ifndef PIXEL_ROWS_FROM_VERTEX
cbuffer PhysicallyBasedAmbient : register(b3) {
    PHYSICALLY_BASED_AMBIENT_ROWS
};
#endif

// The lighting passes keep t0 to t3 for the shadow cascades and t4 to t8 for the depth and the
// G-buffer inputs, and take the maps at t9 and t10; a program whose own textures take t1 and t2
// names the maps' registers itself (AMBIENT_MAP_REGISTER and the rest).
#if defined(AMBIENT_MAP_REGISTER)
TextureCube AmbientSpecularMap : register(AMBIENT_MAP_REGISTER);
SamplerState AmbientSpecularMapSampler : register(AMBIENT_MAP_SAMPLER_REGISTER);
TextureCube MultiAmbientSpecularMap : register(MULTI_AMBIENT_MAP_REGISTER);
SamplerState MultiAmbientSpecularMapSampler : register(MULTI_AMBIENT_MAP_SAMPLER_REGISTER);
#elif defined(LIGHTING_PASS)
TextureCube AmbientSpecularMap : register(t9);
SamplerState AmbientSpecularMapSampler : register(s9);
TextureCube MultiAmbientSpecularMap : register(t10);
SamplerState MultiAmbientSpecularMapSampler : register(s10);
#else
TextureCube AmbientSpecularMap : register(t1);
SamplerState AmbientSpecularMapSampler : register(s1);
TextureCube MultiAmbientSpecularMap : register(t2);
SamplerState MultiAmbientSpecularMapSampler : register(s2);
#endif

// "vAmbParam" holds scalars, not a colour: x is 1 while a single ambient specular map is bound
// (0 without one) times the diffuse map scale, y the specular maps' scale, z the last mip level of
// multi map 0 and w the reciprocal of its width. The occlusion rates weigh an occlusion this
// family has no input for (1), so they leave the light as it is.

// The block's rows as the ambient maps' light reads them: "vAmbParam" and the first multi map
// weight with whether a multi map is in use ("nAmbSpcNum" above 0), and the two scales' colours.
struct AmbientMapRows {
    nointerpolation float4 parameters : AMBIENT_MAP_PARAMETERS;
    nointerpolation float4 multi : AMBIENT_MAP_MULTI;
    nointerpolation float4 diffuseScale : AMBIENT_MAP_DIFFUSE;
    nointerpolation float4 specularScale : AMBIENT_MAP_SPECULAR;
};

AmbientMapRows ambientMapRowsOf(float4 parameters, float4 weights, int multiCount, float4 diffuseScale,
                                float4 specularScale) {
    AmbientMapRows rows;
    rows.parameters = parameters;
    rows.multi = float4(weights.x, multiCount > 0 ? 1.0 : 0.0, 0.0, 0.0);
    rows.diffuseScale = diffuseScale;
    rows.specularScale = specularScale;
    return rows;
}

// The diffuse light a surface of the given albedo and normal takes from the ambient maps: the
// single map's most blurred level towards the normal, in the diffuse map scale and the diffuse
// scale's colour, only while that map is bound.
float3 ambientMapDiffuse(AmbientMapRows rows, float3 albedo, float3 normal) {
    const float single = rows.parameters.x > 0.0 ? 1.0 : 0.0;
    const float3 irradiance = AmbientSpecularMap.SampleLevel(AmbientSpecularMapSampler, normal, 16.0).rgb * single;
    return albedo * irradiance * rows.parameters.x * rows.diffuseScale.rgb;
}

// The specular light the ambient maps give towards the normal: the single and the weighted multi
// maps, in the specular scale's colour.
float3 ambientMapSpecular(AmbientMapRows rows, float3 normal) {
    const float single = rows.parameters.x > 0.0 ? 1.0 : 0.0;
    float3 specular = AmbientSpecularMap.SampleLevel(AmbientSpecularMapSampler, normal, 0.0).rgb * single;
    if (rows.multi.y != 0.0)
        specular +=
            MultiAmbientSpecularMap.SampleLevel(MultiAmbientSpecularMapSampler, normal, rows.parameters.z).rgb *
            rows.multi.x;
    return specular * rows.parameters.y * rows.specularScale.rgb;
}

#ifndef PIXEL_ROWS_FROM_VERTEX
AmbientMapRows ambientMapRows() {
    return ambientMapRowsOf(vAmbParam, vAmbSpcWgt[0], nAmbSpcNum, vAmbDifScl, vAmbSpcScl);
}

// The diffuse ambient light of a surface of the given albedo: the albedo in the diffuse scale's
// colour.
float3 physicallyBasedDiffuseAmbient(float3 albedo) {
    return albedo * vAmbDifScl.rgb;
}

float3 physicallyBasedMapDiffuse(float3 albedo, float3 normal) {
    return ambientMapDiffuse(ambientMapRows(), albedo, normal);
}

float3 physicallyBasedMapSpecular(float3 normal) {
    return ambientMapSpecular(ambientMapRows(), normal);
}

// The ambient light a surface of the given albedo and normal takes from the ambient maps, diffuse
// and specular. Without maps there is none.
float3 physicallyBasedAmbient(float3 albedo, float3 normal) {
    return physicallyBasedMapDiffuse(albedo, normal) + physicallyBasedMapSpecular(normal);
}
#endif

#endif
