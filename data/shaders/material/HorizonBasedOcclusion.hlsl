// The horizon-based ambient occlusion's passes, each drawn as the screen's triangle from the
// vertex id (the pass draws three vertices with no vertex buffer):
//   0 linearDepthMain: the depth at t0 turned into view depth, 1 / (depth x vDepthParam.x +
//     vDepthParam.y), as the class's camera rows define it;
//   1 halfDepthMain: that view depth (t0) taken at each pixel of the half-size target;
//   2 pixelMain: the occlusion over the view depth at t0 with the 4 x 4 noise at t2; the surface's
//     normal comes from the view depth itself (the class binds no view rows to turn the G-buffer's
//     world normals at t1 with);
//   3, 4 blurRowsPixel, blurColumnsPixel: the depth-aware blur of the occlusion at t4 along the
//     rows, then the columns, by the view depth at t0;
//   5, 6 blurRowsMain, blurColumnsMain: the same blur as compute passes, dispatched a group for
//     each 320 pixels of a line (a row, then a column) of the output u0, reading the occlusion at
//     t4 and the view depth at t5 at the same place of their own sizes.
// View space here looks down +z: a pixel at (u, v) and view depth z lies at
// ((u, v) x vViewParam.xy + vViewParam.zw) x z. The occlusion of a pixel sums, over vRayParam.x
// directions (turned by the noise) and vRayParam.y steps along each (out to vRadiusParam.z / z
// pixels, at most vRadiusParam.w), how far each sample rises above the surface's tangent plane
// (the cosine between the normal and the way to the sample, less vRayParam.w) weighed by
// 1 - distance^2 / radius^2 (vRadiusParam.xy); the mean times the contrast (vOccParam.x), capped at
// the maximum occlusion (vOccParam.y), darkens the pixel from 1. The first layer's rows are used.
#include "Material.hlsli"
#include "../TexelAt.hlsli"

// The occlusion pass, the half-size depth and the compute blurs (STORAGE_READS) are compiled with
// explicit bindings: they read the view depth and the occlusion as storage images at the texture
// slots' bindings (16 + N), where the software rasterizer loads a texel with a few address
// instructions instead of the sampler's fetch with its level look-up. The class makes the targets
// those passes read for unordered access. The other resources take the bindings their registers
// map to.
cbuffer HorizonBasedOcclusion : register(b1) {
    float4 vResolutionParam;
    float4 vDepthParam;
    float4 vBlurParam;
    float4 vViewParam;
    float4 vRadiusParam[8];
    float4 vRayParam[8];
    float4 vOccParam[8];
    int nSwitchRef[8];
    float4 vRadiusParam2[8];
};

#ifdef STORAGE_READS
// The view depths are one 32-bit float, the occlusion targets four 8-bit channels (a storage
// image's declared format must match its view's).
[[vk::binding(16)]] [[spv::format_r32f]] RWTexture2D<float> sDepth : register(t0);
[[vk::binding(20)]] [[spv::format_rgba8]] RWTexture2D<float4> sBlur : register(t4);
[[vk::binding(21)]] [[spv::format_r32f]] RWTexture2D<float> sDepthCs : register(t5);
[[vk::binding(192)]] RWTexture2D<float4> BlurOutput : register(u0);
#else
Texture2D sDepth : register(t0);
SamplerState sDepthSampler : register(s0);
Texture2D sBlur : register(t4);
SamplerState sBlurSampler : register(s4);
#endif
Texture2D sNormal : register(t1);
SamplerState sNormalSampler : register(s1);
Texture2D sNoise : register(t2);
SamplerState sNoiseSampler : register(s2);
Texture2D sExtra : register(t3);
SamplerState sExtraSampler : register(s3);

static const uint kMaxRays = 16;
static const uint kMaxSteps = 16;
static const float kTwoPi = 6.2831853;

// The screen's triangle, with each pixel's coordinate in the pass's output (vResolutionParam.xy).
struct OcclusionPixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float2 pixel : TEXCOORD1;
};

OcclusionPixel vertexMain(uint id : SV_VertexID) {
    const MaterialPixel corner = fullScreenVertex(id);
    OcclusionPixel output;
    output.position = corner.position;
    output.uv = corner.uv;
    output.pixel = corner.uv * vResolutionParam.xy;
    return output;
}

