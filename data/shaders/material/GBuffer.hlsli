// The G-buffer the 3D materials write and the deferred lighting reads, with the system rows both
// use beside the material block: the draw's local-to-world, the eye, the material's specular
// colour and the lights.
//
// Target layout (the lighting passes bind G-buffer target i as input i):
//   0  albedo in rgb, the surface's coverage in alpha (the G-buffer's alpha test reads it);
//   1  the specular colour in rgb, alpha 1;
//   2  the world-space normal as n * 0.5 + 0.5 in rgb, alpha 1 where a surface was written (the
//      clear leaves 0), a 16-bit target;
//   3  the surface's glow in rgb, which the lighting adds unlit (a 16-bit target; zero but for the
//      materials whose emissive map lights them);
//   4  written as zero.
#ifndef GBUFFER_HLSLI
#define GBUFFER_HLSLI

#include "Material.hlsli"

#ifdef LIGHTING_PASS
// The lighting passes read the cluster light list accessory's rows (MaterialAccessories.hlsli,
// included below once the lighting file's other accessories are named).
#define ACCESSORY_CLUSTER_LIGHTS
#endif

// "mL2W" holds three float4 per matrix, the columns of its 4x3 local-to-world block; the first
// matrix places the draw. "vEye" is the camera's position, "cSpec" the material's specular colour.
// A program with its own constant buffer (OWN_CONSTANT_BUFFER) declares mL2W and vEye there and
// goes without the lights.
#ifndef OWN_CONSTANT_BUFFER
cbuffer SceneSystem : register(b4) {
    float4 mL2W[384];
    float4 vEye;
    float4 cSpec;
};

// The main lights of the lighting passes: the ambient light, the directions the directional
// lights travel and their colours (the directional lights come first in both arrays).
cbuffer SceneLights : register(b5) {
    float4 ambLit;
    float4 litDir[24];
    float4 litCol[32];
};
#endif

// A local position through the draw's first local-to-world block.
float3 placeInWorld(float3 position) {
    const float4 local = float4(position, 1.0);
    return float3(dot(local, mL2W[0]), dot(local, mL2W[1]), dot(local, mL2W[2]));
}

// A skinned vertex follows its bones: the draw's local-to-world holds three rows for each entry of
// the bone palette (at most 128), and the vertex is placed by each of its four bones' rows, blended
// by its weights (scaled to sum to one). A vertex whose weights are all zero follows its first bone.
float3 placeOnBone(float3 position, uint bone) {
    const float4 local = float4(position, 1.0);
    const uint row = 3 * min(bone, 127u);
    return float3(dot(local, mL2W[row]), dot(local, mL2W[row + 1]), dot(local, mL2W[row + 2]));
}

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

// The material vertex placed through the draw's first local-to-world block and the camera; its
// texture coordinate from the local x and z.
MaterialPixel placeMaterialVertexInWorld(MaterialVertex input) {
    MaterialPixel output;
    output.position = mul(float4(placeInWorld(input.position.xyz), 1.0), mW2P);
    output.uv = input.position.xz;
    return output;
}

// The normal of the flat face under the pixel from the screen derivatives of its world position,
// turned towards the eye (the derivatives' orientation depends on the screen's y direction and the
// world's handedness, the eye's side does not).
float3 faceNormal(float3 world) {
    const float3 normal = normalize(cross(ddx(world), ddy(world)));
    return dot(normal, vEye.xyz - world) < 0.0 ? -normal : normal;
}

struct GBufferOutput {
    float4 albedo : SV_Target0;
    float4 specular : SV_Target1;
    float4 normal : SV_Target2;
    float4 target3 : SV_Target3;
    float4 target4 : SV_Target4;
};

GBufferOutput packGBuffer(float4 albedo, float3 specular, float3 normal) {
    GBufferOutput output;
    output.albedo = albedo;
    output.specular = float4(specular, 1.0);
    output.normal = float4(normalize(normal) * 0.5 + 0.5, 1.0);
    output.target3 = 0.0;
    output.target4 = 0.0;
    return output;
}

