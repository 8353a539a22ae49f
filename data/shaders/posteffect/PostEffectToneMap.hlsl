// The scene pass's last step: the lit scene with the effect layer laid over it (the layer's colour
// added to the scene kept by the layer's alpha, so a layer still at its clear of black with alpha
// 1 leaves the scene as it is) and the gathered bloom added by its weight, brought into the
// displayable range by the filmic curve scaled to the white value, its saturation and
// colour scaled, encoded for the display by the gamma, then scaled and offset by the colour
// correction's functor values. Alpha passes through.
//
// g_vSimHDRParams holds (1 / F(white), F(white)). While F(white) is 0 (no environment has set the
// curve yet) the curve is left out and the scene goes on as it is.
#include "PostEffect.hlsli"

cbuffer PostEffectPixel : register(b0) {
    float2 g_vSimHDRParams;
    float fGamma;
    float fBloomWeight;
    float3 vColorScale;
    float3 vSaturationScale;
    float3 ccSc;
    float3 ccOff;
};

Texture2D tScene : register(t0);
SamplerState sScene : register(s0);
Texture2D tBloom : register(t1);
SamplerState sBloom : register(s1);
Texture2D tEffectScene : register(t2);
SamplerState sEffectScene : register(s2);

// The filmic curve with shoulder 0.22, linear strength 0.3, linear angle 0.1, toe strength 0.2,
// toe numerator 0.01 and toe denominator 0.3.
float3 filmicCurve(float3 x) {
    return (x * (0.22 * x + 0.03) + 0.002) / (x * (0.22 * x + 0.3) + 0.06) - 0.0333;
}

float4 main(PostEffectPixelInput input) : SV_Target0 {
    const float4 scene = tScene.Sample(sScene, input.uv);
    const float4 layer = tEffectScene.Sample(sEffectScene, input.uv);
    float3 colour = max(scene.rgb * layer.a + layer.rgb + tBloom.Sample(sBloom, input.uv).rgb * fBloomWeight, 0.0);
    if (g_vSimHDRParams.y > 0.0)
        colour = saturate(filmicCurve(colour) * g_vSimHDRParams.x);
    const float grey = postEffectLuminance(colour);
    colour = max(lerp(float3(grey, grey, grey), colour, vSaturationScale) * vColorScale, 0.0);
    colour = pow(colour, float3(fGamma, fGamma, fGamma));
    return float4(colour * ccSc + ccOff, scene.a);
}
