// The effects' material: the vertex program places the effect vertex by the camera's world-to-
// projection (the system row every material program reads; the projection already carries a
// reversed depth where the view has one) and hands on its two colours, its texture coordinate and
// where it falls in the scene depth texture (xy) and in the scene copy (zw), by their clip-to-
// texture ports, for the programs that sample them. The pixel program modulates the stage texture
// by the colours, corrects the shading, scales the colour and then scales its light (not its
// opacity) into the HDR range.
// The animated effect file's programs (ANIMATED) turn the quad to the camera: the vertex's
// position, scaled by the billboard's scale, goes through the billboard's local-to-world rows
// before the camera.
#include "PhysicallyBased.hlsli"
#ifdef ANIMATED
#define ACCESSORY_BILLBOARD
#include "MaterialAccessories.hlsli"
#endif

// The class writes every row of these blocks. The demo programs read no depth bias or depth
// direction ("zbias", "bZReverse": the projection already places the depth) and fade nothing by the
// depth of field ("fxdof", whose default (1, 0) means none).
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
    row_major float4x4 mV2W;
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
    // The clip position mapped into the depth texture (xy) and the scene copy (zw), before the
    // division by w.
    float4 screen : TEXCOORD1;
    float screenW : TEXCOORD2;
};

// A clip position's place in a texture through its port (x scale, x offset, y scale, y offset),
// still multiplied by w.
float2 throughPort(float4 position, float4 port) {
    return position.xy * port.xz + position.w * port.yw;
}

EffectOutput vertexMain(EffectInput input) {
    EffectOutput output;
#ifdef ANIMATED
    const float4 local = float4(input.position.xyz * BbScl.xyz, 1.0);
    const float3 world = float3(dot(mBbL2W[0], local), dot(mBbL2W[1], local), dot(mBbL2W[2], local));
    const float4 position = mul(float4(world, 1.0), mW2P);
#else
    const float4 position = mul(float4(input.position.xyz, 1.0), mW2P);
#endif
    output.position = position;
    output.colour = bShadingCorrection ? saturate(input.colour) : input.colour;
    output.offset = input.offset;
    output.uv = input.uv;
    output.screen = float4(throughPort(position, vDPort), throughPort(position, vSPort));
    output.screenW = position.w;
    return output;
}

float4 pixelMain(EffectOutput input) : SV_Target0 {
    float4 colour = sStage0.Sample(sStage0Sampler, input.uv) * input.colour + input.offset;
    if (bShadingCorrection)
        colour.rgb =
            physicallyBasedDiffuseAmbient(colour.rgb) * envscale + mul(float4(vDDot.xyz, 0.0), mV2W).xyz;
    colour *= vColorScale;
    return float4(colour.rgb * HdrRangeInv, colour.a);
}
