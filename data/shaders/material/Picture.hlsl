// The full-screen pictures (the 2D vertex of Primitive2D.hlsli): the position through as it is
// with the vertex colour and texture coordinates; the pixel program draws the stage texture in the
// vertex colour faded by fAlphaRate. With RATE the texture coordinates are also scaled by the
// rate and the picture's width and height rates.
#include "../Primitive2D.hlsli"

cbuffer Picture : register(b1) {
    float fAlphaRate;
#ifdef RATE
    float rate;
    float widthRate;
    float heightRate;
#endif
};

Texture2D sStage0 : register(t0);
SamplerState sStage0Sampler : register(s0);

Primitive2DPixel vertexMain(Primitive2DVertex input) {
    Primitive2DPixel output;
    output.position = float4(input.position, 1.0);
    output.color = input.color;
#ifdef RATE
    output.uv = input.uv * rate + float2(widthRate, heightRate) * 0.5;
#else
    output.uv = input.uv;
#endif
    return output;
}

float4 pixelMain(Primitive2DPixel input) : SV_Target0 {
    const float4 colour = sStage0.Sample(sStage0Sampler, input.uv) * input.color;
    return float4(colour.rgb, colour.a * fAlphaRate);
}
