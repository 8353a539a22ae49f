// The water shaders' shared pieces: the base block every water class reads (the three colours,
// fade, Fresnel terms, world-to-texture and world-to-eye rows, amplitude and the reflection's
// scale), the depth range of the scene's shared water table, the reflection and second textures
// at t0 and t1, and the surface the classes' programs draw.
#ifndef WATER_HLSLI
#define WATER_HLSLI

#include "Material.hlsli"

cbuffer WaterBase : register(b1) {
    float4 wtCol0;
    float4 wtCol1;
    float4 wtCol2;
    float4 wtFad;
    float3 wtFDif;
    float3 wtFAmb;
    float4 wtF0;
    float4 wtF1;
    float4 wtW2T[3];
    float4 wtW2E[3];
    float wtAmp;
    float wtRGBS;
};

cbuffer WaterShared : register(b2) {
    float4 wtDRange;
};

Texture2D sReflection : register(t0);
SamplerState sReflectionSampler : register(s0);
Texture2D sSecond : register(t1);
SamplerState sSecondSampler : register(s1);

struct WaterPixel {
    float4 position : SV_Position;
    float4 uv : TEXCOORD0;
    float3 eye : TEXCOORD1;
};

// The surface point placed; its texture coordinates from the world-to-texture rows moved by the
// class's transform, its eye vector from the world-to-eye rows.
WaterPixel placeWater(MaterialVertex input, float4 transform) {
    const float4 world = float4(input.position.xyz, 1.0);
    WaterPixel output;
    output.position = mul(world, mW2P);
    const float2 uv = float2(dot(wtW2T[0], world), dot(wtW2T[1], world));
    output.uv = float4(uv * transform.xy + transform.zw, uv * wtDRange.x);
    output.eye = float3(dot(wtW2E[0], world), dot(wtW2E[1], world), dot(wtW2E[2], world));
    return output;
}

// The water's colour: the reflection through the Fresnel terms over the depth colours.
float4 shadeWater(WaterPixel input, float4 transform) {
    const float facing = saturate(normalize(input.eye).y);
    const float fresnel = wtF0.x + (1.0 - wtF0.x) * pow(1.0 - facing, 5.0) * wtF1.x;
    const float3 reflection = sReflection.Sample(sReflectionSampler, input.uv.xy).rgb * wtRGBS;
    const float3 second = sSecond.Sample(sSecondSampler, input.uv.zw + transform.zw).rgb * wtAmp;
    const float depth = saturate((input.position.w - wtDRange.y) * wtDRange.z);
    const float3 body = lerp(lerp(wtCol0.rgb, wtCol1.rgb, depth), wtCol2.rgb, wtFad.x) * (wtFDif + wtFAmb);
    return float4(lerp(body + second, reflection, fresnel), lerp(wtCol0.a, 1.0, fresnel));
}

#endif
