// The deferred lighting passes (the four lighting files): the vertex program draws the full-screen
// triangle from the vertex id and gives each pixel its places in the shadow cascades
// (cascadePlacesOfVertex); the pixel program reads the albedo, the specular colour, the
// world-space normal and the glow from G-buffer inputs 0 to 3 (t5 to t8) at the pixel's own texel,
// rebuilds the world position from the scene depth at t4 through the camera's projection-to-world
// (the vertex program's inverse of mW2P, the matrix the class gives as mP2W) for the eye
// direction, lights the surface with the first directional light and the ambient light of the pass's light set, adds
// the diffuse indirect light the indirect pass left in the sixth input (t12: the ambient maps'
// diffuse light and the light propagation's bounce), the ambient maps' specular light and the glow;
// the main light reaches the surface as far as the shadow cascades (t0 to t3, or as many of them
// as SHADOW_CASCADES names) let it; the point
// lights its cluster lists (t16 to t19) add theirs. Pixels the G-buffer holds no surface at (normal
// alpha 0) come out black. The river's lighting file (REFRACTION) also looks through the water: its
// refraction accessory binds the scene as it was before the river was drawn (t11), and each lit
// water pixel shows that copy, moved by the tilt of its normal in proportion to 1 - 1/n, under its
// own light, of which the river's G-buffer program keeps the share in the albedo's alpha (one less
// the river's transparency). Nothing writes the accessory's refractive index for this pass, so an
// index below 1 (the row as it starts) is taken as water's.
//
// The characters' lighting files (CHARACTER) light the toon characters through the indexed ramp
// accessory instead: the first directional light takes the ramp texel (usage kind 16, bound at t11)
// at its half-Lambert place on the pixel's normal, darkened towards the ramp's dark end by the
// shadow, and the ramp's rim light is added (toonMainLight).
//
// Every lighting file carries the occlusion accessory's "fOccAlbScl": the frame's screen-space
// occlusion (the seventh input, t13, 1 where nothing is occluded) darkens the albedo, and the
// indirect light the albedo took, that far (0 leaves them, 1 takes the occlusion whole). An empty
// seventh input, a frame without occlusion, occludes nothing.
#define ACCESSORY_AMBIENT_OCCLUSION
#ifdef CHARACTER
#define ACCESSORY_INDEXED_RAMP
#define RAMP_TEXTURE_REGISTER t11
#define RAMP_SAMPLER_REGISTER s11
#endif
#define LIGHTING_PASS
#include "GBuffer.hlsli"
#include "PhysicallyBased.hlsli"

cbuffer DeferredShading : register(b1) {
    row_major float4x4 mP2W;
    row_major float4x4 mV2W;
};

// The inputs are screen-sized: each pixel loads its own texel, no sampler is read.
Texture2D sDepth : register(t4);
#ifdef STORAGE_READS
// Compiled with explicit bindings, the G-buffer inputs are read as storage images at their texture
// slots' bindings (16 + N): the software rasterizer loads such a texel with a few address
// instructions instead of the sampler's fetch. The render resources make those targets for
// unordered access; a storage image's declared format must match its view's. The albedo and the
// specular colour are in the display colour format, blue first, which no storage format names:
// the device views them red first over the same bytes, so their red and blue come swapped and
// BLUE_FIRST_AT swaps them back. The normal has four 16-bit unsigned normalised channels, the glow
// four 16-bit floats. The depth cannot be a storage image.
[[vk::binding(21)]] [[spv::format_rgba8]] RWTexture2D<float4> sGBuffer0 : register(t5);
[[vk::binding(22)]] [[spv::format_rgba8]] RWTexture2D<float4> sGBuffer1 : register(t6);
[[vk::binding(23)]] [[spv::format_rgba16]] RWTexture2D<float4> sGBuffer2 : register(t7);
[[vk::binding(24)]] [[spv::format_rgba16f]] RWTexture2D<float4> sGBuffer3 : register(t8);
#define GBUFFER_STORAGE_AT(input, texel) input[(texel).xy]
#define BLUE_FIRST_AT(input, texel) input[(texel).xy].bgra
#else
Texture2D sGBuffer0 : register(t5);
Texture2D sGBuffer1 : register(t6);
Texture2D sGBuffer2 : register(t7);
Texture2D sGBuffer3 : register(t8);
#define GBUFFER_STORAGE_AT(input, texel) input.Load(texel)
#define BLUE_FIRST_AT(input, texel) input.Load(texel)
#endif
Texture2D sIndirect : register(t12);
Texture2D sOcclusion : register(t13);

