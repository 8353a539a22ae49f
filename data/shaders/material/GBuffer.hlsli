// The G-buffer the 3D materials write and the deferred lighting reads, with the system rows both
// use beside the material block: the draw's local-to-world, the eye, the material's specular
// colour and the lights.
//
// Target layout (the lighting passes bind G-buffer target i as input i):
//   0  albedo in rgb, the surface's coverage in alpha (the G-buffer's alpha test reads it);
//   1  the specular colour in rgb, alpha 1;
//   2  the world-space normal as n * 0.5 + 0.5 in rgb, alpha 1 where a surface was written (the
//      clear leaves 0), a 16-bit target;
//   3  the surface's glow in rgb, which the lighting adds unlit (a 16-bit target; zero but for the
//      materials whose emissive map lights them);
//   4  written as zero.
#ifndef GBUFFER_HLSLI
#define GBUFFER_HLSLI

#include "Material.hlsli"

// "mL2W" holds three float4 per matrix, the columns of its 4x3 local-to-world block; the first
// matrix places the draw. "vEye" is the camera's position, "cSpec" the material's specular colour.
// A program with its own constant buffer (OWN_CONSTANT_BUFFER) declares mL2W and vEye there and
// goes without the lights.
#ifndef OWN_CONSTANT_BUFFER
cbuffer SceneSystem : register(b4) {
    float4 mL2W[384];
    float4 vEye;
    float4 cSpec;
};

// The main lights of the lighting passes: the ambient light, the directions the directional
// lights travel and their colours (the directional lights come first in both arrays).
cbuffer SceneLights : register(b5) {
    float4 ambLit;
    float4 litDir[24];
    float4 litCol[32];
};
#endif

// A local position through the draw's first local-to-world block.
float3 placeInWorld(float3 position) {
    const float4 local = float4(position, 1.0);
    return float3(dot(local, mL2W[0]), dot(local, mL2W[1]), dot(local, mL2W[2]));
}

// The material vertex placed through the draw's first local-to-world block and the camera; its
// texture coordinate from the local x and z.
MaterialPixel placeMaterialVertexInWorld(MaterialVertex input) {
    MaterialPixel output;
    output.position = mul(float4(placeInWorld(input.position.xyz), 1.0), mW2P);
    output.uv = input.position.xz;
    return output;
}

// The normal of the flat face under the pixel from the screen derivatives of its world position,
// turned towards the eye (the derivatives' orientation depends on the screen's y direction and the
// world's handedness, the eye's side does not).
float3 faceNormal(float3 world) {
    const float3 normal = normalize(cross(ddx(world), ddy(world)));
    return dot(normal, vEye.xyz - world) < 0.0 ? -normal : normal;
}

struct GBufferOutput {
    float4 albedo : SV_Target0;
    float4 specular : SV_Target1;
    float4 normal : SV_Target2;
    float4 target3 : SV_Target3;
    float4 target4 : SV_Target4;
};

GBufferOutput packGBuffer(float4 albedo, float3 specular, float3 normal) {
    GBufferOutput output;
    output.albedo = albedo;
    output.specular = float4(specular, 1.0);
    output.normal = float4(normalize(normal) * 0.5 + 0.5, 1.0);
    output.target3 = 0.0;
    output.target4 = 0.0;
    return output;
}

// The world-space normal of a normal target texel; the zero vector where no surface was written.
float3 unpackGBufferNormal(float4 texel) {
    if (texel.a <= 0.0)
        return 0.0;
    const float3 normal = texel.xyz * 2.0 - 1.0;
    const float length2 = dot(normal, normal);
    return length2 > 0.0 ? normal * rsqrt(length2) : 0.0;
}

#ifndef OWN_CONSTANT_BUFFER
// The first directional light and the ambient light on a surface: albedo times the ambient plus
// the light's colour by the cosine of its angle to the normal, and a Blinn-Phong highlight of the
// specular colour towards the eye direction.
float3 mainLight(float3 albedo, float3 specular, float3 normal, float3 toEye) {
    const float3 travel = litDir[0].xyz;
    const float length2 = dot(travel, travel);
    const float3 toLight = length2 > 0.0 ? -travel * rsqrt(length2) : 0.0;
    const float cosine = saturate(dot(normal, toLight));
    const float3 sum = toLight + toEye;
    const float3 halfway = dot(sum, sum) > 0.0 ? sum * rsqrt(dot(sum, sum)) : normal;
    const float highlight = cosine > 0.0 ? pow(saturate(dot(normal, halfway)), 32.0) : 0.0;
    return albedo * (ambLit.rgb + litCol[0].rgb * cosine) + specular * litCol[0].rgb * highlight;
}
#endif

#endif
