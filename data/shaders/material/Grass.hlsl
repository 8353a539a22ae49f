// The field's grass (forward and G-buffer files). Each blade is four vertices of the grass scene's
// declaration: the blade's root, its fade distance, its corner's offset (half its width across,
// 0 or its height up) and its atlas coordinates. The vertex program stands the blade at its root,
// turned across the line to the eye, scales its width and height by the far scale range (1 at
// g_fFarScaleBegin to the scale rows plus 1 at g_fFarScaleEnd), shrinks it to its root over the
// far clip range and beyond its own fade distance (a negative fade distance also thins the blade
// out within g_fGrassNearThinOut past g_fNearClip), and moves its top corners with the wind: the
// lean of g_vAttCache0.xy (the wind's direction by its power, stiffness and scale) and the sway
// of g_vAttCache0.zw (across the wind, by its amplitude) at the oscillation phase, which runs
// behind along the wind by g_fAttCache1 radians per 100 units. The forward pixel program shades the
// stage texture, tinted by the grass colour and the vertex colour, with the family's diffuse
// ambient light; the G-buffer one writes that albedo with the blade's upright normal. Both discard
// what the grass's alpha test refuses.
#include "GBuffer.hlsli"
#include "PhysicallyBased.hlsli"

cbuffer Grass : register(b1) {
    float4 g_vWindCurrentDir;
    float g_fWindCurrentPower;
    float4 g_vEyePosition;
    float g_fFarClipBegin;
    float g_fFarClipEnd;
    float g_fNearClip;
    float g_fGrassNearThinOut;
    float g_fFarScaleBegin;
    float g_fFarScaleEnd;
    float g_fWidthScale;
    float g_fHeightScale;
    float g_fPhase;
    float g_fOscPhase;
    float4 g_vAttribute;
    float4 g_vAttCache0;
    float g_fAttCache1;
    float4 g_vFieldRange;
    float3 g_vModelSize;
    float4 g_vDisplacementRange;
    float2 g_vPigmentMapScale;
};

cbuffer GrassColour : register(b2) {
    float4 cvColor;
};

Texture2D sStage0 : register(t0);
SamplerState sStage0Sampler : register(s0);

struct GrassVertex {
    float3 root : POSITION;
    float fade : BLENDWEIGHT;
    float3 corner : PSIZE;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};

struct GrassPixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};

// The oscillation phase's lag per unit along the wind.
static const float kPhaseLagUnit = 0.01;

// Where a range from begin to end has got to at the value, 0 to 1.
float rangeShare(float value, float begin, float end) {
    return saturate((value - begin) / max(end - begin, 1e-3));
}

GrassPixel vertexMain(GrassVertex input) {
    const float3 toEye = g_vEyePosition.xyz - input.root;
    const float distance = length(toEye);
    const float farShrink = 1.0 - rangeShare(distance, g_fFarClipBegin, g_fFarClipEnd);
    const float own = distance < abs(input.fade) ? 1.0 : 0.0;
    const float thinned = input.fade < 0.0 ? rangeShare(distance, g_fNearClip, g_fNearClip + g_fGrassNearThinOut) : 1.0;
    const float keep = farShrink * own * thinned;
    const float farScale = rangeShare(distance, g_fFarScaleBegin, g_fFarScaleEnd);
    const float width = input.corner.x * (1.0 + g_fWidthScale * farScale) * keep;
    const float height = input.corner.y * (1.0 + g_fHeightScale * farScale) * keep;
    const float2 flat = toEye.xz;
    const float2 across = dot(flat, flat) > 0.0 ? normalize(float2(-flat.y, flat.x)) : float2(1.0, 0.0);
    const float lag = g_fAttCache1 * kPhaseLagUnit * dot(input.root.xz, g_vWindCurrentDir.xz);
    const float2 wind = g_vAttCache0.xy + g_vAttCache0.zw * sin(g_fOscPhase - lag);
    const float top = input.corner.y > 0.0 ? keep : 0.0;
    const float3 position =
        input.root + float3(across.x * width + wind.x * top, height, across.y * width + wind.y * top);
    GrassPixel output;
    output.position = mul(float4(position, 1.0), mW2P);
    output.uv = input.uv;
    output.colour = input.colour;
    return output;
}

// The grass draws with the alpha test at 63 of 255: the atlas's clear texels between the blades
// are discarded.
static const float kAlphaTest = 63.0 / 255.0;

float4 grassAlbedo(GrassPixel input) {
    const float4 albedo = sStage0.Sample(sStage0Sampler, input.uv * g_vPigmentMapScale) * cvColor * input.colour;
    clip(albedo.a - kAlphaTest);
    return albedo;
}

float4 pixelMain(GrassPixel input) : SV_Target0 {
    const float4 albedo = grassAlbedo(input);
    return float4(physicallyBasedDiffuseAmbient(albedo.rgb), albedo.a);
}

GroundGBufferOutput gbufferPixelMain(GrassPixel input) {
    return packGroundGBuffer(grassAlbedo(input), 0.0, float3(0.0, 1.0, 0.0));
}
