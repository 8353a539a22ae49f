// The default effect pixel programs: the entry's texture modulated or screened by the vertex
// colour, then blended towards the fog colour by the vertex program's fog factor.
#include "DefaultEffect.hlsli"

float3 clFog;
Texture2D tex : register(t0);
SamplerState smp : register(s0);

// fog is the share of the colour that stays (1: no fog).
float4 fogged(float3 colour, float alpha, float fog) {
    return float4(lerp(clFog, colour, fog), alpha);
}

float4 modulate(DefaultEffectPixel input) : SV_Target0 {
    const float4 texel = tex.Sample(smp, input.uvFog.xy);
    return fogged(texel.rgb * input.color.rgb, texel.a * input.color.a, input.uvFog.z);
}

float4 screen(DefaultEffectPixel input) : SV_Target0 {
    const float4 texel = tex.Sample(smp, input.uvFog.xy);
    const float3 screened = 1.0 - (1.0 - texel.rgb) * (1.0 - input.color.rgb);
    return fogged(screened, texel.a * input.color.a, input.uvFog.z);
}
