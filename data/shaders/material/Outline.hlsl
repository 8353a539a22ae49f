// The outline hull: the vertex program places the position and its normal as the material drawn
// under it does (Outline.g1s, SKINNED: through the rows of the vertex's bone, as the characters'
// toon file; OutlineC.g1s: through the draw's first local-to-world block, as the physically based
// files) and pushes the position outwards along the normal's direction on the screen by the outline
// thickness (its intensity range, faded with depth and kept to the aspect). The pass culls the faces
// the model shows, so only the hull's far side is drawn: behind the model, it shows as a line round
// the model's edge. Where a face of the hull lies on one of the model's (the faces where two blocks
// touch, a sheet drawn from both sides, any face while the thickness is 0) it is drawn a depth step
// behind it, so that it does not cover the model. The pixel program draws the outline colour,
// scaled and faded, unless the outline is made invisible.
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

struct OutlineVertex {
    float4 position : POSITION;
    float3 normal : NORMAL;
#ifdef SKINNED
    uint4 bones : BLENDINDICES;
#endif
};

// A local point (w 1) or direction (w 0) through the three local-to-world rows from row on.
float3 throughRows(float3 value, float w, uint row) {
    const float4 local = float4(value, w);
    return float3(dot(local, mL2W[row]), dot(local, mL2W[row + 1]), dot(local, mL2W[row + 2]));
}

// The hull's depth step behind the model, in the depth target's range: sixteen steps of a 16-bit
// target. The push across the screen keeps each hull face's depth, so a sheet lying a little off
// the surface under it (the characters' sash on their back) would otherwise show its whole hull
// over that surface once the outline has a width.
static const float kBehind = 1.0 / 4096.0;

MaterialPixel vertexMain(OutlineVertex input) {
#ifdef SKINNED
    const uint row = 3 * min(input.bones.x, 127u);
#else
    const uint row = 0;
#endif
    MaterialPixel output;
    const float3 world = throughRows(input.position.xyz, 1.0, row);
    const float3 normal = throughRows(input.normal, 0.0, row);
    output.position = mul(float4(world, 1.0), mW2P);
    output.uv = input.position.xz * fOLSSTexScaler;
    output.position.z += kBehind * output.position.w;
    // The normal's direction on the screen: the derivative of the projected position x / w, y / w
    // along the placed normal (its length is of no account, w is positive in front of the camera).
    const float4 along = mul(float4(normal, 0.0), mW2P);
    float2 across = along.xy * output.position.w - output.position.xy * along.w;
    const float length2 = dot(across, across);
    if (length2 <= 0.0)
        return output;
    across *= rsqrt(length2);
    // The faces the hull draws look away from the eye, and so do their normals, but for a sheet
    // drawn from both sides over shared corners: its far side carries the near side's normal, which
    // looks at the eye. Pushed that way the far side would slide over the sheet where the sheet
    // runs away from the eye, nearer than the sheet there; pushed the other way it slides behind
    // it and shows only past the sheet's edge.
    if (dot(normal, vEye.xyz - world) > 0.0)
        across = -across;
    const float decay = saturate(1.0 - output.position.w * fOLZDecayRatio);
    const float thickness =
        lerp(vOLIntensity.x, vOLIntensity.y, decay) * lerp(1.0, decay, fOLThicknessConstantRatio);
    output.position.xy +=
        across * float2(thickness * fAdjByAspect, thickness) * vScreenSizeInverse * vOLAParams.x * output.position.w;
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