// The first three targets alone: the ground's draws (the terrain, then the grass) come first into
// the G-buffer after the frame's push cleared it, and have neither glow nor the fifth target's
// values, so their pixels keep the clear's zeros there and the programs write nothing into those
// two targets (a target a program does not write is left as it is). The render manager binds only
// these three while it draws the ground, so a ground program must write nothing beyond them.
struct GroundGBufferOutput {
    float4 albedo : SV_Target0;
    float4 specular : SV_Target1;
    float4 normal : SV_Target2;
};

GroundGBufferOutput packGroundGBuffer(float4 albedo, float3 specular, float3 normal) {
    const GBufferOutput all = packGBuffer(albedo, specular, normal);
    GroundGBufferOutput output;
    output.albedo = all.albedo;
    output.specular = all.specular;
    output.normal = all.normal;
    return output;
}

// The world-space normal of a normal target texel; the zero vector where no surface was written.
float3 unpackGBufferNormal(float4 texel) {
    if (texel.a <= 0.0)
        return 0.0;
    const float3 normal = texel.xyz * 2.0 - 1.0;
    const float length2 = dot(normal, normal);
    return length2 > 0.0 ? normal * rsqrt(length2) : 0.0;
}

#ifndef OWN_CONSTANT_BUFFER
// The direction towards the first directional light (zero while no light is set).
float3 mainLightDirection() {
    const float3 travel = litDir[0].xyz;
    const float length2 = dot(travel, travel);
    return length2 > 0.0 ? -travel * rsqrt(length2) : 0.0;
}
#endif

// The ambient light and the first directional light as a lighting program takes them: the
// lighting passes' vertex program reads them from the light rows once for the draw.
struct MainLight {
    float3 ambient;
    float3 toLight;
    float3 colour;
};

// The Blinn-Phong highlights' fixed exponent, 32, by five squarings: a general power would go
// through a logarithm and an exponential, which the software rasterizer works out as polynomials.
float highlightPower(float cosine) {
    const float p2 = cosine * cosine;
    const float p4 = p2 * p2;
    const float p8 = p4 * p4;
    const float p16 = p8 * p8;
    return p16 * p16;
}

// The Blinn-Phong highlight of a light towards the eye direction (none on a face turned away).
float mainLightHighlight(float3 normal, float3 toLight, float3 toEye) {
    if (dot(normal, toLight) <= 0.0)
        return 0.0;
    const float3 sum = toLight + toEye;
    const float3 halfway = dot(sum, sum) > 0.0 ? sum * rsqrt(dot(sum, sum)) : normal;
    return highlightPower(saturate(dot(normal, halfway)));
}

// The first directional light and the ambient light on a surface: albedo times the ambient plus
// the light's colour by the cosine of its angle to the normal, and a Blinn-Phong highlight of the
// specular colour towards the eye direction.
float3 mainLight(MainLight light, float3 albedo, float3 specular, float3 normal, float3 toEye, float lightReach) {
    const float cosine = saturate(dot(normal, light.toLight));
    return albedo * (light.ambient + light.colour * cosine * lightReach) +
           specular * light.colour * mainLightHighlight(normal, light.toLight, toEye) * lightReach;
}

#ifdef ACCESSORY_INDEXED_RAMP
#include "MaterialAccessories.hlsli"

// The first directional light on a toon surface: albedo times the ambient light, plus the light
// through the ramp (rampLight: its texel at the light's half-Lambert place, moved to the dark end as
// far as the shadow keeps the light off), the Blinn-Phong highlight of the specular colour as far
// as the light reaches, and the ramp's rim light.
float3 toonMainLight(MainLight light, RampRows ramp, float3 albedo, float3 specular, float3 normal, float3 toEye,
                     float lightReach) {
    return albedo * light.ambient + rampLight(ramp, albedo, normal, light.toLight, light.colour, lightReach) +
           specular * light.colour * mainLightHighlight(normal, light.toLight, toEye) * lightReach +
           rampRim(ramp, normal);
}
#endif

