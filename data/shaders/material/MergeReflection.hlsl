// The reflection merge, drawn additively over the lit scene as the screen's triangle from the
// vertex id (the pass draws three vertices with no vertex buffer). Each pixel adds the
// screen-space reflection at t0 (its colour, and in alpha the weight its fades left it), the
// weight scaled and offset by vMerge.xy, in proportion to the surface's reflectance: the specular
// colour of G-buffer input 1 raised towards white as the eye looks along the surface (Schlick's
// term of the angle between the eye's direction and the world normal of G-buffer input 2, its rise
// taken in with the specular colour up to a plain dielectric's reflectance, so that a surface with
// no specular colour mirrors nothing). The eye's direction comes from the pixel's world position,
// rebuilt from the scene depth at t4 through mP2W, to the camera's place, the last row of mV2W.
// The reflection stands in for the ambient specular light, so it takes the ambient specular scale
// of the record the pass loaded (vAmbParam.y in vAmbSpcScl's colour, as the lighting's ambient
// maps do). Pixels without a surface (normal alpha 0) add nothing. The alpha written is the weight
// through vMerge.zw.
// REACH_TILES builds the vertex program that draws the merge over the tile quads of the
// reflection's reach mask instead (tileVertexMain, six vertices a 16 x 16 tile, a tile of mask 0
// folded to a point): outside those tiles every reflection texel a pixel filters has alpha 0, so
// with vMerge.y at 0 its weight is 0 and it adds nothing there. Its pixels get the same rows.
#define PIXEL_ROWS_FROM_VERTEX
#include "PhysicallyBased.hlsli"
#ifdef REACH_TILES
#include "../ReachTile.hlsli"
#endif

// The pixel stage's rows of the merge, the family's ambient rows with them: the engine writes them
// into the vertex program's block of this name, and the vertex program hands them on.
cbuffer PixelStage : register(b1) {
    row_major float4x4 mP2W;
    row_major float4x4 mV2W;
    float4 vMerge;
    PHYSICALLY_BASED_AMBIENT_ROWS
};

static const float kDielectricReflectance = 0.04;

Texture2D sReflection : register(t0);
SamplerState sReflectionSampler : register(s0);
// The depth and the G-buffer inputs are screen-sized: each pixel loads its own texel.
Texture2D sDepth : register(t4);
#ifdef STORAGE_READS
// Compiled with explicit bindings, the G-buffer inputs are read as storage images at their texture
// slots' bindings (16 + N): the software rasterizer loads such a texel with a few address
// instructions instead of the sampler's fetch. The render resources make those targets for
// unordered access; a storage image's declared format must match its view's. The specular colour
// is in the display colour format, blue first, which no storage format names: the device views it
// red first over the same bytes, so its red and blue come swapped and are swapped back. The normal
// has four 16-bit unsigned normalised channels. The depth cannot be a storage image.
[[vk::binding(22)]] [[spv::format_rgba8]] RWTexture2D<float4> sGBuffer1 : register(t6);
[[vk::binding(23)]] [[spv::format_rgba16]] RWTexture2D<float4> sGBuffer2 : register(t7);
#define SPECULAR_AT(texel) sGBuffer1[(texel).xy].bgr
#define NORMAL_AT(texel) sGBuffer2[(texel).xy]
#else
Texture2D sGBuffer1 : register(t6);
Texture2D sGBuffer2 : register(t7);
#define SPECULAR_AT(texel) sGBuffer1.Load(texel).rgb
#define NORMAL_AT(texel) sGBuffer2.Load(texel)
#endif

// On the software rasterizer a constant read in a pixel program is made for each pixel of a group,
// where a flat interpolant is a register: the vertex program hands the draw's rows on as flat
// interpolants, the ambient specular scale already in its colour.
struct MergePixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    // The rows of mP2W.
    nointerpolation float4 projectionToWorld0 : TEXCOORD1;
    nointerpolation float4 projectionToWorld1 : TEXCOORD2;
    nointerpolation float4 projectionToWorld2 : TEXCOORD3;
    nointerpolation float4 projectionToWorld3 : TEXCOORD4;
    // The camera's place (the last row of mV2W) in xyz.
    nointerpolation float4 eye : TEXCOORD5;
    nointerpolation float4 merge : TEXCOORD6;
    // vAmbParam.y x vAmbSpcScl.rgb.
    nointerpolation float3 specularScale : TEXCOORD7;
};

