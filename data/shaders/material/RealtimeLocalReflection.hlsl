// The screen-space reflection passes, each the screen's triangle from the vertex id (the pass
// draws three vertices with no vertex buffer).
// Pass 0 (pixelMain) marches each pixel's reflected ray across the screen. The pixel's view
// position comes from the depth at t0 through the inverse projection (mP2V), and so does its
// view-space normal: the cross product of the steps to the neighbouring texels' view positions,
// each axis taking the side whose depth changes least (so a silhouette's far side does not bend
// it), turned to face the eye. The class gives no world-to-view rows to turn the G-buffer's world
// normals with, so the G-buffer input at t2 gives only the surface's presence (alpha). The ray steps
// vReflParam.x of clip-space height a sample (the stride in pixels; x steps are vReflParam.y times
// shorter), its view depth interpolated as 1 / depth is along the screen; it meets the scene where
// its depth reaches the scene's (1 / depth = depth-buffer value x vDepthParam.x + vDepthParam.y, of
// the depth texel under the sample), within vDepthFadeParam.w when that is positive and where the
// G-buffer holds a surface (alpha above 0: the sky lies beyond every ray), in at most nMaxRaySmpl
// samples, and no further than the screen's edge or the eye's plane. The hit shows the
// scene colour at t1, weighed by the fades: past the first samples (vSampleEdgeFadeParam.xy), near
// the screen's edges (vSampleEdgeFadeParam.z over the edge distance in 0..1 coordinates), towards
// the eye (vReflParam.zw over the ray's view z), far off (vDepthFadeParam.xyz over the distance as
// a share of the far distance) and by the G-buffer's surface alpha.
// The chain passes (chainMain, built with CHAIN_STORAGE_READS) average the 2 x 2 texels of the
// source mip at t0 under each pixel into the next mip.
#include "Material.hlsli"

// The rows each stage reads as its own.
cbuffer LocalReflection : register(b1) {
    row_major float4x4 mV2P;
    int nMaxRaySmpl;
    float4 vMipMapParam;
    float4 vWgts[2];
};

// The march's pixel-stage rows: the engine writes them into the vertex program's block of this
// name, and the vertex program hands them on.
cbuffer PixelStage : register(b2) {
    row_major float4x4 mP2V;
    float4 vReflParam;
    float4 vDepthParam;
    float4 vDepthFadeParam;
    float4 vSampleEdgeFadeParam;
    float fExtRLRMergeThreshold;
};

#ifdef STORAGE_READS
// The march (compiled with explicit bindings) reads the depth as a storage image at its texture
// slot's binding (16 + 0): the software rasterizer loads such a texel with a few address
// instructions instead of the sampler's fetch with its level look-up, and the march loads up to
// one a sample. The renderer makes the half-size depth for unordered access; the declared format
// (one 32-bit float) is the depth's. The other resources take the bindings their registers map to.
[[vk::binding(16)]] [[spv::format_r32f]] RWTexture2D<float> sDepth : register(t0);
#define DEPTH_AT(texel) sDepth[texel]
#elif defined(CHAIN_STORAGE_READS)
// The chain passes' source, one level of the reflection, at t0 (the chain reads the slot the march
// reads its depth from), loaded as a storage image at the slot's binding (compiled with explicit
// bindings): the reflection's four 16-bit floats take the software rasterizer's slow path for
// each texel of a filtered read, where a storage load is a few address instructions. A storage
// view shows the one level the source's view shows. The renderer makes the reflection for
// unordered access.
[[vk::binding(16)]] [[spv::format_rgba16f]] RWTexture2D<float4> sDepth : register(t0);
#define DEPTH_AT(texel) sDepth[texel].r
#else
Texture2D sDepth : register(t0);
#define DEPTH_AT(texel) sDepth.Load(int3(texel, 0)).r
#endif
Texture2D sColor : register(t1);
SamplerState sColorSampler : register(s1);
#ifdef STORAGE_READS
// The G-buffer's normal target (four 16-bit unsigned normalised channels) is read for its alpha
// alone, once at the pixel and once where the march reaches the scene, as a storage image at its
// slot's binding (16 + 2): the software rasterizer fetches each texel of a sampled read of that
// format through a function call for every pixel, where a storage load is inline. The target is
// sampled at its nearest texel, wrapped at the edges: the occlusion pass, drawn before this one in
// every deferred frame, leaves its sampler word with point filters, and this pass sets the wrap. So
// the texel loaded is the one such a read takes: the place's whole texel, wrapped into the target.
// The renderer makes the G-buffer targets for unordered access.
[[vk::binding(18)]] [[spv::format_rgba16]] RWTexture2D<float4> sGBuffer2 : register(t2);
float surfaceAt(float2 uv) {
    uint width, height;
    sGBuffer2.GetDimensions(width, height);
    const int2 size = int2(max(width, 1u), max(height, 1u));
    // The places the march reads lie on the screen (0 to 1), so the texel is at most one past
    // either edge and the wrap is a step back or forward.
    const int2 at = int2(floor(uv * float2(size)));
    return sGBuffer2[at < 0 ? at + size : at >= size ? at - size : at].a;
}
#else
Texture2D sGBuffer2 : register(t2);
SamplerState sGBuffer2Sampler : register(s2);
float surfaceAt(float2 uv) { return sGBuffer2.SampleLevel(sGBuffer2Sampler, uv, 0).a; }
#endif

