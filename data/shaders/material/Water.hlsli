// The water shaders' shared pieces: the base block every water class reads (the three colours,
// fade, Fresnel terms, world-to-texture and world-to-environment rows, amplitude and the
// reflection's scale), the depth range of the scene's shared water table, the reflection and
// second textures at t0 and t1, and the surface the classes' programs draw. The colour rows are
// the processor's lighting of the water's depth (the simple model): the light the body scatters
// from the direct and the ambient light, and the part of the ambient share that a body of the
// water's depth lets through (wtCol2); the fading row holds the exponents of that depth and the
// reciprocal cosine of the light, so the share a path down to the bottom and back keeps is
// 2^(P (1/cos + 1)). The Fresnel rows are the weighted reflectance facing the eye and its
// complement.
#ifndef WATER_HLSLI
#define WATER_HLSLI

#include "GBuffer.hlsli"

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
// class's transform, its vector to the eye in the environment's space.
WaterPixel placeWater(MaterialVertex input, float4 transform) {
    const float4 world = float4(input.position.xyz, 1.0);
    WaterPixel output;
    output.position = mul(world, mW2P);
    const float2 uv = float2(dot(wtW2T[0], world), dot(wtW2T[1], world));
    output.uv = float4(uv * transform.xy + transform.zw, uv * wtDRange.x);
    const float4 toEye = float4(vEye.xyz - world.xyz, 0.0);
    output.eye = float3(dot(wtW2E[0], toEye), dot(wtW2E[1], toEye), dot(wtW2E[2], toEye));
    return output;
}

// The water's colour: the body's scattered light over its depth (what the direct and the ambient
// light give, less what the depth lets through) with the second texture's ripples (fading with
// the distance), and the
// reflection over it by the Fresnel term of the eye's angle to the surface (up), per channel.
// Its opacity is one less what the depth lets through of what is not reflected.
float4 shadeWater(WaterPixel input, float4 transform) {
    const float eyeLength2 = dot(input.eye, input.eye);
    const float facing = eyeLength2 > 0.0 ? saturate(input.eye.y * rsqrt(eyeLength2)) : 1.0;
    const float3 fresnel = saturate(wtF0.rgb + wtF1.rgb * pow(1.0 - facing, 5.0));
    const float3 reflection = sReflection.Sample(sReflectionSampler, input.uv.xy).rgb * wtRGBS;
    // The ripples fade out over the shared table's depth range (from y, over 1 / z).
    const float far = saturate((input.position.w - wtDRange.y) * wtDRange.z);
    const float3 second = sSecond.Sample(sSecondSampler, input.uv.zw + transform.zw).rgb * wtAmp * (1.0 - far);
    const float3 through = exp2(wtFad.rgb * (wtFad.w + 1.0));
    const float3 body = wtCol0.rgb * (1.0 - through) + wtCol1.rgb - wtCol2.rgb;
    const float3 colour = lerp(body + second, reflection, fresnel);
    const float3 seen = through * (1.0 - fresnel);
    return float4(colour, saturate(1.0 - (seen.r + seen.g + seen.b) / 3.0));
}

#endif
