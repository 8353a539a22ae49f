// The rivers' G-buffer surface (the ocean shader's rows and the river's own). The vertex program
// lays the shared grid along one spline segment: the segment's record (stream 1, the same for
// every vertex) gives the cubic K3 t^3 + K2 t^2 + K1 t + K0 and the widths at its two ends; the
// grid vertex (stream 0) gives its place along the segment (t in [0, 1]) and across it ([-0.5,
// 0.5] of the width), the wave displacement at it and the wave normal. The surface sits at the
// water level above the centre line, raised and lowered by the wave's vertical displacement. The
// pixel program writes the G-buffer: the water's body colour (the facing and horizon colours,
// plus the diffuse colour through the albedo) with the scrolling surface
// texture (t7, the river's entry after the water's seven) over it, the share of its own light that the water shows (one less its
// transparency) as the albedo's alpha, the reflectance as the specular colour and the wave
// normal bent by the animated normal map (t0). The reflection copy (t1) is looked up where the
// reflection rows put the surface point, moved by the tilt of the normal, and shown by the
// Fresnel term of the reflection row (vRlParam: exponent, reflectance facing the eye, scale) as
// glow, which the lighting adds unlit, while the body gives up that share; the row stays zero
// while the shader has no reflection copy, so nothing is reflected then, and the shader then draws
// the program's UNREFLECTED form, which leaves the look-up and the term out. The refraction copy (t2)
// is the river's shading passes' to read; the water's first further texture (t3) holds the
// river's depth copy, which no program reads.
#include "GBuffer.hlsli"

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
Texture2D sSurface : register(t7);
SamplerState sSurfaceSampler : register(s7);

struct RiverVertex {
    float3 displacement : POSITION;
    float2 waveNormal : NORMAL;
    float2 grid : BLENDINDICES;
    float3 k3 : TEXCOORD4;
    float3 k2 : TEXCOORD5;
    float3 k1 : TEXCOORD6;
    float3 k0 : TEXCOORD7;
    float4 widths : COLOR0;
};

struct RiverPixel {
    float4 position : SV_Position;
    float4 uv : TEXCOORD0;
    float3 toEye : TEXCOORD1;
    float3 normal : TEXCOORD2;
    float3 world : TEXCOORD3;
};

// How far, in texture units, a normal tilted all the way moves the look-up into the reflection
// copy.
static const float kReflectionShift = 0.1;

// The point of the grid vertex on the segment and the direction across it (horizontal, to the
// left of the flow).
float3 riverPlace(RiverVertex input) {
    const float t = input.grid.x;
    const float3 centre = ((input.k3 * t + input.k2) * t + input.k1) * t + input.k0;
    const float3 tangent = (3.0 * input.k3 * t + 2.0 * input.k2) * t + input.k1;
    const float2 across = float2(-tangent.z, tangent.x);
    const float length2 = dot(across, across);
    const float2 side = length2 > 0.0 ? across * rsqrt(length2) : float2(0.0, 0.0);
    const float width = lerp(input.widths.y, input.widths.z, t);
    const float3 onBank = centre + float3(side.x, 0.0, side.y) * (input.grid.y * width);
    // The river's rows carry its water level in vCameraDirXZ.w every draw; the water table's own
    // level row is written only for a river with a height mask.
    return onBank + float3(0.0, vCameraDirXZ.w + input.displacement.y, 0.0);
}

RiverPixel vertexMain(RiverVertex input) {
    const float3 world = riverPlace(input);
    RiverPixel output;
    output.position = mul(float4(world, 1.0), mW2P);
    const float2 tile = world.xz / max(vTileSizeXZ, 1e-3);
    output.uv = float4(tile * vSurfaceUVScale.xy + vSurfaceUVOffset,
                       tile * vSurfaceNormalUVScale.xy + vSurfaceNormalUVOffset);
    // The eye vector is affine in the position, so the rasteriser carries it exactly.
    output.toEye = vCameraPos - world;
    output.world = world;
    const float2 wave = input.waveNormal;
    output.normal = float3(wave.x, sqrt(saturate(1.0 - dot(wave, wave))), wave.y);
    return output;
}

GBufferOutput pixelMain(RiverPixel input) {
    const float3 detail = sWaveNormal.Sample(sWaveNormalSampler, input.uv.zw).xzy * 2.0 - 1.0;
    const float3 normal = normalize(input.normal + float3(detail.x, 0.0, detail.z) * saturate(vWaveParam.x));
    const float3 toEye = normalize(input.toEye);
    const float facing = saturate(dot(normal, toEye));
    // The lit colours are already the water's colour under the scene's light; the diffuse colour
    // through the albedo adds what the body scatters. (Their product would be the square of a
    // dark colour: near-black for any ordinary water.)
    const float3 body =
        saturate(lerp(clOceanColorH, clOceanColorV, facing) + clOceanDiffuse * vAlbedoColor.rgb);
    const float4 surface = sSurface.Sample(sSurfaceSampler, input.uv.xy) * vSurfaceColorScale;
    const float3 albedo = lerp(body, surface.rgb, saturate(surface.a));
    // The reflection rows are the first three columns of the reflection camera's world-to-texture
    // transform (u w, v w and the clip depth); the clip depth stands in for w, from which it
    // differs by the near plane over the distance.
#ifdef UNREFLECTED
    // The form the shader draws with while its reflection row's scale (vRlParam.z) is not above
    // zero: the Fresnel term is then nothing whatever the look-up gives, so the body keeps its whole
    // colour and no glow is added, as the full form computes them.
    const float3 reflection = 0.0;
    const float fresnel = 0.0;
#else
    const float4 world = float4(input.world, 1.0);
    const float3 mirrored = float3(dot(mRlW2T[0], world), dot(mRlW2T[1], world), dot(mRlW2T[2], world));
    const float2 at = (abs(mirrored.z) > 1e-6 ? mirrored.xy / mirrored.z : mirrored.xy) +
                      float2(normal.x, -normal.z) * kReflectionShift;
    const float3 reflection = sReflection.Sample(sReflectionSampler, at).rgb;
    const float fresnel =
        saturate(vRlParam.z * (vRlParam.y + (1.0 - vRlParam.y) * pow(1.0 - facing, max(vRlParam.x, 1e-6))));
#endif
    GBufferOutput output =
        packGBuffer(float4(albedo * (1.0 - fresnel), 1.0 - saturate(fRrTransparency)), vReflectance.rgb, normal);
    output.target3 = float4(reflection * fresnel, 0.0);
    return output;
}