#ifdef REFRACTION
cbuffer Refraction : register(b9) {
    float3 vCameraPos;
    float3 vCameraDir;
    float3 vCameraViewX;
    float3 vCameraViewY;
    float2 vD2Z;
    float4 mRrW2T[3];
    float fRrRefractiveIndex;
    float fRrTransparency;
};
Texture2D sScene : register(t11);

// How far, in pixels, a normal tilted all the way moves the look-up into the scene copy at a
// refractive index of 2.
static const float kRefractionShiftPixels = 16.0;
static const float kWaterRefractiveIndex = 1.33299;
#endif

// The share of the albedo the occlusion leaves at the texel.
float albedoOcclusion(int2 texel) {
    uint width = 0;
    uint height = 0;
    sOcclusion.GetDimensions(width, height);
    if (width == 0 || height == 0)
        return 1.0;
    const float occlusion = sOcclusion.Load(int3(min(texel, int2(width, height) - 1), 0)).r;
    return lerp(1.0, saturate(occlusion), saturate(fOccAlbScl));
}

// The world position is linear in the homogeneous clip position too: the vertex program gives its
// corner's at depth 0 (worldAt, interpolated), and it changes with the depth by the third row of
// the projection-to-world.
struct LightingPixel {
    float4 position : SV_Position;
    float4 worldAt : TEXCOORD0;
    CascadePlaces cascades;
};

LightingPixel vertexMain(uint id : SV_VertexID) {
    const MaterialPixel screen = fullScreenVertex(id);
    const float4x4 projectionToWorld = inverseOf(mW2P);
    LightingPixel output;
    output.position = screen.position;
    output.worldAt = mul(float4(screen.position.xy, 0.0, 1.0), projectionToWorld);
    output.cascades = cascadePlacesOfVertex(screen.position.xy, projectionToWorld);
    return output;
}

float4 pixelMain(LightingPixel input) : SV_Target0 {
    const int3 texel = int3(input.position.xy, 0);
    const float3 normal = unpackGBufferNormal(GBUFFER_STORAGE_AT(sGBuffer2, texel));
    if (dot(normal, normal) == 0.0)
        return float4(0.0, 0.0, 0.0, 1.0);
    const float4 stored = BLUE_FIRST_AT(sGBuffer0, texel);
    const float occlusion = albedoOcclusion(texel.xy);
    const float4 albedo = float4(stored.rgb * occlusion, stored.a);
    const float3 specular = BLUE_FIRST_AT(sGBuffer1, texel).rgb;
    const float depth = sDepth.Load(texel).r;
    const float4 world = input.worldAt + depth * mP2W[2];
    const float3 position = world.w != 0.0 ? world.xyz / world.w : 0.0;
    const float3 toEye = world.w != 0.0 ? vEye.xyz - position : 0.0;
    const float eyeLength2 = dot(toEye, toEye);
    const float3 eyeDirection = eyeLength2 > 0.0 ? toEye * rsqrt(eyeLength2) : normal;
    const float reach = world.w != 0.0 ? mainLightReach(input.cascades, depth, world.w) : 1.0;
#ifdef CHARACTER
    const float3 direct = toonMainLight(albedo.rgb, specular, normal, eyeDirection, reach);
#else
    const float3 direct = mainLight(albedo.rgb, specular, normal, eyeDirection, reach);
#endif
    const float3 lit =
        direct + sIndirect.Load(texel).rgb * occlusion + physicallyBasedMapSpecular(normal) +
        GBUFFER_STORAGE_AT(sGBuffer3, texel).rgb +
        (world.w != 0.0 ? clusterLights(texel.xy, depth, position, albedo.rgb, specular, normal, eyeDirection) : 0.0);
#ifdef REFRACTION
    uint width = 0;
    uint height = 0;
    sScene.GetDimensions(width, height);
    const float index = fRrRefractiveIndex >= 1.0 ? fRrRefractiveIndex : kWaterRefractiveIndex;
    const float bend = 1.0 - 1.0 / index;
    const int2 shift = int2(round(float2(normal.x, -normal.z) * bend * 2.0 * kRefractionShiftPixels));
    const int2 behindAt = clamp(texel.xy + shift, int2(0, 0), int2(width, height) - 1);
    const float3 behind = sScene.Load(int3(behindAt, 0)).rgb;
    return float4(lerp(behind, lit, saturate(albedo.a)), 1.0);
#else
    return float4(lit, 1.0);
#endif
}