#ifndef STORAGE_READS
// The linear depth reads the scene's depth (a depth format, not a storage image) through a
// nearest-texel sampler: the same texel is loaded.
float4 linearDepthMain(OcclusionPixel input) : SV_Target0 {
    const float depth = texelAt(sDepth, input.uv).r;
    return (1.0 / max(depth * vDepthParam.x + vDepthParam.y, 1e-6)).xxxx;
}
#endif

#ifdef STORAGE_READS
// The texel of the view depth (a storage image of the given size) under a texture coordinate: the
// one a nearest-texel read picks (texelAt).
float depthAt(int2 size, float2 uv) {
    return sDepth[clamp(int2(floor(uv * float2(size))), int2(0, 0), size - 1)];
}

int2 depthSize() {
    uint width, height;
    sDepth.GetDimensions(width, height);
    return int2(max(width, 1u), max(height, 1u));
}

// The half-size view depth: the full-size view depth at the texel under each pixel.
float4 halfDepthMain(OcclusionPixel input) : SV_Target0 {
    return depthAt(depthSize(), input.uv).xxxx;
}

// The march's view depth and the draw's values, taken once a pixel: the depth's size, the output's
// texel and the screen-to-view scale and offset.
struct March {
    int2 depthSize;
    float2 texel;
    float4 view;
};

float3 viewAt(March march, float2 uv, float z) {
    return float3((uv * march.view.xy + march.view.zw) * z, z);
}

// The surface's normal in this view space, facing the eye, from the view positions of the
// neighbouring pixels: on each axis the nearer of the two sides, so a depth edge beside the pixel
// does not tilt it. The pass's output has its depth's size, so each neighbour is the texel beside
// the pixel's own (centreTexel), loaded as it is (clamped at the edges, as the depth's sampler
// clamps) without working its texel out of its coordinate again.
float3 surfaceNormal(March march, float2 uv, int2 centreTexel, float3 centre) {
    const float2 texel = march.texel;
    const float2 right = uv + float2(texel.x, 0.0), left = uv - float2(texel.x, 0.0);
    const float2 down = uv + float2(0.0, texel.y), up = uv - float2(0.0, texel.y);
    const int2 last = march.depthSize - 1;
    const float3 r = viewAt(march, right, sDepth[min(centreTexel + int2(1, 0), last)]) - centre;
    const float3 l = centre - viewAt(march, left, sDepth[max(centreTexel - int2(1, 0), 0)]);
    const float3 d = viewAt(march, down, sDepth[min(centreTexel + int2(0, 1), last)]) - centre;
    const float3 u = centre - viewAt(march, up, sDepth[max(centreTexel - int2(0, 1), 0)]);
    const float3 across = abs(r.z) < abs(l.z) ? r : l;
    const float3 along = abs(d.z) < abs(u.z) ? d : u;
    const float3 normal = cross(along, across);
    const float length2 = dot(normal, normal);
    if (length2 <= 0.0)
        return float3(0.0, 0.0, -1.0);
    const float3 unit = normal * rsqrt(length2);
    return unit.z > 0.0 ? -unit : unit;
}

