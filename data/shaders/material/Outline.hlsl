// The characters' outline: the vertex program places the position through the draw's
// local-to-world and the camera, as the material drawn under it does, and pushes it out along the
// screen by the outline thickness (its intensity range, faded with depth and kept to the aspect);
// the pixel program draws the outline colour, scaled and faded, unless the outline is made
// invisible.
#include "GBuffer.hlsli"

cbuffer OutlineVertex : register(b1) {
    float2 vOLIntensity;
    float fOLZDecayRatio;
    float fOLThicknessConstantRatio;
    float fAdjByAspect;
    float fOLSSTexScaler;
    float2 vScreenSizeInverse;
    float2 vOLAParams;
};

cbuffer OutlinePixel : register(b2) {
    bool bOLInvisible;
    float fOLLtEfFade;
    float3 vOLAmbEfScaler;
    float3 vOLLPVEfScaler;
    float3 vOLColorScaler;
    float fOLCSatFade;
    float4 cvColor;
};

MaterialPixel vertexMain(MaterialVertex input) {
    MaterialPixel output;
    output.position = mul(float4(placeInWorld(input.position.xyz), 1.0), mW2P);
    output.uv = input.position.xz;
    const float decay = saturate(1.0 - output.position.w * fOLZDecayRatio);
    const float thickness =
        lerp(vOLIntensity.x, vOLIntensity.y, decay) * lerp(1.0, decay, fOLThicknessConstantRatio);
    output.position.xy +=
        float2(thickness * fAdjByAspect, thickness) * vScreenSizeInverse * vOLAParams.x * output.position.w;
    output.uv *= fOLSSTexScaler;
    return output;
}

float4 pixelMain(MaterialPixel input) : SV_Target0 {
    if (bOLInvisible)
        discard;
    const float3 lit = vOLAmbEfScaler + vOLLPVEfScaler * fOLLtEfFade;
    const float3 colour = cvColor.rgb * cDiff.rgb * vOLColorScaler * lit;
    const float grey = dot(colour, float3(0.299, 0.587, 0.114));
    return float4(lerp(colour, grey.xxx, fOLCSatFade), cvColor.a);
}
