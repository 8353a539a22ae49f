// The default effect vertex program: the position through the camera's view-projection, the
// vertex colour with the additive colour added to its rgb (the alpha is the first colour's), and the fog factor of the clip w (the view depth d): 1 without fog; with bFog1
// alone the linear saturate(vFog.x * d + vFog.y); with bFog0 alone the exponential
// min(2^(vFog.x * d + vFog.y), 1); with both the exponential of d squared. The factor is how much
// of the colour stays: 1 in front of the fog, falling towards 0 inside it.
#include "DefaultEffect.hlsli"

bool bFog0;
bool bFog1;
float2 vFog;
float4x4 mLC;

DefaultEffectFragment main(DefaultEffectVertex input) {
    DefaultEffectFragment output;
    output.position = mul(float4(input.position.xyz, 1.0), mLC);
    output.color = float4(input.color.rgb + input.color1.rgb, input.color.a);
    const float d = output.position.w;
    float fog = 1.0;
    if (bFog0)
        fog = min(exp2((bFog1 ? d * d : d) * vFog.x + vFog.y), 1.0);
    else if (bFog1)
        fog = saturate(d * vFog.x + vFog.y);
    output.uvFog = float3(input.uv, fog);
    return output;
}
