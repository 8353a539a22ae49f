// The translucent twinkling eye: the vertex program places the eye through the draw's
// local-to-world and the camera and carries its view-space position for the highlight
// (mTwinkleW2V); the pixel program draws the diffuse texture in the eye's colour with the
// twinkle's highlight, scaled in colour and alpha.
#include "GBuffer.hlsli"

cbuffer TwinkleEyeVertex : register(b1) {
    row_major float4x4 mTwinkleW2V;
};

cbuffer TwinkleEyePixel : register(b2) {
    float prvSpMax;
    float mTwinkleRGBScale;
    float mTwinkleAlphaScale;
    float4 cvColor;
};

Texture2D sDiffuse : register(t0);
SamplerState sDiffuseSampler : register(s0);

struct EyePixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float3 view : TEXCOORD1;
};

EyePixel vertexMain(MaterialVertex input) {
    EyePixel output;
    const float3 world = placeInWorld(input.position.xyz);
    output.position = mul(float4(world, 1.0), mW2P);
    output.uv = input.position.xy;
    output.view = mul(float4(world, 1.0), mTwinkleW2V).xyz;
    return output;
}

float4 pixelMain(EyePixel input) : SV_Target0 {
    const float4 diffuse = sDiffuse.Sample(sDiffuseSampler, input.uv) * cvColor;
    const float highlight = pow(saturate(-normalize(input.view).z), 16.0) * prvSpMax;
    return float4(diffuse.rgb + highlight * mTwinkleRGBScale,
                  diffuse.a * (1.0 + highlight * mTwinkleAlphaScale));
}
