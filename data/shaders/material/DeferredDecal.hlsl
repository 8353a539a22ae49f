// The clustered decals drawn into the G-buffer: one full-screen quad (the vertex id alone) on the
// camera's near plane. Each pixel rebuilds the world position of its surface from the scene depth
// (t0) through mP2W, finds its screen tile (the decal list's pitch: tiles across, and tiles in
// all) and its depth slice, and looks through the decal list the culling pass wrote for that
// cluster (t12: per cluster its first entry, its count and a spare, then the lists). Every
// listed decal is a unit box whose
// parameter record (t14, seven float4 a decal, by decal number) holds the world-to-box columns,
// the four channels' texture indices and strengths, and the angle the box turns its texture by.
// Inside a box, each channel's texture (t4 to t7, the decal texture array's first four) is laid
// over the colour so far by its alpha times the channel's strength and the fade; the result goes
// into the albedo target by its coverage (the pass blends by the source alpha), and the specular
// and normal targets are left as they are (alpha 0). Pixels no decal covers are discarded.
cbuffer GBufferEditVertex : register(b1) {
    row_major float4x4 mL2V;
    row_major float4x4 mV2P;
    float fCameraNear;
};

cbuffer GBufferEditPixel : register(b2) {
    row_major float4x4 mP2W;
    row_major float4x4 mV2W;
    row_major float4x4 mW2V;
    float2 uvOffset;
    float dcFade;
    float emiScale;
    float2 rcpScreenSize;
    // The decal list's rows: the pitch, and the depth slicing (x, y: the depth buffer's value to view
    // depth; z, w: a view depth's slice as w - z log2 depth).
    int nDecalClstPtch[2];
    float4 vDecalClstZPrm;
};

Texture2D sDepth : register(t0);
SamplerState sDepthSampler : register(s0);
Texture2D sDecal0 : register(t4);
SamplerState sDecal0Sampler : register(s4);
Texture2D sDecal1 : register(t5);
SamplerState sDecal1Sampler : register(s5);
Texture2D sDecal2 : register(t6);
SamplerState sDecal2Sampler : register(s6);
Texture2D sDecal3 : register(t7);
SamplerState sDecal3Sampler : register(s7);
Buffer<uint> DecalClusters : register(t12);
Buffer<float4> DecalParams : register(t14);

static const uint kTileSize = 64;
static const uint kSlices = 16;
static const uint kClusterEntries = 3;
static const uint kParamElements = 7;
static const uint kMaxDecals = 256;

struct DecalPixel {
    float4 position : SV_Position;
};

struct DecalTargets {
    float4 albedo : SV_Target0;
    float4 specular : SV_Target1;
    float4 normal : SV_Target2;
};

// The strip's first triangle covers the screen; its second lies wholly beside it.
DecalPixel vertexMain(uint id : SV_VertexID) {
    DecalPixel output;
    const float2 uv = float2((id << 1) & 2, id & 2);
    const float4 nearPoint = mul(float4(0.0, 0.0, -fCameraNear, 1.0), mV2P);
    const float depth = nearPoint.w != 0.0 ? saturate(nearPoint.z / nearPoint.w) : 0.0;
    output.position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), depth, 1.0);
    return output;
}

// Lays one channel over (colour, coverage): the texture it names (index 0 to 3) by its alpha times
// the channel's strength. A channel that lays nothing (no texture, no strength, or the point
// outside the box) takes an opacity of 0, which keeps colour and coverage as they are. The
// channel's texture is picked by selects, not by indexing an array: a device that runs a group's
// pixels in step keeps selects in its vector registers, while an indexed array goes through memory
// lane by lane, and it does the work of a skipped branch all the same.
void layChannel(float index, float strength, bool inside, float4 texel0, float4 texel1, float4 texel2, float4 texel3,
                inout float3 colour, inout float coverage) {
    const float4 texel = index < 0.5 ? texel0 : index < 1.5 ? texel1 : index < 2.5 ? texel2 : texel3;
    const bool lays = inside && int(index) >= 0 && int(index) <= 3 && strength > 0.0;
    const float a = lays ? saturate(texel.a * strength) : 0.0;
    colour = texel.rgb * a + colour * (1.0 - a);
    coverage = a + coverage * (1.0 - a);
}

// The point in decal `decal`'s unit box (inside where every coordinate lies within a half).
float3 boxPoint(uint decal, float3 world) {
    const uint at = decal * kParamElements;
    const float4 w = float4(world, 1.0);
    return float3(dot(w, DecalParams[at]), dot(w, DecalParams[at + 1]), dot(w, DecalParams[at + 2]));
}

bool insideBox(float3 box) {
    return all(abs(box) <= 0.5);
}

