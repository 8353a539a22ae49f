// The field's grass (forward and G-buffer files): the vertex program sways each blade with the
// wind, thins it out near the camera and scales it down towards the far clip; the pixel program
// shades the stage texture, tinted by the pigment map scale and the grass colour, with the
// family's diffuse ambient light.
#include "PhysicallyBased.hlsli"

cbuffer Grass : register(b1) {
    float4 g_vWindCurrentDir;
    float g_fWindCurrentPower;
    float4 g_vEyePosition;
    float g_fFarClipBegin;
    float g_fFarClipEnd;
    float g_fNearClip;
    float g_fGrassNearThinOut;
    float g_fFarScaleBegin;
    float g_fFarScaleEnd;
    float g_fWidthScale;
    float g_fHeightScale;
    float g_fPhase;
    float g_fOscPhase;
    float4 g_vAttribute;
    float4 g_vAttCache0;
    float g_fAttCache1;
    float4 g_vFieldRange;
    float3 g_vModelSize;
    float4 g_vDisplacementRange;
    float2 g_vPigmentMapScale;
};

cbuffer GrassColour : register(b2) {
    float4 cvColor;
};

Texture2D sStage0 : register(t0);
SamplerState sStage0Sampler : register(s0);

MaterialPixel vertexMain(MaterialVertex input) {
    float3 position = input.position.xyz * float3(g_fWidthScale, g_fHeightScale, g_fWidthScale) * g_vModelSize;
    const float distance = length(position - g_vEyePosition.xyz);
    const float near = saturate((distance - g_fNearClip) / max(g_fGrassNearThinOut, 1e-3));
    const float far =
        1.0 - saturate((distance - g_fFarScaleBegin) / max(g_fFarScaleEnd - g_fFarScaleBegin, 1e-3));
    const float visible = distance < g_fFarClipEnd ? near * far : 0.0;
    const float sway = sin(g_fPhase + g_fOscPhase * position.x * g_vAttribute.x) * g_fWindCurrentPower;
    position += g_vWindCurrentDir.xyz * sway * input.position.y * g_vAttCache0.x * g_fAttCache1;
    position.xz = clamp(position.xz, g_vFieldRange.xy, g_vFieldRange.zw) + g_vDisplacementRange.xy *
                  saturate((distance - g_fFarClipBegin) / max(g_fFarClipEnd - g_fFarClipBegin, 1e-3));
    MaterialPixel output;
    output.position = mul(float4(position * visible, 1.0), mW2P);
    output.uv = position.xz * g_vPigmentMapScale;
    return output;
}

float4 pixelMain(MaterialPixel input) : SV_Target0 {
    const float4 albedo = sStage0.Sample(sStage0Sampler, input.uv * g_vPigmentMapScale) * cvColor;
    return float4(physicallyBasedDiffuseAmbient(albedo.rgb), albedo.a);
}