// The draw's rows, handed on as flat interpolants.
void handOnRows(inout MergePixel output) {
    output.projectionToWorld0 = mP2W[0];
    output.projectionToWorld1 = mP2W[1];
    output.projectionToWorld2 = mP2W[2];
    output.projectionToWorld3 = mP2W[3];
    output.eye = mV2W[3];
    output.merge = vMerge;
    output.specularScale = vAmbParam.y * vAmbSpcScl.rgb;
}

#ifdef REACH_TILES
// The reach mask (one texel a tile) and the tiles' constants: the screen's size in pixels and the
// mask's width in tiles, as the mark's tile quads take them, at a slot no other program declares
// (the engine leaves its buffer bound there).
Texture2D<float> reachMask : register(t0);
cbuffer ReachTiles : register(b13) {
    float2 reachScreen;
    uint reachMaskWidth;
    uint reachPad;
};

MergePixel tileVertexMain(uint id : SV_VertexID) {
    const uint2 tile = reachTileOf(id, reachMaskWidth);
    const float2 pixel = reachTilePixel(id, tile, reachMask.Load(int3(tile, 0)) != 0.0, reachScreen);
    MergePixel output;
    output.position = reachTileClipPosition(pixel, reachScreen);
    output.uv = pixel / reachScreen;
    handOnRows(output);
    return output;
}
#else
MergePixel vertexMain(uint id : SV_VertexID) {
    const MaterialPixel corner = fullScreenVertex(id);
    MergePixel output;
    output.position = corner.position;
    output.uv = corner.uv;
    handOnRows(output);
    return output;
}
#endif

// The reflected light a pixel adds: its reflection in proportion to the surface's reflectance.
float3 reflectedLight(float3 specular, float4 packed, float4 world, float4 reflection, float weight, float3 eye,
                      float3 scale) {
    const float3 normal = normalize(packed.xyz * 2.0 - 1.0);
    const float3 toEye = eye - world.xyz / world.w;
    const float eyeLength2 = dot(toEye, toEye);
    const float facing = eyeLength2 > 0.0 ? saturate(dot(normal, toEye * rsqrt(eyeLength2))) : 1.0;
    // A rough surface keeps the grazing rise of Schlick's term from showing as a mirror: the rise
    // comes in with the specular colour up to a plain dielectric's reflectance at normal incidence
    // (0.04), so a surface with no specular colour (the grass, bare ground) reflects nothing.
    const float gloss = saturate(max(specular.r, max(specular.g, specular.b)) / kDielectricReflectance);
    const float3 reflectance = specular + (1.0 - specular) * pow(1.0 - facing, 5.0) * gloss;
    return reflection.rgb * reflectance * scale * weight;
}

float4 pixelMain(MergePixel input) : SV_Target0 {
    const int3 texel = int3(input.position.xy, 0);
    const float4 packed = NORMAL_AT(texel);
    if (packed.a <= 0.0)
        return 0.0;
    const float4 merge = input.merge;
    const float4 reflection = sReflection.SampleLevel(sReflectionSampler, input.uv, 0);
    const float weight = saturate(reflection.a * merge.x + merge.y);
    const float4x4 projectionToWorld = float4x4(input.projectionToWorld0, input.projectionToWorld1,
                                                input.projectionToWorld2, input.projectionToWorld3);
    const float4 world =
        mul(float4(input.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), sDepth.Load(texel).r, 1.0), projectionToWorld);
    if (world.w == 0.0)
        return 0.0;
    const float3 specular = SPECULAR_AT(texel);
    // Most pixels add nothing: a weight of 0 leaves nothing of the reflection, and a surface with
    // no specular colour reflects nothing. A group of pixels runs both sides of a branch, but
    // leaves a loop as soon as none of them is in it: the reflected light is worked out in a loop
    // run once where there is something to add and not at all elsewhere, so a group with nothing
    // to add skips it.
    float3 added = 0.0;
    for (int once = weight > 0.0 && any(specular > 0.0) ? 1 : 0; once > 0; --once)
        added = reflectedLight(specular, packed, world, reflection, weight, input.eye.xyz, input.specularScale);
    return float4(added, weight * merge.z + merge.w);
}