// The constants the march reads are taken once, before it: the rasterizer makes a texture read
// inside a loop a call, and a constant read after it is made again at every sample (for each lane,
// with its bounds checked), where a value of the pixel's own is only kept.
float4 pixelMain(OcclusionPixel input) : SV_Target0 {
    March march;
    march.depthSize = depthSize();
    march.texel = vResolutionParam.zw;
    march.view = vViewParam;
    const float4 rayRow = vRayParam[0];
    const float4 radiusRow = vRadiusParam[0];
    const float4 occlusionRow = vOccParam[0];
    const int2 centreTexel = clamp(int2(floor(input.uv * float2(march.depthSize))), int2(0, 0), march.depthSize - 1);
    const float z = sDepth[centreTexel];
    const float3 centre = viewAt(march, input.uv, z);
    const float3 normal = surfaceNormal(march, input.uv, centreTexel, centre);
    // The noise tiles the output one texel a pixel (vOccParam.zw: the output's size over the noise's).
    const float2 noiseUv = input.pixel * march.texel * occlusionRow.zw;
    const float2 jitter = texelAt(sNoise, frac(noiseUv)).rg;
    // The loops' counts are taken through a read of the first lane (every lane holds the same
    // counts, so the read changes nothing): the software device folds a constant that steers a
    // loop or a branch into a program of its own, built again whenever the constant buffer is
    // bound (each frame; 60 ms of code generation a build when its shader cache is cold), and a
    // lane's read is not a constant it folds, so the one program stays.
    const uint rays = WaveReadLaneFirst(min(uint(max(rayRow.x, 1.0)), kMaxRays));
    const uint steps = WaveReadLaneFirst(min(uint(max(rayRow.y, 1.0)), kMaxSteps));
    const float reach = min(radiusRow.z / max(z, 1e-3), radiusRow.w);
    const float stride = reach / float(steps + 1);
    float sum = 0.0;
    // The rays' directions, a turn of kTwoPi / rays from one to the next, the first turned by the
    // noise: worked out by turning the last, without a sine and cosine a ray.
    const float turn = kTwoPi / float(rays);
    const float2 turnBy = float2(cos(turn), sin(turn));
    float2 direction = float2(cos(jitter.x * turn), sin(jitter.x * turn));
    const float bias = rayRow.w;
    const float falloff = radiusRow.y;
    // The samples are placed in the depth's texels: the pixel's place there, a step's length along
    // each axis, and the screen-to-view scale per texel, so that a sample takes its texel and its
    // view position without going through the texture coordinate.
    const float2 depthTexels = float2(march.depthSize);
    const float2 origin = input.uv * depthTexels;
    const float2 stepLength = stride * march.texel * depthTexels;
    const float2 viewScale = march.view.xy / depthTexels;
    // A loop over the rays and in it a loop over each ray's steps, in that order. There is at
    // least one ray of one step, so both loops test after their body: a loop that tests first
    // runs its body once more, with every lane masked off, before it leaves (for an inner loop,
    // once more for every ray).
    // Along a ray the samples lie a step apart, so each sample's place in the depth's texels and
    // its screen-to-view term (place x viewScale + view.zw) move on by the ray's step from the
    // last: two additions each, in place of the step's multiples worked out again at each sample
    // (the places agree with them to rounding).
    const float2 viewOrigin = origin * viewScale + march.view.zw;
    const float normalCentre = dot(normal, centre);
    uint ray = 0;
    do {
        const float2 rayStep = direction * stepLength;
        const float2 viewStep = rayStep * viewScale;
        float2 place = origin + rayStep * (1.0 + jitter.y);
        float2 viewPlace = viewOrigin + viewStep * (1.0 + jitter.y);
        // The normal's dot product with the way to a sample, (viewPlace x depth, depth) - centre,
        // as depth x (normal.xy . viewPlace + normal.z) - normal . centre, the bracket moving on
        // with the place.
        float facing = dot(normal.xy, viewPlace) + normal.z;
        const float facingStep = dot(normal.xy, viewStep);
        uint s = 1;
        do {
            // Truncated after the lower clamp: the texel floor picks (a place below 0 takes
            // texel 0 either way), without the floor.
            const int2 sampled = min(int2(max(place, 0.0)), march.depthSize - 1);
            const float depth = sDepth[sampled];
            const float3 to = float3(viewPlace * depth, depth) - centre;
            const float distance2 = dot(to, to);
            // The cosine as one division by the length: the rasterizer's reciprocal square root
            // is itself a square root and a division.
            const float rise = saturate((depth * facing - normalCentre) / sqrt(distance2) - bias);
            // A sample on the centre itself adds nothing.
            sum += distance2 > 0.0 ? rise * saturate(distance2 * falloff + 1.0) : 0.0;
            place += rayStep;
            viewPlace += viewStep;
            facing += facingStep;
        } while (++s <= steps);
        direction = float2(direction.x * turnBy.x - direction.y * turnBy.y,
                           direction.x * turnBy.y + direction.y * turnBy.x);
    } while (++ray < rays);
    const float occlusion = min(saturate(sum / float(rays * steps) * occlusionRow.x), occlusionRow.y);
    return (1.0 - occlusion).xxxx;
}
#endif