static const int kMaxSamples = 64;

// The screen's triangle: its texture coordinates, those scaled by vMipMapParam.zw for the chain
// passes' sources (the share of the source their target covers), and the projection's scale (a
// camera of none leaves nothing to reflect). The march reads only its sample count as a
// constant, once before its loop: on the software rasterizer a constant read in a pixel program is
// made for each pixel of a group, where a flat interpolant costs a register, so the vertex program
// hands the draw's other rows on as flat interpolants.
struct ReflectionPixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float2 sourceUv : TEXCOORD1;
    float2 focal : TEXCOORD2;
    // The rows of mP2V and of mV2P.
    nointerpolation float4 projectionToView0 : TEXCOORD3;
    nointerpolation float4 projectionToView1 : TEXCOORD4;
    nointerpolation float4 projectionToView2 : TEXCOORD5;
    nointerpolation float4 projectionToView3 : TEXCOORD6;
    nointerpolation float4 viewToProjection0 : TEXCOORD7;
    nointerpolation float4 viewToProjection1 : TEXCOORD8;
    nointerpolation float4 viewToProjection2 : TEXCOORD9;
    nointerpolation float4 viewToProjection3 : TEXCOORD10;
    nointerpolation float4 reflParam : TEXCOORD11;
    nointerpolation float4 depthParam : TEXCOORD12;
    nointerpolation float4 depthFadeParam : TEXCOORD13;
    // vSampleEdgeFadeParam.xyz, then fExtRLRMergeThreshold.
    nointerpolation float4 edgeFadeAndThreshold : TEXCOORD14;
};

ReflectionPixel vertexMain(uint id : SV_VertexID) {
    const MaterialPixel corner = fullScreenVertex(id);
    ReflectionPixel output;
    output.position = corner.position;
    output.uv = corner.uv;
    output.sourceUv = corner.uv * vMipMapParam.zw;
    output.focal = float2(mV2P[0][0], mV2P[1][1]);
    output.projectionToView0 = mP2V[0];
    output.projectionToView1 = mP2V[1];
    output.projectionToView2 = mP2V[2];
    output.projectionToView3 = mP2V[3];
    output.viewToProjection0 = mV2P[0];
    output.viewToProjection1 = mV2P[1];
    output.viewToProjection2 = mV2P[2];
    output.viewToProjection3 = mV2P[3];
    output.reflParam = vReflParam;
    output.depthParam = vDepthParam;
    output.depthFadeParam = vDepthFadeParam;
    output.edgeFadeAndThreshold = float4(vSampleEdgeFadeParam.xyz, fExtRLRMergeThreshold);
    return output;
}

float2 uvOfClip(float2 clip) {
    return clip * float2(0.5, -0.5) + 0.5;
}

// The view position of a depth texel whose middle lies at uv. The reflection target and the depth
// are of one size, so a pixel's own texel and its neighbours lie at whole texels from it: each is
// loaded as it is (clamped to the edges as the sampler would), where a filtered read would weigh
// in its neighbours at nothing.
float3 viewAt(float2 uv, int2 texel, int2 size, float4x4 projectionToView) {
    const float depth = DEPTH_AT(clamp(texel, int2(0, 0), size - 1));
    const float4 placed = mul(float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), depth, 1.0), projectionToView);
    return placed.xyz / placed.w;
}

// Of the steps to the texels on either side, the one across the smaller change of depth.
float3 flatterStep(float3 origin, float2 uv, int2 texel, int2 size, int2 across, float4x4 projectionToView) {
    const float2 offset = float2(across) / float2(size);
    const float3 ahead = viewAt(uv + offset, texel + across, size, projectionToView) - origin;
    const float3 behind = origin - viewAt(uv - offset, texel - across, size, projectionToView);
    return abs(ahead.z) <= abs(behind.z) ? ahead : behind;
}

