// The translucent twinkling eye: the vertex program places the eye through the draw's
// local-to-world and the camera and carries its position in the camera's view space (mTwinkleW2V,
// the camera's world-to-view rows, written as rows for row vectors); the pixel program draws the
// diffuse texture in the eye's colour with the twinkle's highlight where the eye's surface faces
// the camera: the cosine between the face's view-space normal and the direction to the eye, to the
// 16th power, held to the highlight limit (prvSpMax; the largest float while no limit is set) and
// scaled in colour and alpha.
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

// The highlight of a surface at a view-space position: the eye sits at the view space's origin.
float twinkle(float3 view) {
    float3 normal = normalize(cross(ddx(view), ddy(view)));
    const float3 toEye = normalize(-view);
    if (dot(normal, toEye) < 0.0)
        normal = -normal;
    return min(pow(saturate(dot(normal, toEye)), 16.0), prvSpMax);
}

float4 pixelMain(EyePixel input) : SV_Target0 {
    const float4 diffuse = sDiffuse.Sample(sDiffuseSampler, input.uv) * cvColor;
    const float highlight = twinkle(input.view);
    return float4(diffuse.rgb + highlight * mTwinkleRGBScale, saturate(diffuse.a + highlight * mTwinkleAlphaScale));
}