// The blur's weight of a tap whose view depth differs by dz from the middle's: tapTerm is the
// tap's share, -k^2 x vBlurParam.y for a tap k pixels from the middle, sharpness vBlurParam.z.
float blurWeight(float tapTerm, float dz, float sharpness) {
    const float sharp = dz * sharpness;
    return exp2(tapTerm - sharp * sharp);
}

float blurWeight(int k, float dz) {
    return blurWeight(-float(k * k) * vBlurParam.y, dz, vBlurParam.z);
}

#ifndef STORAGE_READS
float blurPixel(float2 uv, float2 texel) {
    const float centre = sDepth.SampleLevel(sDepthSampler, uv, 0).r;
    const int radius = min(int(vBlurParam.x), 16);
    float sum = 0.0;
    float weights = 0.0;
    for (int k = -radius; k <= radius; ++k) {
        const float2 at = uv + texel * float(k);
        const float weight = blurWeight(k, sDepth.SampleLevel(sDepthSampler, at, 0).r - centre);
        sum += sBlur.SampleLevel(sBlurSampler, at, 0).r * weight;
        weights += weight;
    }
    return sum / max(weights, 1e-6);
}

float4 blurRowsPixel(OcclusionPixel input) : SV_Target0 {
    return blurPixel(input.uv, float2(vResolutionParam.z, 0.0)).xxxx;
}

float4 blurColumnsPixel(OcclusionPixel input) : SV_Target0 {
    return blurPixel(input.uv, float2(0.0, vResolutionParam.w)).xxxx;
}
#endif

#ifdef STORAGE_READS
// The place of an output pixel in an input of the given size, scaled to it (texel: the output's
// texel, vResolutionParam.zw) and clamped.
int2 scaledPlace(int2 pixel, uint2 size, float2 texel) {
    const int2 at = int2((float2(pixel) + 0.5) * float2(size) * texel);
    return clamp(at, int2(0, 0), int2(size) - 1);
}

// A compute group blurs 320 pixels of one line, each of its 16 threads (two vectors of the
// rasterizer's lanes) a run of twenty neighbours. The taps of neighbouring pixels are mostly the
// same texels: a thread reads each texel its run needs once, walking the run widened by the radius
// on each side (clamped at the line's ends, as each tap is). It keeps a window of texels, one a
// pixel of the run: for each tap offset k from -radius to radius the window holds pixel p's tap k
// in place p, so each pixel works out only its own taps' weights and sums them in the same order
// as tap by tap; the window then moves on by one texel (the places are registers, moved by
// constant places, never indexed by the loop). At the radius of 6 the occlusion pass sets, a run
// reads 32 texels of each input where twenty threads of one pixel read 260, nineteen of them
// before the loop. Runs of ten pixels were about 8% slower, of five a third slower.
static const int kGroupPixels = 320;
static const int kGroupThreads = 16;
#ifdef COLUMN_RUNS
static const int kRunPixels = 15;
#else
static const int kRunPixels = kGroupPixels / kGroupThreads;
#endif
static const int kMaxBlurRadius = 16;