#ifdef LIGHTING_PASS
// The shadow cascades of the main light, one depth target each at t0 to t3, as the cascaded
// shadow mapper publishes them: "mW2S" takes a world position to a cascade's texture space
// (u, v in 0..1 across the cascade, the light depth in z, w the divisor of a warped projection),
// "vSMOf" places a cascade's 0..1 square in its target (scale xy, offset zw), "vS2VZ" dotted with
// cascade 0's homogeneous texture coordinates (before the divide by w) gives the view depth beyond
// the first split and "vSMDF" holds the second, third and fourth splits less the first. The
// vertex program reads "mW2S" here; the other three are pixel-stage rows, which the lighting file
// declares in its vertex program's pixel-stage block and hands on (CascadeRows).
// The cascades a lighting program reads, 1 to 4: one program is built for each count the maps can
// choose, so the targets a map leaves empty are neither read nor tested for.
#ifndef SHADOW_CASCADES
#define SHADOW_CASCADES 4
#endif

cbuffer LightingShadows : register(b2) {
    row_major float4x4 mW2S[4];
};

// The cascade lookup's rows: "vS2VZ", "vSMDF" and "vSMOf" as the draw gives them.
struct CascadeRows {
    nointerpolation float4 lookup : CASCADE_LOOKUP;
    nointerpolation float4 splits : CASCADE_SPLITS;
    nointerpolation float4 square0 : CASCADE_SQUARE0;
    nointerpolation float4 square1 : CASCADE_SQUARE1;
    nointerpolation float4 square2 : CASCADE_SQUARE2;
    nointerpolation float4 square3 : CASCADE_SQUARE3;
};

#ifdef STORAGE_READS
// Compiled with explicit bindings (STORAGE_READS), the lighting programs read the cascades'
// targets (32-bit float colour targets, made for unordered access) as storage images at their
// texture slots' bindings (16 + N): the four texels of the chosen place's footprint are then found
// once, for the cascade the position chose, and each target loads them where it is the chosen
// one (at texel 0 elsewhere), where four gathers would each find their own footprint.
#ifdef HALF_SHADOW_TEXELS
// For the lighting benchmark only: cascades of one 16-bit float a texel, what half the bytes cost.
[[vk::binding(16)]] [[spv::format_r16f]] RWTexture2D<float> sShadow : register(t0);
[[vk::binding(17)]] [[spv::format_r16f]] RWTexture2D<float> sShadow2 : register(t1);
[[vk::binding(18)]] [[spv::format_r16f]] RWTexture2D<float> sShadow3 : register(t2);
[[vk::binding(19)]] [[spv::format_r16f]] RWTexture2D<float> sShadow4 : register(t3);
#else
[[vk::binding(16)]] [[spv::format_r32f]] RWTexture2D<float> sShadow : register(t0);
[[vk::binding(17)]] [[spv::format_r32f]] RWTexture2D<float> sShadow2 : register(t1);
[[vk::binding(18)]] [[spv::format_r32f]] RWTexture2D<float> sShadow3 : register(t2);
[[vk::binding(19)]] [[spv::format_r32f]] RWTexture2D<float> sShadow4 : register(t3);
#endif

// The texels whose centres surround a place (0..1 across a target of the given size), as a
// bilinear footprint takes them: the lower corner in xy, the upper in zw, wrapped into the target
// as the cascades' sampler state (address mode wrap) takes them. The place is scaled and moved by
// separate roundings, as the sampler finds the footprint.
int4 cascadeFootprint(uint2 size, float2 place) {
    const int2 extent = int2(size);
    precise const float2 scaled = place * float2(size);
    precise const float2 centred = scaled - 0.5;
    const int4 corners = int2(floor(centred)).xyxy + int4(0, 0, 1, 1);
    return corners < 0 ? corners + extent.xyxy : corners >= extent.xyxy ? corners - extent.xyxy : corners;
}

