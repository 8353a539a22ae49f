// The depth pass of the casters: the position placed through the draw's local-to-world (SKINNED:
// through its bones' rows of the palette, blended by its weights; TEXTURED: with the vertex's own
// texture coordinates) and the pass's world-to-projection
// (the light's in a shadow pass). The pixel program writes the depth it lands at (with a slope
// bias) into colour target 0 as well, so a shadow map kept in a single-channel float colour target
// holds the casters' light depth (a depth-only pass has no colour target and keeps only the depth
// buffer's). The
// alpha-tested program (ALPHA_TESTED) first tests the diffuse texture's alpha against the "atest"
// threshold the shader writes; a material without one is drawn whole. The shadow-map shaders' class
// writes no threshold (SHADOW_MAP): their alpha-tested program takes a fixed one, since a constant
// no row writes holds what another program left in its place.
#include "GBuffer.hlsli"

#ifdef SHADOW_MAP
static const float atest = 0.5;
#else
cbuffer WriteDepth : register(b1) {
    float atest;
};
#endif

#ifdef ALPHA_TESTED
Texture2D sDiffuse : register(t0);
SamplerState sDiffuseSampler : register(s0);
#endif

#ifdef SKINNED
// A character's vertex carries its texture coordinates (as the toon programs read them), which the
// alpha test samples the diffuse texture at.
struct DepthVertex {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    uint4 bones : BLENDINDICES;
    float4 weights : BLENDWEIGHT;
};

MaterialPixel vertexMain(DepthVertex input) {
    MaterialPixel output;
    output.position = mul(float4(placeOnBones(input.position.xyz, input.bones, input.weights), 1.0), mW2P);
    output.uv = input.uv;
    return output;
}
#elif defined(TEXTURED)
// A placed object's vertex with its texture coordinates, which the alpha test samples the diffuse
// texture at (its position's x and z are no coordinates on the texture).
struct DepthVertex {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

MaterialPixel vertexMain(DepthVertex input) {
    MaterialPixel output;
    output.position = mul(float4(placeInWorld(input.position.xyz), 1.0), mW2P);
    output.uv = input.uv;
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
