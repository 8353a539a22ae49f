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
//
// The pixel program reads no constants: on the software rasterizer a constant read in a pixel
// program is made for every pixel of a group, where a flat interpolant is a register. The draw's
// pixel-stage rows (the class's, the physically based family's, the accessories' and the shadow
// cascades' system rows) are declared in the vertex program's pixel-stage block, which the engine
// fills from the same rows at each upload, and the vertex program hands them on as flat
// interpolants (LightingRows), with what follows from them alone worked out once for the draw (the
// direction towards the light, the ramp's row, the occlusion's share, the water's bend).
#define ACCESSORY_AMBIENT_OCCLUSION
#ifdef CHARACTER
#define ACCESSORY_INDEXED_RAMP
#define RAMP_TEXTURE_REGISTER t11
#define RAMP_SAMPLER_REGISTER s11
#endif
#define LIGHTING_PASS
#define PIXEL_ROWS_FROM_VERTEX
#include "GBuffer.hlsli"
#include "PhysicallyBased.hlsli"

// The pixel stage's rows: the engine writes them into the vertex program's block of this name.
cbuffer PixelStage : register(b1) {
    row_major float4x4 mP2W;
    row_major float4x4 mV2W;
    // The physically based family's.
    float4 vAmbParam;
    float4 vAmbOccRat;
    float4 vAmbSpcWgt[2];
    int nAmbSpcNum;
    float4 vAmbDifScl;
    float4 vAmbSpcScl;
    // The cascaded shadow mapper's.
    float4 vS2VZ;
    float4 vSMDF;
    float4 vSMOf[4];
    // The occlusion and cluster light list accessories'.
    float fOccAlbScl;
    int nClstPtch[2];
    float4 vClstZPrm;
    float2 vFadeDist;
#ifdef CHARACTER
    // The indexed ramp accessory's.
    float2 spScale;
    int rampIndex;
    int rampTexHeight;
    float2 maskRotCS;
    float maskScale;
    float maskFade;
    float2 maskUVOst;
    int indexedRampMode;
    float2 rampCoeAdj;
    float IRDFade;
    float occThresForIRShadow;
    float IRShadowFade;
    float2 IRLocalLightParam;
    float2 rampCoordRange;
    float IRAFade;
    float4 rampRimPackedParams[2];
    float2 rampCoordScaler;
    float rampRimThres;
#endif
#ifdef REFRACTION
    // The refraction accessory's.
    float3 vCameraPos;
    float3 vCameraDir;
    float3 vCameraViewX;
    float3 vCameraViewY;
    float2 vD2Z;
    float4 mRrW2T[3];
    float fRrRefractiveIndex;
    float fRrTransparency;
#endif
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
// The indirect light (four 16-bit floats, the pixel's own texel) is loaded the same way; the
// targets it comes from (the render resources' and the river's) are made for unordered access.
[[vk::binding(28)]] [[spv::format_rgba16f]] RWTexture2D<float4> sIndirect : register(t12);
#define INDIRECT_AT(texel) sIndirect[(texel).xy]
#else
Texture2D sGBuffer0 : register(t5);
Texture2D sGBuffer1 : register(t6);
Texture2D sGBuffer2 : register(t7);
Texture2D sGBuffer3 : register(t8);
#define GBUFFER_STORAGE_AT(input, texel) input.Load(texel)
#define BLUE_FIRST_AT(input, texel) input.Load(texel)
Texture2D sIndirect : register(t12);
#define INDIRECT_AT(texel) sIndirect.Load(texel)
#endif
#if defined(STORAGE_READS) && !defined(SAMPLED_OCCLUSION)
// The occlusion (four 8-bit channels, red first, made for unordered access by the occlusion
// renderer) is loaded as a storage image too: the sampler's texel fetch does more work for each
// pixel than a storage load of the same texel. A frame without occlusion leaves the slot empty,
// whose size then reads as zero. SAMPLED_OCCLUSION keeps the sampler's fetch, for the benchmark
// that sets the two forms side by side.
[[vk::binding(29)]] [[spv::format_rgba8]] RWTexture2D<float4> sOcclusion : register(t13);
#define OCCLUSION_AT(texel) sOcclusion[texel]
#else
Texture2D sOcclusion : register(t13);
#define OCCLUSION_AT(texel) sOcclusion.Load(int3(texel, 0))
#endif

#ifdef REFRACTION
Texture2D sScene : register(t11);

// How far, in pixels, a normal tilted all the way moves the look-up into the scene copy at a
// refractive index of 2.
static const float kRefractionShiftPixels = 16.0;
static const float kWaterRefractiveIndex = 1.33299;
#endif

// The draw's rows as the pixels take them.
struct LightingRows {
    // The projection-to-world's third row: how the world position moves with the depth.
    nointerpolation float4 worldPerDepth : ROWS_WORLD_PER_DEPTH;
    // The eye's place in xyz; in w the share of the occlusion the albedo takes (fOccAlbScl, 0 to 1).
    nointerpolation float4 eyeAndOcclusion : ROWS_EYE;
    // The ambient light, the direction towards the first directional light and its colour in xyz;
    // the river's lighting keeps its look-through's bend (1 - 1 / n) in the ambient's w.
    nointerpolation float4 ambient : ROWS_AMBIENT;
    nointerpolation float4 toLight : ROWS_TO_LIGHT;
    nointerpolation float4 lightColour : ROWS_LIGHT_COLOUR;
    CascadeRows cascades;
    AmbientMapRows maps;
    ClusterRows clusters;
#ifdef CHARACTER
    RampRows ramp;
#endif
};

// The world position is linear in the homogeneous clip position too: the vertex program gives its
// corner's at depth 0 (worldAt, interpolated), and it changes with the depth by the third row of
// the projection-to-world.
struct LightingPixel {
    float4 position : SV_Position;
    float4 worldAt : TEXCOORD0;
    CascadePlaces cascades;
    LightingRows rows;
};

LightingRows lightingRowsOfDraw() {
    LightingRows rows;
    rows.worldPerDepth = mP2W[2];
    rows.eyeAndOcclusion = float4(vEye.xyz, saturate(fOccAlbScl));
    rows.ambient = float4(ambLit.rgb, 0.0);
#ifdef REFRACTION
    // Nothing writes the accessory's refractive index for this pass: an index below 1 is water's.
    const float index = fRrRefractiveIndex >= 1.0 ? fRrRefractiveIndex : kWaterRefractiveIndex;
    rows.ambient.w = 1.0 - 1.0 / index;
#endif
    rows.toLight = float4(mainLightDirection(), 0.0);
    rows.lightColour = float4(litCol[0].rgb, 0.0);
    rows.cascades.lookup = vS2VZ;
    rows.cascades.splits = vSMDF;
    rows.cascades.square0 = vSMOf[0];
    rows.cascades.square1 = vSMOf[1];
    rows.cascades.square2 = vSMOf[2];
    rows.cascades.square3 = vSMOf[3];
    rows.maps = ambientMapRowsOf(vAmbParam, vAmbSpcWgt[0], nAmbSpcNum, vAmbDifScl, vAmbSpcScl);
    // No tiles down when the rows hold no usable tiling (none across, or fewer in a slice).
    const uint tilesX = uint(max(nClstPtch[0], 0));
    const uint perSlice = uint(max(nClstPtch[1], 0));
    const uint tilesY = tilesX == 0 || perSlice < tilesX ? 0 : perSlice / tilesX;
    rows.clusters.tiles = uint4(tilesX, tilesY, perSlice, 0);
    rows.clusters.depth = vClstZPrm;
    rows.clusters.fade = float4(vFadeDist, 0.0, 0.0);
#ifdef CHARACTER
    rows.ramp = rampRowsOf(rampCoordScaler, rampIndex, rampTexHeight, rampCoordRange, rampRimPackedParams[0],
                           rampRimPackedParams[1]);
#endif
    return rows;
}

LightingPixel vertexMain(uint id : SV_VertexID) {
    const MaterialPixel screen = fullScreenVertex(id);
    const float4x4 projectionToWorld = inverseOf(mW2P);
    LightingPixel output;
    output.position = screen.position;
    output.worldAt = mul(float4(screen.position.xy, 0.0, 1.0), projectionToWorld);
    output.cascades = cascadePlacesOfVertex(screen.position.xy, projectionToWorld);
    output.rows = lightingRowsOfDraw();
    return output;
}

// The share of the albedo the occlusion leaves at the texel.
float albedoOcclusion(int2 texel, float share) {
    uint width = 0;
    uint height = 0;
    sOcclusion.GetDimensions(width, height);
    if (width == 0 || height == 0)
        return 1.0;
    const float occlusion = OCCLUSION_AT(min(texel, int2(width, height) - 1)).r;
    return lerp(1.0, saturate(occlusion), share);
}

float4 pixelMain(LightingPixel input) : SV_Target0 {
    const LightingRows rows = input.rows;
    const int3 texel = int3(input.position.xy, 0);
    const float3 normal = unpackGBufferNormal(GBUFFER_STORAGE_AT(sGBuffer2, texel));
    if (dot(normal, normal) == 0.0)
        return float4(0.0, 0.0, 0.0, 1.0);
    const float4 stored = BLUE_FIRST_AT(sGBuffer0, texel);
    const float occlusion = albedoOcclusion(texel.xy, rows.eyeAndOcclusion.w);
    const float4 albedo = float4(stored.rgb * occlusion, stored.a);
    const float3 specular = BLUE_FIRST_AT(sGBuffer1, texel).rgb;
    const float depth = sDepth.Load(texel).r;
    const float4 world = input.worldAt + depth * rows.worldPerDepth;
    const float3 position = world.w != 0.0 ? world.xyz / world.w : 0.0;
    const float3 toEye = world.w != 0.0 ? rows.eyeAndOcclusion.xyz - position : 0.0;
    const float eyeLength2 = dot(toEye, toEye);
    const float3 eyeDirection = eyeLength2 > 0.0 ? toEye * rsqrt(eyeLength2) : normal;
    const float reach = world.w != 0.0 ? mainLightReach(input.cascades, rows.cascades, depth, world.w) : 1.0;
    MainLight light;
    light.ambient = rows.ambient.rgb;
    light.toLight = rows.toLight.xyz;
    light.colour = rows.lightColour.rgb;
#ifdef CHARACTER
    const float3 direct = toonMainLight(light, rows.ramp, albedo.rgb, specular, normal, eyeDirection, reach);
#else
    const float3 direct = mainLight(light, albedo.rgb, specular, normal, eyeDirection, reach);
#endif
    const float3 lit =
        direct + INDIRECT_AT(texel).rgb * occlusion + ambientMapSpecular(rows.maps, normal) +
        GBUFFER_STORAGE_AT(sGBuffer3, texel).rgb +
        (world.w != 0.0
             ? clusterLights(rows.clusters, texel.xy, depth, position, albedo.rgb, specular, normal, eyeDirection)
             : 0.0);
#ifdef REFRACTION
    uint width = 0;
    uint height = 0;
    sScene.GetDimensions(width, height);
    const float bend = rows.ambient.w;
    const int2 shift = int2(round(float2(normal.x, -normal.z) * bend * 2.0 * kRefractionShiftPixels));
    const int2 behindAt = clamp(texel.xy + shift, int2(0, 0), int2(width, height) - 1);
    const float3 behind = sScene.Load(int3(behindAt, 0)).rgb;
    return float4(lerp(behind, lit, saturate(albedo.a)), 1.0);
#else
    return float4(lit, 1.0);
#endif
}
