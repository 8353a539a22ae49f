// The depth pass of the casters: the position placed through the draw's local-to-world (SKINNED:
// through its bones' rows of the palette, blended by its weights) and the pass's world-to-projection
// (the light's in a shadow pass). The pixel program writes the depth it lands at (with a slope
// bias) into colour target 0 as well, so a shadow map kept in a single-channel float colour target
// holds the casters' light depth (a depth-only pass has no colour target and keeps only the depth
// buffer's). The
// alpha-tested program (ALPHA_TESTED) first tests the diffuse texture's alpha against the "atest"
// threshold the shader writes; a material without one is drawn whole.
#include "GBuffer.hlsli"

cbuffer WriteDepth : register(b1) {
    float atest;
};

#ifdef ALPHA_TESTED
Texture2D sDiffuse : register(t0);
SamplerState sDiffuseSampler : register(s0);
#endif

#ifdef SKINNED
struct DepthVertex {
    float4 position : POSITION;
    uint4 bones : BLENDINDICES;
    float4 weights : BLENDWEIGHT;
};

float3 placeOnBone(float3 position, uint bone) {
    const float4 local = float4(position, 1.0);
    const uint row = 3 * min(bone, 127u);
    return float3(dot(local, mL2W[row]), dot(local, mL2W[row + 1]), dot(local, mL2W[row + 2]));
}

// The vertex follows its four bones, weighted (scaled to sum to one); all-zero weights follow the
// first bone.
float3 placeOnBones(float3 position, uint4 bones, float4 weights) {
    const float total = dot(weights, float4(1.0, 1.0, 1.0, 1.0));
    if (total <= 0.0)
        return placeOnBone(position, bones.x);
    float3 placed = float3(0.0, 0.0, 0.0);
    for (uint k = 0; k < 4; ++k)
        if (weights[k] > 0.0)
            placed += placeOnBone(position, bones[k]) * (weights[k] / total);
    return placed;
}

MaterialPixel vertexMain(DepthVertex input) {
    MaterialPixel output;
    output.position = mul(float4(placeOnBones(input.position.xyz, input.bones, input.weights), 1.0), mW2P);
    output.uv = input.position.xz;
    return output;
}
#else
MaterialPixel vertexMain(MaterialVertex input) {
    return placeMaterialVertexInWorld(input);
}
#endif

float4 pixelMain(MaterialPixel input) : SV_Target0 {
#ifdef ALPHA_TESTED
    // A material without a diffuse texture has no alpha to test: it is drawn whole.
    uint width = 0;
    uint height = 0;
    sDiffuse.GetDimensions(width, height);
    if (width > 0)
        clip(sDiffuse.Sample(sDiffuseSampler, input.uv).a * cDiff.a - atest);
#endif
    // The rasterizer's depth bias moves only the depth buffer's value, so the colour gets a slope
    // bias of its own: a face seen edge-on from the light is pushed back by the depth it spans
    // across its texels, which keeps the surfaces it lights from shadowing themselves.
    const float slope = max(abs(ddx(input.position.z)), abs(ddy(input.position.z)));
    const float depth = input.position.z + 2.0 * slope;
    return float4(depth, depth, depth, 1.0);
}