// first: the run's first pixel; along: the line's direction (a row or a column).
// The rows are taken once before the walk: a constant read inside it would be loaded again at each
// tap of each pixel.
void blurRun(int2 first, int2 along) {
    const float4 resolution = vResolutionParam;
    const float tapScale = vBlurParam.y;
    const float sharpness = vBlurParam.z;
    const float2 texel = resolution.zw;
    const int2 last = int2(resolution.xy) - 1;
    const int radius = clamp(int(vBlurParam.x), 0, kMaxBlurRadius);
    uint2 depthSize, blurSize;
    sDepthCs.GetDimensions(depthSize.x, depthSize.y);
    sBlur.GetDimensions(blurSize.x, blurSize.y);
    float centre[kRunPixels];
    float sum[kRunPixels];
    float weights[kRunPixels];
    // The window: place p holds the depth and the occlusion of the texel j = k + radius + p of
    // the widened run (first - radius onwards); before the loop, places 1 on hold texels 0 on.
    float depths[kRunPixels];
    float occlusions[kRunPixels];
    const int2 start = first - along * radius;
    depths[0] = 0.0;
    occlusions[0] = 0.0;
    [unroll] for (int p = 0; p < kRunPixels; ++p) {
        centre[p] = sDepthCs[scaledPlace(clamp(first + along * p, int2(0, 0), last), depthSize, texel)];
        sum[p] = 0.0;
        weights[p] = 0.0;
        if (p > 0) {
            const int2 at = clamp(start + along * (p - 1), int2(0, 0), last);
            depths[p] = sDepthCs[scaledPlace(at, depthSize, texel)];
            occlusions[p] = sBlur[scaledPlace(at, blurSize, texel)].r;
        }
    }
    // A run wholly past the line's end (the last group of a line longer than the line) has no
    // taps to walk: a vector of such threads leaves the loop after one turn. The test comes after
    // the body (a run in the line has at least the middle tap): a loop that tests first runs its
    // body once more, with every lane masked off, before it leaves.
    const bool inLine = all(first >= 0) && all(float2(first) < resolution.xy);
    const int end = inLine ? radius : -radius;
    int k = -radius;
    do {
        // The window moves on by one: its last place takes texel k + radius + kRunPixels - 1.
        [unroll] for (int p = 0; p + 1 < kRunPixels; ++p) {
            depths[p] = depths[p + 1];
            occlusions[p] = occlusions[p + 1];
        }
        const int2 at = clamp(start + along * (k + radius + kRunPixels - 1), int2(0, 0), last);
        depths[kRunPixels - 1] = sDepthCs[scaledPlace(at, depthSize, texel)];
        occlusions[kRunPixels - 1] = sBlur[scaledPlace(at, blurSize, texel)].r;
        const float tapTerm = -float(k * k) * tapScale;
        [unroll] for (int p = 0; p < kRunPixels; ++p) {
            const float weight = blurWeight(tapTerm, depths[p] - centre[p], sharpness);
            sum[p] += occlusions[p] * weight;
            weights[p] += weight;
        }
    } while (++k <= end);
    [unroll] for (int p = 0; p < kRunPixels; ++p) {
        const int2 pixel = first + along * p;
        if (all(pixel >= 0) && all(float2(pixel) < resolution.xy))
            BlurOutput[pixel] = (sum[p] / max(weights[p], 1e-6)).xxxx;
    }
}

// Pass 5: a group is 320 pixels of one row (groups across, rows down).
[numthreads(kGroupThreads, 1, 1)]
void blurRowsMain(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID) {
    blurRun(int2(group.x * kGroupPixels + thread.x * kRunPixels, group.y), int2(1, 0));
}

// Pass 6: the dispatch is a group for 320 pixels of one column (groups down, columns across), but
// its runs are shorter (COLUMN_RUNS: fifteen pixels): the three groups of a 720-row column hold 48
// runs of fifteen, where runs of twenty would leave a quarter of the threads past the column's end
// (640 to 959 in the third group), each still walking its run's first loads and one turn. A
// column's runs are numbered down it from 0, a thread's run at its slot and, for a column longer
// than its groups' runs, every 16 x groups runs after it. The eight groups of neighbouring
// columns share their slots out again, each a block of the eight columns and two slots, so that
// the eight lanes of a vector are neighbouring columns and each tap's loads are neighbouring
// texels of one line (the lanes of one column's runs would each load from a line fifteen lines
// from the next). The columns past the last whole eight keep a column a group.
static const int kBlockColumns = 8;

[numthreads(kGroupThreads, 1, 1)]
void blurColumnsMain(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID) {
    const int column = int(group.y);
    const int lane = int(thread.x);
    const int height = int(vResolutionParam.y);
    const int groupsDown = (height + kGroupPixels - 1) / kGroupPixels;
    const bool wholeBlock = column - column % kBlockColumns + kBlockColumns <= int(vResolutionParam.x);
    const int x = wholeBlock ? column - column % kBlockColumns + lane % kBlockColumns : column;
    const int slot = wholeBlock ? (int(group.x) * kBlockColumns + column % kBlockColumns) * (kGroupThreads / kBlockColumns) +
                                      lane / kBlockColumns
                                : int(group.x) * kGroupThreads + lane;
    const int slotRows = kGroupThreads * groupsDown * kRunPixels;
    // Tested after the body: a run past the column's end writes nothing.
    int top = slot * kRunPixels;
    do {
        blurRun(int2(x, top), int2(0, 1));
        top += slotRows;
    } while (top < height);
}
#endif
