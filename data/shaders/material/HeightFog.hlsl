// The height fog: the vertex program places the plane at the fog's start depth and carries the
// view ray; the pixel program rebuilds the view distance from the scene depth at t0, the world
// height from it and the ray, and fades the scene colour at t1 into the fog colours of its two
// layers by their height parameters. The texture-coordinate offset moves both reads alike.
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

// The vertex stage's rows.
cbuffer HeightFog : register(b1) {
    float hfogStart;
    float4 vP2V;
    float2 uvOffset;
};

// The pixel stage's rows: the engine writes them into the vertex program's block of this name,
// and the vertex program hands them on.
cbuffer PixelStage : register(b2) {
    row_major float4x4 mV2W;
    float2 hfogFadeIn;
    float2 hfogParams[4];
    float4 hfogColors[4];
};

Texture2D sDepth : register(t0);
SamplerState sDepthSampler : register(s0);
#ifdef STORAGE_READS
// Compiled with explicit bindings, the scene colour is read as a storage image at its texture
// slot's binding (16 + 1): the software rasterizer loads a texel of a format wider than 8 bits a
// channel that way with a few address instructions, where a texture's fetch takes a slow path for
// each texel. The scene colour is packed 11-11-10 float (a storage image's declared format must
// match its view's): its alpha loads as 1, as a texture's fetch gives it. The depth is a depth
// format, which has no storage view, and stays a texture.
[[vk::binding(17)]] [[spv::format_r11fg11fb10f]] RWTexture2D<float4> sColor : register(t1);
#define SCENE_AT(texel) sColor[(texel).xy]
#else
Texture2D sColor : register(t1);
SamplerState sColorSampler : register(s1);
#define SCENE_AT(texel) sColor.Load(texel)
#endif

// The pixel program reads no constants: on the software rasterizer a constant read in a pixel
// program is made for each pixel of a group, where the vertex program's values reach the pixels
// as interpolants, a flat one as cheaply as a plain register. So the vertex program hands on the
// draw's values (its own rows and the pixel stage's) as flat interpolants, and with them the view
// ray's share of the world height: the pixel's world height is its view distance times the ray's
// height per unit of distance (the dot product of the ray with the inverse view's height column,
// as linear across the screen as the ray) plus the eye's height.
struct FogPixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float rayHeight : TEXCOORD1;
    // vP2V.xy (the depth's linearisation), then the fade-in's scale and offset.
    nointerpolation float4 depthAndFade : TEXCOORD2;
    // The layers' height parameters: layer 0's in xy, layer 1's in zw.
    nointerpolation float4 layerHeights : TEXCOORD3;
    nointerpolation float4 layerColour0 : TEXCOORD4;
    nointerpolation float4 layerColour1 : TEXCOORD5;
    nointerpolation float eyeHeight : TEXCOORD6;
};

FogPixel vertexMain(MaterialVertex input) {
    FogPixel output;
    output.position = float4(input.position.xy, hfogStart, 1.0);
    output.uv = input.position.xy * float2(0.5, -0.5) + 0.5 + uvOffset;
    const float3 ray = float3(input.position.xy * vP2V.zw, -1.0);
    output.rayHeight = dot(ray, float3(mV2W[0][1], mV2W[1][1], mV2W[2][1]));
    output.eyeHeight = mV2W[3][1];
    output.depthAndFade = float4(vP2V.xy, hfogFadeIn);
    output.layerHeights = float4(hfogParams[0], hfogParams[1]);
    output.layerColour0 = hfogColors[0];
    output.layerColour1 = hfogColors[1];
    return output;
}

// One layer over the colour: its density by its height's (scale, offset), faded in by distance, at
// its colour's strength. A layer of no fog (colour alpha 0) leaves the colour as it is.
float3 fogLayer(float3 colour, float height, float fade, float2 heights, float4 fog) {
    const float density = saturate(height * heights.x + heights.y) * fade;
    const float weight = fog.a != 0.0 ? density * fog.a : 0.0;
    return lerp(colour, fog.rgb, weight);
}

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
    const float viewZ = input.depthAndFade.y / (-input.depthAndFade.x - depth);
    const float worldHeight = input.rayHeight * viewZ + input.eyeHeight;
    const float4 scene = SCENE_AT(texel);
    // A pixel at either end of the depth range is one no surface was drawn over: the sky, which
    // lies at no distance the fog could rebuild a height from (at the far plane a ray below the
    // horizon would reach far under the ground and take every layer's full strength, a flat band
    // between the horizon and the land's far edge). It keeps its colour: the sky program already
    // lays its own scattering mist along the horizon, which the far ground's mist fades into.
    if (depth <= 0.0 || depth >= 1.0)
        return scene;
    const float fade = saturate(viewZ * input.depthAndFade.z + input.depthAndFade.w);
    float3 colour = fogLayer(scene.rgb, worldHeight, fade, input.layerHeights.xy, input.layerColour0);
    colour = fogLayer(colour, worldHeight, fade, input.layerHeights.zw, input.layerColour1);
    return float4(colour, scene.a);
}