// A footprint's four texels in the order a gather gives them: (low x, high y), (high x, high y),
// (high x, low y), (low x, low y).
#ifdef HALF_SHADOW_TEXELS
// The benchmark's 16-bit cascades: a function's image parameter would carry one texel format.
#define FOOTPRINT_TEXELS(target, corners)                                                                   \
    float4((target)[(corners).xw], (target)[(corners).zw], (target)[(corners).zy], (target)[(corners).xy])
#else
float4 footprintTexels(RWTexture2D<float> target, int4 corners) {
    return float4(target[corners.xw], target[corners.zw], target[corners.zy], target[corners.xy]);
}
#define FOOTPRINT_TEXELS(target, corners) footprintTexels(target, corners)
#endif
#else
Texture2D sShadow : register(t0);
Texture2D sShadow2 : register(t1);
Texture2D sShadow3 : register(t2);
Texture2D sShadow4 : register(t3);
// The first target's sampler, which the gathers read only for where the four texels lie: the
// four targets are bound with the same sampler state, and three samplers less leave room in the
// pass's descriptors for the vertex program's two constant blocks.
SamplerState sShadowSampler : register(s0);
#endif

// The shadow cascades' texture coordinates are linear in the homogeneous clip position, so a
// full-screen pass's vertex program works out, for each cascade, where its screen place lies in
// the cascade at depth 0 (at) and how that moves with the depth (perDepth, the same over the whole
// screen); the pixel program then finds a cascade's homogeneous coordinates at its depth with one
// multiply-add, and does not take its world position through the four matrices. The coordinates
// come out scaled by the world position's divisor, which the lookup divides out where it needs
// them unscaled. The camera's projection-to-world is the inverse of "mW2P", which the vertex
// program reads, as it reads "mW2S" (the class's "mP2W" is a pixel-stage row).
struct CascadePlaces {
    float4 at0 : CASCADE_AT0;
    float4 at1 : CASCADE_AT1;
    float4 at2 : CASCADE_AT2;
    float4 at3 : CASCADE_AT3;
    nointerpolation float4 perDepth0 : CASCADE_DEPTH0;
    nointerpolation float4 perDepth1 : CASCADE_DEPTH1;
    nointerpolation float4 perDepth2 : CASCADE_DEPTH2;
    nointerpolation float4 perDepth3 : CASCADE_DEPTH3;
};

// The cascades' places of a full-screen vertex at the clip position's x and y, through the
// camera's projection-to-world.
CascadePlaces cascadePlacesOfVertex(float2 clip, float4x4 projectionToWorld) {
    const float4 flat = float4(clip, 0.0, 1.0);
    CascadePlaces places;
    // Row-major rows: the rows of a product of matrices applied to row vectors.
    const float4x4 toCascade0 = mul(projectionToWorld, mW2S[0]);
    const float4x4 toCascade1 = mul(projectionToWorld, mW2S[1]);
    const float4x4 toCascade2 = mul(projectionToWorld, mW2S[2]);
    const float4x4 toCascade3 = mul(projectionToWorld, mW2S[3]);
    places.at0 = mul(flat, toCascade0);
    places.at1 = mul(flat, toCascade1);
    places.at2 = mul(flat, toCascade2);
    places.at3 = mul(flat, toCascade3);
    places.perDepth0 = toCascade0[2];
    places.perDepth1 = toCascade1[2];
    places.perDepth2 = toCascade2[2];
    places.perDepth3 = toCascade3[2];
    return places;
}

