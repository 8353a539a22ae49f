// The full-screen pictures: the quad placed by the system transform (the picture's camera frames
// its size on the screen), the pixel program drawing the stage texture tinted by the vertex colour
// with its alpha faded by fAlphaRate. With RATE the texture coordinates are scaled by rate and
// moved by half of widthRate and heightRate (one screen pixel in texture coordinates).
#include "Transform2D.hlsli"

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

Transform2DPixel vertexMain(Transform2DVertex input) {
    Transform2DPixel output;
    output.position = placeLocalPosition(input.position.xyz);
    output.color = input.color;
#ifdef RATE
    output.uv = input.uv * rate + float2(widthRate, heightRate) * 0.5;
#else
    output.uv = input.uv;
#endif
    return output;
}

float4 pixelMain(Transform2DPixel input) : SV_Target0 {
    const float4 colour = sStage0.Sample(sStage0Sampler, input.uv) * input.color;
    return float4(colour.rgb, colour.a * fAlphaRate);
}