// Lays decal `decal` over (colour, coverage) where the point lies inside its box: each of its
// textures read once at the box's point, and each channel takes the one it names.
void layDecal(uint decal, float3 world, inout float3 colour, inout float coverage) {
    const uint at = decal * kParamElements;
    const float3 box = boxPoint(decal, world);
    const bool inside = insideBox(box);
    const float4 textures = DecalParams[at + 3];
    const float4 strengths = DecalParams[at + 4] * dcFade;
    const float angle = DecalParams[at + 5].z;
    const float c = cos(angle), s = sin(angle);
    const float2 uv = float2(c * box.x - s * box.z, s * box.x + c * box.z) + 0.5;
    const float4 t0 = sDecal0.SampleLevel(sDecal0Sampler, uv, 0.0);
    const float4 t1 = sDecal1.SampleLevel(sDecal1Sampler, uv, 0.0);
    const float4 t2 = sDecal2.SampleLevel(sDecal2Sampler, uv, 0.0);
    const float4 t3 = sDecal3.SampleLevel(sDecal3Sampler, uv, 0.0);
    layChannel(textures.x, strengths.x, inside, t0, t1, t2, t3, colour, coverage);
    layChannel(textures.y, strengths.y, inside, t0, t1, t2, t3, colour, coverage);
    layChannel(textures.z, strengths.z, inside, t0, t1, t2, t3, colour, coverage);
    layChannel(textures.w, strengths.w, inside, t0, t1, t2, t3, colour, coverage);
}

DecalTargets pixelMain(DecalPixel input) {
    const float2 uv = input.position.xy * rcpScreenSize + uvOffset;
    const float depth = sDepth.SampleLevel(sDepthSampler, uv, 0.0).r;
    // Nothing was drawn behind a pixel still at the depth clear.
    if (depth >= 1.0)
        discard;
    const float2 ndc = float2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    const float4 point4 = mul(float4(ndc, depth, 1.0), mP2W);
    const float3 world = point4.xyz / point4.w;

    // The culling pass's tiles split the screen evenly from its lower left, as it maps them; without
    // a pitch the screen's own 64-pixel tiles.
    const uint2 screen = uint2(round(1.0 / rcpScreenSize));
    uint2 tiles = (screen + kTileSize - 1) / kTileSize;
    if (nDecalClstPtch[0] > 0 && nDecalClstPtch[1] >= nDecalClstPtch[0])
        tiles = uint2(nDecalClstPtch[0], nDecalClstPtch[1] / nDecalClstPtch[0]);
    const uint2 tile = min(uint2(saturate(ndc * 0.5 + 0.5) * float2(tiles)), tiles - 1);
    uint elements;
    DecalClusters.GetDimensions(elements);

    // Only the pixel's own depth slice: a box that holds the point reaches the slice the point lies
    // in, so that slice lists every decal that can cover the pixel, each once and in the decals'
    // order. The slicing runs from 1 at the cluster range's near end to the slice count at its far
    // end; slice 0 lies before the near end.
    const float viewDepth = abs(mul(float4(world, 1.0), mW2V).z);
    const float slicing = vDecalClstZPrm.w - vDecalClstZPrm.z * log2(max(viewDepth, 1e-6));
    const uint slice = uint(clamp(floor(slicing), 0.0, float(kSlices - 1)));
    const uint header = ((slice * tiles.y + tile.y) * tiles.x + tile.x) * kClusterEntries;
    if (header + 1 >= elements)
        discard;
    const uint first = DecalClusters[header];
    const uint count = min(DecalClusters[header + 1], kMaxDecals);
    if (count == 0)
        discard;

    // Many pixels of the boxes' screen rectangles lie in no box, and most of the others in one.
    // Only the run of the listed decals from the first whose box holds the point to the last that
    // does is laid: a pixel in no box lays none, so a block of pixels that all lie outside skips
    // the loop that reads the textures (a device that runs a block's pixels in step leaves a loop
    // once all its pixels have, where it would go through both sides of a branch).
    const uint listed = first < elements ? min(count, elements - first) : 0;
    uint from = listed, to = 0;
    for (uint k = 0; k < listed; ++k) {
        const uint decal = DecalClusters[first + k];
        if (decal < kMaxDecals && insideBox(boxPoint(decal, world))) {
            from = min(from, k);
            to = k + 1;
        }
    }
    if (to == 0)
        discard;

    float3 colour = float3(0.0, 0.0, 0.0);
    float coverage = 0.0;
    for (uint i = from; i < to; ++i) {
        const uint decal = DecalClusters[first + i];
        if (decal < kMaxDecals)
            layDecal(decal, world, colour, coverage);
    }
    if (coverage <= 0.0)
        discard;
    DecalTargets output;
    output.albedo = float4(colour / coverage, coverage);
    output.specular = float4(0.0, 0.0, 0.0, 0.0);
    output.normal = float4(0.0, 0.0, 0.0, 0.0);
    return output;
}
