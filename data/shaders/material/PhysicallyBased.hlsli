// The physically based family's shared pieces: the ambient block every shader of the family reads
// in its pixel program (the ambient parameters, occlusion rate, the two specular map weights and
// their count, the diffuse and specular scales), the ambient specular maps beside the stage
// texture, and the ambient term they give.
#ifndef PHYSICALLY_BASED_HLSLI
#define PHYSICALLY_BASED_HLSLI

#include "Material.hlsli"

cbuffer PhysicallyBasedAmbient : register(b3) {
    float4 vAmbParam;
    float4 vAmbOccRat;
    float4 vAmbSpcWgt[2];
    int nAmbSpcNum;
    float4 vAmbDifScl;
    float4 vAmbSpcScl;
};

TextureCube AmbientSpecularMap : register(t1);
SamplerState AmbientSpecularMapSampler : register(s1);
TextureCube MultiAmbientSpecularMap : register(t2);
SamplerState MultiAmbientSpecularMapSampler : register(s2);

// The diffuse ambient light of a surface of the given albedo, occluded by the rate.
float3 physicallyBasedDiffuseAmbient(float3 albedo) {
    return albedo * vAmbParam.rgb * vAmbDifScl.rgb * lerp(1.0, vAmbOccRat.x, vAmbOccRat.y);
}

// The ambient light of a surface of the given albedo and normal: the diffuse ambient, and the
// specular maps weighted (the second only when the count asks for it), occluded by the rate.
float3 physicallyBasedAmbient(float3 albedo, float3 normal) {
    float3 specular =
        AmbientSpecularMap.SampleLevel(AmbientSpecularMapSampler, normal, vAmbParam.w).rgb * vAmbSpcWgt[0].x;
    if (nAmbSpcNum > 1)
        specular +=
            MultiAmbientSpecularMap.SampleLevel(MultiAmbientSpecularMapSampler, normal, vAmbParam.w).rgb *
            vAmbSpcWgt[1].x;
    const float3 diffuse = albedo * vAmbParam.rgb * vAmbDifScl.rgb;
    return (diffuse + specular * vAmbSpcScl.rgb) * lerp(1.0, vAmbOccRat.x, vAmbOccRat.y);
}

#endif
