// The effects' material: the vertex program places the effect vertex (depth-biased, reversed where
// the depth is, mapped from the source to the destination viewport) with its two colours; the
// pixel program modulates the stage texture by them, corrects the shading, scales the colour and
// fades it by the depth of field, then scales it into the HDR range. The animated effect file's
// programs (ANIMATED) turn the quad to the camera: the vertex's position, scaled by the billboard's
// scale, goes through the billboard's local-to-world rows before the camera.
#include "PhysicallyBased.hlsli"
#ifdef ANIMATED
#define ACCESSORY_BILLBOARD
#include "MaterialAccessories.hlsli"
#endif

cbuffer EffectVertex : register(b1) {
    float zbias;
    bool bZReverse;
    float4 vDPort;
};

cbuffer EffectShared : register(b2) {
    float4 vSPort;
    bool bShadingCorrection;
};

cbuffer EffectPixel : register(b4) {
    float4x4 mV2W;
    float envscale;
    float4 vDDot;
    float2 fxdof;
    float4 vColorScale;
    float4 vFxTimer;
    float HdrRangeInv;
};

Texture2D sStage0 : register(t0);
SamplerState sStage0Sampler : register(s0);

struct EffectInput {
    float4 position : POSITION;
    float4 colour : COLOR0;
    float4 offset : COLOR1;
    float2 uv : TEXCOORD0;
};

struct EffectOutput {
    float4 position : SV_Position;
    float4 colour : COLOR0;
    float4 offset : COLOR1;
    float2 uv : TEXCOORD0;
};

EffectOutput vertexMain(EffectInput input) {
    EffectOutput output;
#ifdef ANIMATED
    const float4 local = float4(input.position.xyz * BbScl.xyz, 1.0);
    const float3 world = float3(dot(mBbL2W[0], local), dot(mBbL2W[1], local), dot(mBbL2W[2], local));
    float4 position = mul(float4(world, 1.0), mW2P);
#else
    float4 position = mul(float4(input.position.xyz, 1.0), mW2P);
#endif
    position.z += zbias * position.w;
    if (bZReverse)
        position.z = position.w - position.z;
    position.xy = (position.xy - vSPort.xy * position.w) * vDPort.zw / max(abs(vSPort.zw), 1e-6) +
                  vDPort.xy * position.w;
    output.position = position;
    output.colour = bShadingCorrection ? saturate(input.colour) : input.colour;
    output.offset = input.offset;
    output.uv = input.uv;
    return output;
}

float4 pixelMain(EffectOutput input) : SV_Target0 {
    float4 colour = sStage0.Sample(sStage0Sampler, input.uv + vFxTimer.xy) * input.colour + input.offset;
    if (bShadingCorrection)
        colour.rgb =
            physicallyBasedDiffuseAmbient(colour.rgb) * envscale + mul(float4(vDDot.xyz, 0.0), mV2W).xyz;
    const float depth = input.position.z * vSPort.z + vSPort.w;
    colour.a *= saturate((depth - fxdof.x) * fxdof.y);
    return colour * vColorScale * HdrRangeInv;
}
