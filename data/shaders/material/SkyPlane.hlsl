// The sky plane: the vertex program spans the far plane from the screen quad (camera-to-world
// rays), the pixel program blends the two sky textures by the sky position's weight, adds the
// back light's scattering and emission and the glow around the glow direction.
#include "Material.hlsli"

cbuffer SkyPlane : register(b1) {
    float4x4 mC2W;
    float4 gbOff;
    float fProjFarZ;
    float4 skyPos;
    float2 bkSc;
    float2 bkEms;
    float2 sdSc;
    float3 vGlowDir;
    float4 cGlow;
    float2 hGlowParam;
};

Texture2D sSky0 : register(t0);
SamplerState sSky0Sampler : register(s0);
Texture2D sSky1 : register(t1);
SamplerState sSky1Sampler : register(s1);

struct SkyPixel {
    float4 position : SV_Position;
    float3 direction : TEXCOORD0;
};

SkyPixel vertexMain(MaterialVertex input) {
    SkyPixel output;
    output.position = float4(input.position.xy, 1.0, 1.0);
    output.direction = mul(float4(input.position.xy * fProjFarZ, fProjFarZ, 1.0), mC2W).xyz;
    return output;
}

float4 pixelMain(SkyPixel input) : SV_Target0 {
    const float3 direction = normalize(input.direction);
    const float2 uv =
        float2(atan2(direction.x, direction.z) * 0.15915494 + 0.5, 0.5 - direction.y * 0.5) + gbOff.xy;
    const float4 sky = lerp(sSky0.Sample(sSky0Sampler, uv), sSky1.Sample(sSky1Sampler, uv), skyPos.w);
    const float back = saturate(-direction.y) * bkSc.x + bkSc.y;
    const float glow = pow(saturate(dot(direction, normalize(vGlowDir))), hGlowParam.x) * hGlowParam.y;
    const float3 colour = sky.rgb * (back + sdSc.x) + bkEms.x * sdSc.y + cGlow.rgb * glow + bkEms.y;
    return float4(colour, sky.a);
}
