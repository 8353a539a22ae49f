// The characters' outline: the vertex program pushes the position out along the screen by the
// outline thickness (its intensity range, faded with depth and kept to the aspect), the pixel
// program draws the outline colour, scaled and faded, unless the outline is made invisible.
#include "Material.hlsli"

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
    MaterialPixel output = placeMaterialVertex(input);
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
