// The rivers' G-buffer surface (the ocean shader's rows and the river's own): the vertex program
// places the surface, moving its surface and normal-map coordinates with the flow; the pixel
// program bends the wave normal (t0), looks the scene up through it in the reflection (t1) and
// refraction (t2) copies and mixes in the surface texture (t3) over the ocean colours.
#include "Material.hlsli"

cbuffer Ocean : register(b1) {
    float3 vCameraPos;
    float3 clOceanColorV;
    float3 clOceanColorH;
    float3 clOceanDiffuse;
    float4 vNormalParam;
    float4 mRlW2T[3];
    float3 vRlParam;
    float4 mRrW2T[3];
    float4 vRrParam;
    float2 vD2Z;
    float4 mEffectW2T[3];
    float4 vRrCameraPos;
    float4 vRrCameraDir;
    float4 vHeightMaskUV;
    float fWaterLevel;
    float4 vAlbedoColor;
    float4 vReflectance;
    float fRrRefractiveIndex;
    float fRrTransparency;
    float fDiffuseTransparency;
};

cbuffer River : register(b2) {
    float4 vCameraDirXZ;
    float4 vSurfaceUVScale;
    float2 vSurfaceUVOffset;
    float2 vSurfaceNormalUVOffset;
    float4 vSurfaceNormalUVScale;
    float4 vSurfaceColorScale;
    float2 vWaveParam;
    float2 vTileSizeXZ;
};

Texture2D sWaveNormal : register(t0);
SamplerState sWaveNormalSampler : register(s0);
Texture2D sReflection : register(t1);
SamplerState sReflectionSampler : register(s1);
Texture2D sRefraction : register(t2);
SamplerState sRefractionSampler : register(s2);
Texture2D sSurface : register(t3);
SamplerState sSurfaceSampler : register(s3);

struct RiverPixel {
    float4 position : SV_Position;
    float4 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
    float2 effect : TEXCOORD2;
};

RiverPixel vertexMain(MaterialVertex input) {
    const float3 world = float3(input.position.x, fWaterLevel + input.position.y, input.position.z);
    RiverPixel output;
    output.position = mul(float4(world, 1.0), mW2P);
    const float2 tile = world.xz / max(vTileSizeXZ, 1e-3);
    output.uv = float4(tile * vSurfaceUVScale.xy + vSurfaceUVOffset,
                       tile * vSurfaceNormalUVScale.xy + vSurfaceNormalUVOffset);
    output.world = world;
    output.effect = float2(dot(mEffectW2T[0], float4(world, 1.0)), dot(mEffectW2T[1], float4(world, 1.0))) *
                    vNormalParam.xy * vCameraDirXZ.xy;
    return output;
}

float4 pixelMain(RiverPixel input) : SV_Target0 {
    const float3 normal = normalize(sWaveNormal.Sample(sWaveNormalSampler, input.uv.zw).xzy * 2.0 - 1.0) *
                          float3(vWaveParam.x, 1.0, vWaveParam.x);
    const float3 toEye = normalize(vCameraPos - input.world);
    const float facing = saturate(dot(normal, toEye));
    const float4 world = float4(input.world + normal * vNormalParam.z, 1.0);
    const float2 reflectUv = float2(dot(mRlW2T[0], world), dot(mRlW2T[1], world)) + normal.xz * vRlParam.x;
    const float2 refractUv = float2(dot(mRrW2T[0], world), dot(mRrW2T[1], world)) +
                             normal.xz * vRrParam.x * vD2Z.x +
                             (vRrCameraPos.xz + vRrCameraDir.xz) * vHeightMaskUV.xy * vCameraDirXZ.zw;
    const float3 reflection = sReflection.Sample(sReflectionSampler, reflectUv).rgb * vReflectance.rgb;
    const float3 refraction = sRefraction.Sample(sRefractionSampler, refractUv).rgb *
                              lerp(1.0, fRrTransparency, fDiffuseTransparency) / max(fRrRefractiveIndex, 1e-3);
    const float3 body = lerp(clOceanColorH, clOceanColorV, facing) * clOceanDiffuse * vAlbedoColor.rgb;
    const float4 surface = sSurface.Sample(sSurfaceSampler, input.uv.xy + input.effect) * vSurfaceColorScale;
    const float3 water = lerp(refraction + body, reflection, 1.0 - facing);
    return float4(lerp(water, surface.rgb, surface.a), vAlbedoColor.a);
}