// The scene's 1 / depth at the depth texel under a place given in texels (depthLinear: vDepthParam.xy).
float sceneInverseAt(float2 texelPlace, int2 size, float2 depthLinear) {
    const int2 at = clamp(int2(texelPlace), int2(0, 0), size - 1);
    return max(DEPTH_AT(at) * depthLinear.x + depthLinear.y, 1e-6);
}

// Whether samples of the ray at 1 / depth `inverse` have reached the scene's 1 / depth there
// (the ray is as far as the scene or further), within the thickness when one is given.
bool4 meetsTheScene(float4 inverse, float4 sceneInverse, float thickness) {
    const float4 behind = sceneInverse - inverse;
    return behind >= 0.0 && !(thickness > 0.0 && behind > thickness * inverse * sceneInverse);
}

float4 pixelMain(ReflectionPixel input) : SV_Target0 {
    const float surface = surfaceAt(input.uv);
    if (surface <= 0.0 || input.focal.x == 0.0)
        return 0.0;
    const float2 clip0 = input.uv * float2(2.0, -2.0) + float2(-1.0, 1.0);
    uint width = 0;
    uint height = 0;
    sDepth.GetDimensions(width, height);
    const int2 size = int2(max(width, 1u), max(height, 1u));
    const int2 texel = int2(floor(input.uv * float2(size)));
    const float4x4 projectionToView =
        float4x4(input.projectionToView0, input.projectionToView1, input.projectionToView2, input.projectionToView3);
    const float4x4 viewToProjection =
        float4x4(input.viewToProjection0, input.viewToProjection1, input.viewToProjection2, input.viewToProjection3);
    const float4 reflParam = input.reflParam;
    const float3 origin = viewAt(input.uv, texel, size, projectionToView);
    const float3 across = cross(flatterStep(origin, input.uv, texel, size, int2(1, 0), projectionToView),
                                flatterStep(origin, input.uv, texel, size, int2(0, 1), projectionToView));
    if (dot(across, across) <= 0.0)
        return 0.0;
    const float3 facing = normalize(across);
    const float3 normal = dot(facing, origin) > 0.0 ? -facing : facing;
    const float3 ray = reflect(normalize(origin), normal);
    // A short piece of the ray gives its direction on the screen and how 1 / distance runs along it.
    const float3 ahead = origin + ray * (0.01 * max(length(origin), 1e-3));
    const float4 clipAhead = mul(float4(ahead, 1.0), viewToProjection);
    if (clipAhead.w <= 0.0)
        return 0.0;
    const float2 screen = clipAhead.xy / clipAhead.w - clip0;
    const float2 inPixels = screen * float2(reflParam.y, 1.0);
    if (dot(inPixels, inPixels) <= 0.0)
        return 0.0;
    const float2 step = normalize(inPixels) * float2(reflParam.x / max(reflParam.y, 1e-6), reflParam.x);
    // View depth (the engine's view looks down -z) runs as 1 / depth linearly across the screen.
    if (origin.z >= 0.0 || ahead.z >= 0.0)
        return 0.0;
    const float inverse0 = -1.0 / origin.z;
    const float inverseAhead = -1.0 / ahead.z;
    // 1 / depth changes by the same amount at every sample.
    const float inverseStep = (inverseAhead - inverse0) * dot(step, screen) / dot(screen, screen);
    // The ray leaves the screen, or runs behind the eye, after the last sample worked out here:
    // nothing further along it shows, so the march stops there without testing each sample.
    const float2 uvStep = step * float2(0.5, -0.5);
    const float2 room = (uvStep > 0.0 ? 1.0 - input.uv : input.uv) / max(abs(uvStep), 1e-12);
    float onScreen = min(room.x, room.y);
    if (inverseStep < 0.0)
        onScreen = min(onScreen, ceil(inverse0 / -inverseStep) - 1.0);
    const int samples = int(clamp(floor(onScreen), 0.0, float(min(nMaxRaySmpl, kMaxSamples))));
    // The march only finds the sample that meets the scene; the hit is shaded once after it. A
    // group of pixels runs in step, so every read in the loop is made for all of them at every
    // sample, except in a loop none of them is in. The inner loop steps to the next sample that
    // has reached the scene; the outer one reads the presence there (the sky and whatever else
    // the G-buffer holds no surface of lie beyond any ray) and marches on past what is not a
    // surface, so the samples before the scene is reached pay for one loop only. The ray meets
    // the scene where its 1 / depth is no more than the scene's (both are positive), within the
    // thickness when one is given; the comparison takes no division. The scene's depth under a
    // sample is the texel's there, loaded as it is: a depth filtered between texels across an
    // outline would put a surface between the near one and the far one that neither holds, and
    // a filtered read at every sample is most of the march's cost.
    const float thickness = input.depthFadeParam.w;
    const float2 depthLinear = input.depthParam.xy;
    int hit = 0;
    float2 hitUv = 0.0;
    float hitInverse = 1.0;
    const float2 texelStart = input.uv * float2(size);
    const float2 texelStep = uvStep * float2(size);
    // Both loops test after their bodies: the device runs a loop's body for the whole group of
    // pixels until none of them is left in it, so a test before the body would run the body once
    // more, with every pixel masked out, after the last pixel's last sample. Every loop is entered
    // only with a sample left (the outer one under the test of its first sample).
    int i = 0;
    if (samples > 0) {
        do {
            bool reached = false;
            float sceneInverse = 1.0;
            // Four samples a step: their reads are made together and the loop's test is paid once
            // for all four. The first of them that meets the scene is the one taken; a sample past
            // the last is read (clamped to the edge) but never taken.
            do {
                const float4 along = float(i) + float4(1.0, 2.0, 3.0, 4.0);
                const float4 inverse = inverse0 + inverseStep * along;
                const float4 scene = float4(sceneInverseAt(texelStart + texelStep * along.x, size, depthLinear),
                                            sceneInverseAt(texelStart + texelStep * along.y, size, depthLinear),
                                            sceneInverseAt(texelStart + texelStep * along.z, size, depthLinear),
                                            sceneInverseAt(texelStart + texelStep * along.w, size, depthLinear));
                const bool4 meets = meetsTheScene(inverse, scene, thickness) && along <= float(samples);
                if (any(meets)) {
                    const int first = meets.x ? 0 : meets.y ? 1 : meets.z ? 2 : 3;
                    i += first + 1;
                    sceneInverse = first == 0 ? scene.x : first == 1 ? scene.y : first == 2 ? scene.z : scene.w;
                    reached = true;
                    break;
                }
                i += 4;
            } while (i < samples);
            if (!reached)
                break;
            const float2 uv = uvOfClip(clip0 + step * float(i));
            if (surfaceAt(uv) > 0.0) {
                hit = i;
                hitUv = uv;
                hitInverse = sceneInverse;
                break;
            }
        } while (i < samples);
    }
    if (hit == 0)
        return 0.0;
    const float4 edgeFade = input.edgeFadeAndThreshold;
    const float late = saturate(float(hit) * edgeFade.x + edgeFade.y);
    const float2 edge = min(hitUv, 1.0 - hitUv) * edgeFade.z;
    const float toEye = saturate(ray.z * reflParam.z + reflParam.w);
    const float far = 1.0 / max(depthLinear.x + depthLinear.y, 1e-6);
    const float distant = saturate(1.0 / (hitInverse * far) * input.depthFadeParam.y + input.depthFadeParam.z);
    const float weight =
        (1.0 - late) * saturate(edge.x) * saturate(edge.y) * (1.0 - toEye) * (1.0 - distant) * surface;
    const float3 colour = sColor.SampleLevel(sColorSampler, hitUv, 0).rgb;
    return float4(colour, weight > edgeFade.w ? weight : 0.0);
}

#ifdef CHAIN_STORAGE_READS
// The pixel's 2 x 2 texels are the ones about its place in the source (its four corners' texels);
// where the source is twice the target's size (every level but one of an odd size) those are the
// texels whose middles the filtered reads would have hit, each at its own value. They are clamped
// to the edges as the source's sampler clamps them.
float4 chainMain(ReflectionPixel input) : SV_Target0 {
    uint width, height;
    sDepth.GetDimensions(width, height);
    const int2 last = int2(max(width, 1u), max(height, 1u)) - 1;
    const int2 before = int2(floor(input.sourceUv * float2(last + 1) - 0.5));
    const int2 low = clamp(before, int2(0, 0), last);
    const int2 high = clamp(before + 1, int2(0, 0), last);
    return 0.25 * (sDepth[int2(low.x, low.y)] + sDepth[int2(high.x, low.y)] + sDepth[int2(low.x, high.y)] +
                   sDepth[int2(high.x, high.y)]);
}
#endif