// The share of the main light that reaches a pixel, 0 to 1, from its cascade places, its depth
// and its world position's divisor: the cascade the view depth falls in compares the position's
// light depth with the four texels nearest its place in the cascade's target and averages the
// four answers. A position outside that cascade's square tries the others, the later ones first;
// one no cascade holds, or a cascade with no target, is lit. Only the square decides: the light
// depth may pass either end of the cascade's range. A program built for fewer than four cascades
// takes those past its count as holding no position (the mapper publishes no matrix for them), so
// it neither sizes nor gathers their targets.
//
// A device that runs a group of pixels in step does the work of every branch and every read for
// the whole group, and reads the rows of a constant buffer that a run-time index picks one pixel at
// a time. So each cascade's coordinates are its own fixed varyings and the cascade is chosen
// by selects; each target then gathers its four texels once, at the position's place for the
// positions that chose it and at one fixed place for the others, so that the reads no position
// needs stay in the cache; the chosen target's four are kept.
float mainLightReach(CascadePlaces places, CascadeRows rows, float depthValue, float divisor) {
    const float4 scaled[4] = {places.at0 + depthValue * places.perDepth0, places.at1 + depthValue * places.perDepth1,
                              places.at2 + depthValue * places.perDepth2, places.at3 + depthValue * places.perDepth3};
    // The lookup is linear in the homogeneous coordinates: on the divided ones a warped cascade's
    // answer would come out scaled by 1 / w.
    const float beyond = dot(scaled[0], rows.lookup) / divisor;
    const uint picked = beyond <= 0.0 ? 0u : beyond <= rows.splits.x ? 1u : beyond <= rows.splits.y ? 2u : 3u;
    const float4 squares[4] = {rows.square0, rows.square1, rows.square2, rows.square3};
    uint2 sizes[4] = {uint2(0, 0), uint2(0, 0), uint2(0, 0), uint2(0, 0)};
    sShadow.GetDimensions(sizes[0].x, sizes[0].y);
#if SHADOW_CASCADES > 1
    sShadow2.GetDimensions(sizes[1].x, sizes[1].y);
#endif
#if SHADOW_CASCADES > 2
    sShadow3.GetDimensions(sizes[2].x, sizes[2].y);
#endif
#if SHADOW_CASCADES > 3
    sShadow4.GetDimensions(sizes[3].x, sizes[3].y);
#endif
    // The cascades are tried from the picked one on, wrapping round: of those holding the position
    // the first in that order wins.
    uint chosen = 4u;
    uint chosenRank = 4u;
    float depth = 0.0;
    float2 placed = 0.0;
    bool targeted = false;
    [unroll] for (uint cascade = 0; cascade < SHADOW_CASCADES; ++cascade) {
        const float4 t = scaled[cascade];
        const float3 c = t.xyz / (t.w != 0.0 ? t.w : 1.0);
        const bool inside = t.w != 0.0 && all(c.xy >= 0.0) && all(c.xy <= 1.0);
        const uint rank = (cascade + 4u - picked) % 4u;
        if (inside && rank < chosenRank) {
            chosen = cascade;
            chosenRank = rank;
            depth = c.z;
            placed = c.xy * squares[cascade].xy + squares[cascade].zw;
            targeted = sizes[cascade].x != 0 && sizes[cascade].y != 0;
        }
    }
    if (!targeted)
        return 1.0;
    // The four texels the target's bilinear footprint at the place takes, each kept where it lies
    // no nearer the light than the position. The cascade's depth range spans its casters only: a
    // position beyond it lies behind every caster, and is compared as standing at its far end
    // (where a texel still at its clear holds no caster).
#ifdef STORAGE_READS
    const uint2 size = chosen == 1u ? sizes[1] : chosen == 2u ? sizes[2] : chosen == 3u ? sizes[3] : sizes[0];
    const int4 corners = cascadeFootprint(size, placed);
    float4 texels = FOOTPRINT_TEXELS(sShadow, chosen == 0u ? corners : 0);
#if SHADOW_CASCADES > 1
    const float4 texels1 = FOOTPRINT_TEXELS(sShadow2, chosen == 1u ? corners : 0);
    texels = chosen == 1u ? texels1 : texels;
#endif
#if SHADOW_CASCADES > 2
    const float4 texels2 = FOOTPRINT_TEXELS(sShadow3, chosen == 2u ? corners : 0);
    texels = chosen == 2u ? texels2 : texels;
#endif
#if SHADOW_CASCADES > 3
    const float4 texels3 = FOOTPRINT_TEXELS(sShadow4, chosen == 3u ? corners : 0);
    texels = chosen == 3u ? texels3 : texels;
#endif
#else
    float4 texels = sShadow.GatherRed(sShadowSampler, chosen == 0u ? placed : 0.0);
#if SHADOW_CASCADES > 1
    const float4 texels1 = sShadow2.GatherRed(sShadowSampler, chosen == 1u ? placed : 0.0);
    texels = chosen == 1u ? texels1 : texels;
#endif
#if SHADOW_CASCADES > 2
    const float4 texels2 = sShadow3.GatherRed(sShadowSampler, chosen == 2u ? placed : 0.0);
    texels = chosen == 2u ? texels2 : texels;
#endif
#if SHADOW_CASCADES > 3
    const float4 texels3 = sShadow4.GatherRed(sShadowSampler, chosen == 3u ? placed : 0.0);
    texels = chosen == 3u ? texels3 : texels;
#endif
#endif
    const float receiver = min(depth, 1.0) - 0.0015;
    return dot(float4(receiver <= texels.x, receiver <= texels.y, receiver <= texels.z, receiver <= texels.w), 0.25);
}
#endif

