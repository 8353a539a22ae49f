// The reflective shadow map of the main light: the casters placed through the draw's local-to-world
// (SKINNED: through its bones' rows of the palette, blended by its weights) and the pass's
// world-to-projection, the light's, as the depth pass places them. The depth buffer keeps the light
// depth; the colour targets hold what the light injection reads of each texel:
//   0  the flux the surface sends back: its albedo (the material's diffuse colour and the model
//      colour "cvColor", as the material shaders take them, times its diffuse texture where it
//      binds one) times the first directional light's colour;
//   1  the surface's world normal as n * 0.5 + 0.5, turned towards the light;
//   2  the surface's presence (1 in every channel), the weight the geometry injection gives the
//      occluders it finds.
// A texel no surface reached keeps the clear's values.
#include "GBuffer.hlsli"

cbuffer ReflectiveShadowMap : register(b1) {
    float4 cvColor;
};

Texture2D sDiffuse : register(t0);
SamplerState sDiffuseSampler : register(s0);

struct RsmPixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
};

struct RsmTargets {
    float4 flux : SV_Target0;
    float4 normal : SV_Target1;
    float4 presence : SV_Target2;
};

// The world position through the light's view, with the vertex's texture coordinates.
RsmPixel placeThroughLight(float3 world, float2 uv) {
    RsmPixel output;
    output.position = mul(float4(world, 1.0), mW2P);
    output.uv = uv;
    output.world = world;
    return output;
}

// Both vertices carry their texture coordinates, which the albedo samples the diffuse texture at
// (a position's x and z are no coordinates on the texture).
#ifdef SKINNED
struct RsmVertex {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    uint4 bones : BLENDINDICES;
    float4 weights : BLENDWEIGHT;
};

RsmPixel vertexMain(RsmVertex input) {
    return placeThroughLight(placeOnBones(input.position.xyz, input.bones, input.weights), input.uv);
}
#else
struct RsmVertex {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

RsmPixel vertexMain(RsmVertex input) {
    return placeThroughLight(placeInWorld(input.position.xyz), input.uv);
}
#endif

RsmTargets pixelMain(RsmPixel input) {
    float3 albedo = cDiff.rgb * cvColor.rgb;
    // A material without a diffuse texture gives its colour alone.
    uint width = 0;
    uint height = 0;
    sDiffuse.GetDimensions(width, height);
    if (width > 0)
        albedo *= sDiffuse.Sample(sDiffuseSampler, input.uv).rgb;
    // The face's normal from the derivatives of its world position, on the side the light sees:
    // the light draws only the faces it reaches. Without a light it keeps the eye's side.
    float3 normal = faceNormal(input.world);
    const float3 toLight = mainLightDirection();
    if (dot(toLight, toLight) > 0.0 && dot(normal, toLight) < 0.0)
        normal = -normal;
    RsmTargets output;
    output.flux = float4(albedo * litCol[0].rgb, 1.0);
    output.normal = float4(normal * 0.5 + 0.5, 1.0);
    output.presence = 1.0;
    return output;
}
