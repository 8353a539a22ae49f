// The height fog: the vertex program places the plane at the fog's start depth and carries the
// view ray; the pixel program rebuilds the view position from the scene depth at t0, turns it to
// world space and fades the scene colour at t1 into the fog colours of its two layers by their
// height parameters. The texture-coordinate offset moves both reads alike.
//
// vP2V holds the depth's linearisation and the ray's scales as the engine writes them: (A, B,
// tan(fov / 2) x aspect, tan(fov / 2)), where a depth-buffer value z lies at the view distance
// B / (-A - z) (for an ordinary and a reversed depth range alike); the view looks down -z. mV2W
// is the inverse view, stored as rows for row vectors. The layer tables hold four entries, but the
// fog has two layers: the engine writes only the first two, and the others stay without colour.
//
// hfogParams and hfogFadeIn are (scale, offset) pairs that map a layer's start height, and the
// fade-in's start distance, to 0 and its end to 1: a layer's density is saturate(h x scale +
// offset) at the world height h, the fade saturate(d x scale + offset) at the view distance d.
// With the fade-in off the engine writes (1, 0), which fades nothing in beyond a unit's distance.
#include "Material.hlsli"

cbuffer HeightFog : register(b1) {
    float hfogStart;
    float4 vP2V;
    row_major float4x4 mV2W;
    float2 hfogFadeIn;
    float2 hfogParams[4];
    float4 hfogColors[4];
    float2 uvOffset;
};

Texture2D sDepth : register(t0);
SamplerState sDepthSampler : register(s0);
Texture2D sColor : register(t1);
SamplerState sColorSampler : register(s1);

struct FogPixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float3 ray : TEXCOORD1;
};

FogPixel vertexMain(MaterialVertex input) {
    FogPixel output;
    output.position = float4(input.position.xy, hfogStart, 1.0);
    output.uv = input.position.xy * float2(0.5, -0.5) + 0.5 + uvOffset;
    output.ray = float3(input.position.xy * vP2V.zw, -1.0);
    return output;
}

// The fog's layers: entries 0 and 1 of the layer tables.
static const int kLayers = 2;

float4 pixelMain(FogPixel input) : SV_Target0 {
    // Both inputs are the target's size: each pixel reads its own texel of each, as it is (the one
    // a nearest read would pick, clamped to the edges), found once for the two reads.
    uint width, height;
    sDepth.GetDimensions(width, height);
    const int2 size = int2(max(width, 1u), max(height, 1u));
    const int3 texel = int3(clamp(int2(floor(input.uv * float2(size))), int2(0, 0), size - 1), 0);
    const float depth = sDepth.Load(texel).r;
    // The distance along the view axis (-A lies outside the depth range, so this never divides
    // by zero).
    const float viewZ = vP2V.y / (-vP2V.x - depth);
    const float3 world = mul(float4(input.ray * viewZ, 1.0), mV2W).xyz;
    const float4 scene = sColor.Load(texel);
    float3 colour = scene.rgb;
    const float fade = saturate(viewZ * hfogFadeIn.x + hfogFadeIn.y);
    // Each layer by its own constant index: a loop counter indexing the layer arrays is, to the
    // rasterizer, a value of each pixel, and it reads the constants once a pixel rather than once
    // a draw. A layer of no fog (colour alpha 0) leaves the colour as it is.
    [unroll] for (int layer = 0; layer < kLayers; ++layer) {
        const float density = saturate(world.y * hfogParams[layer].x + hfogParams[layer].y) * fade;
        const float weight = hfogColors[layer].a != 0.0 ? density * hfogColors[layer].a : 0.0;
        colour = lerp(colour, hfogColors[layer].rgb, weight);
    }
    return float4(colour, scene.a);
}