#ifdef LIGHTING_PASS
// The cluster lights: the cluster light list accessory binds the cluster index buffer (t16), the
// lights' positions (t17: world centre and range), their attributes (t18: two float4 a light, the
// colour, then the attenuation terms a, b and c) and their attenuation-curve bytes (t19), and
// writes the tiling rows. The accessory binds buffers at their registers directly, past the
// shader's sixteen texture slots, which the lighting passes' textures fill. "nClstPtch" holds the
// tiles across and the tiles of one slice; "vClstZPrm" turns a depth-buffer value into a view depth
// (1 / (depth x + y)) and a view depth into its slice (w - z log2 of it, 1 at the cluster near
// distance); "vFadeDist" is the negated start and end of the fade before the cluster far distance.
// They are pixel-stage rows, which the lighting file's vertex program hands on (ClusterRows).
// The culling passes list each cluster's lights behind the headers, in the 16-bit layout of the
// engine's index buffer: four elements a cluster, the list's first element in two halves and its
// count.
#include "MaterialAccessories.hlsli"

// The tiling rows as the draw gives them: the tiles across, down and of one slice (none down when
// the rows hold no usable tiling), "vClstZPrm", and "vFadeDist" in xy.
struct ClusterRows {
    nointerpolation uint4 tiles : CLUSTER_TILES;
    nointerpolation float4 depth : CLUSTER_DEPTH;
    nointerpolation float4 fade : CLUSTER_FADE;
};

Buffer<uint> ClusterLightIndices : register(t16);
Buffer<float4> ClusterLightPositions : register(t17);
Buffer<float4> ClusterLightAttributes : register(t18);
Buffer<uint> ClusterLightCurves : register(t19);

// The tile size and slice count the culling passes and the lighting files' accessory use.
static const uint kClusterTileSize = 64;
static const uint kClusterSlices = 16;
static const uint kClusterHeaderElements = 4;
// Attenuation curves: 1 the constant, linear and quadratic terms, 2 the engine's point lights.
static const uint kCurveQuadratic = 1;
static const uint kCurvePointLight = 2;

// The share of a listed light that reaches a point at distance d within its range r. Curve 2 (the
// point lights the engine lists: a = 1 / (falloff factor x range)^2, b = falloff exponent + 1)
// falls off with the square of the distance in units of the falloff length, 1 / (1 + a d^2),
// windowed to 0 at the range by (1 - (d / r)^b)^2; curve 1 is 1 / (a + b d + c d^2) under the
// same window with exponent 4. Another curve lights nothing.
float clusterLightFalloff(uint curve, float4 terms, float d, float r) {
    if (r <= 0.0 || d >= r)
        return 0.0;
    const float t = d / r;
    if (curve == kCurvePointLight) {
        const float window = 1.0 - pow(t, max(terms.y, 1.0));
        return window * window / (1.0 + terms.x * d * d);
    }
    if (curve == kCurveQuadratic) {
        const float window = 1.0 - t * t * t * t;
        const float divisor = terms.x + terms.y * d + terms.z * d * d;
        return divisor > 0.0 ? window * window / divisor : 0.0;
    }
    return 0.0;
}

// The light the cluster lights of a pixel's cluster add to its surface: for each listed light the
// albedo by the light's colour and the cosine of its angle to the normal, and a Blinn-Phong
// highlight of the specular colour, both by the light's falloff; faded out towards the cluster far
// distance. "depth" is the pixel's depth-buffer value, "world" its world position.
float3 clusterLights(ClusterRows rows, uint2 pixel, float depth, float3 world, float3 albedo, float3 specular,
                     float3 normal, float3 toEye) {
    const uint tilesX = rows.tiles.x;
    const uint perSlice = rows.tiles.z;
    const float inverseDepth = depth * rows.depth.x + rows.depth.y;
    if (inverseDepth <= 0.0)
        return 0.0;
    const float viewDepth = 1.0 / inverseDepth;
    const uint2 tile = pixel / kClusterTileSize;
    if (tile.x >= tilesX || tile.y >= rows.tiles.y)
        return 0.0;
    const float sliceAt = rows.depth.w - rows.depth.z * log2(viewDepth);
    const uint slice = uint(clamp(floor(sliceAt), 0.0, float(kClusterSlices - 1)));
    const uint header = (slice * perSlice + tile.y * tilesX + tile.x) * kClusterHeaderElements;
    uint elements = 0;
    ClusterLightIndices.GetDimensions(elements);
    if (header + kClusterHeaderElements > elements)
        return 0.0;
    const uint first = ClusterLightIndices[header] | ClusterLightIndices[header + 1] << 16;
    const uint count = ClusterLightIndices[header + 2];
    if (first > elements || count > elements - first)
        return 0.0;
    uint lights = 0;
    ClusterLightPositions.GetDimensions(lights);
    uint attributes = 0;
    ClusterLightAttributes.GetDimensions(attributes);
    uint curves = 0;
    ClusterLightCurves.GetDimensions(curves);
    // With no light or no whole attribute record, no listed light can be lit.
    if (lights == 0 || attributes < 2)
        return 0.0;
    // One curve byte a light when the buffer holds them; the engine's own lights are of curve 2.
    const uint curveStride = curves / lights;
    // A device that runs a group of pixels in step runs a loop's body for the whole group until no
    // pixel of it wants another turn, and runs it once more to find that out when the test comes
    // first: so the test comes last, and a group whose pixels list n lights at most takes n turns
    // (one when none lists any). A turn past a pixel's own count, or for a light the buffers do
    // not hold, reads the first light and adds nothing; its reads stay inside the buffers.
    float3 sum = 0.0;
    uint k = 0;
    do {
        const uint listed = ClusterLightIndices[min(first + k, elements - 1)];
        const bool usable = k < count && listed < lights && 2 * listed + 1 < attributes;
        const uint light = usable ? listed : 0;
        const float4 placed = ClusterLightPositions[light];
        const float3 toLight = placed.xyz - world;
        const float d = length(toLight);
        const uint curve = curveStride > 0 ? ClusterLightCurves[light * curveStride] : kCurvePointLight;
        const float falloff = clusterLightFalloff(curve, ClusterLightAttributes[2 * light + 1], d, placed.w);
        const float reach = usable ? falloff : 0.0;
        const float3 direction = d > 0.0 ? toLight / d : normal;
        const float cosine = saturate(dot(normal, direction));
        const float3 halfway = normalize(direction + toEye + 1e-6 * normal);
        const float highlight = cosine > 0.0 ? highlightPower(saturate(dot(normal, halfway))) : 0.0;
        const float3 colour = ClusterLightAttributes[2 * light].rgb * reach;
        sum += reach > 0.0 ? albedo * colour * cosine + specular * colour * highlight : 0.0;
        ++k;
    } while (k < count);
    // Towards the cluster far distance the lights fade out (no fade while the rows are unwritten).
    const float band = rows.fade.y - rows.fade.x;
    const float fade = band < 0.0 ? saturate((viewDepth + rows.fade.y) / band) : 1.0;
    return sum * fade;
}
#endif

#endif
