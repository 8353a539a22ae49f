// The clustered decals drawn into the G-buffer: one full-screen quad (the vertex id alone) on the
// camera's near plane. Each pixel rebuilds the world position of its surface from the scene depth
// (t0) through mP2W, finds its screen tile (the decal list's pitch: tiles across, and tiles in
// all), and looks through the decal lists the culling pass wrote for that tile's
// depth slices (t12: per cluster its first entry, its count and a spare, then the lists). Every
// listed decal (each taken once, however many of the tile's slices list it) is a unit box whose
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
    // The decal list's rows: the pitch, and the depth slicing (which the pixel does not need: it
    // looks through all of its tile's slices).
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

// Lays decal `decal` over (colour, coverage) where the point lies inside its box.
void layDecal(uint decal, float3 world, inout float3 colour, inout float coverage) {
    const uint at = decal * kParamElements;
    const float4 w = float4(world, 1.0);
    const float3 box = float3(dot(w, DecalParams[at]), dot(w, DecalParams[at + 1]), dot(w, DecalParams[at + 2]));
    if (any(abs(box) > 0.5))
        return;
    const float4 textures = DecalParams[at + 3];
    const float4 strengths = DecalParams[at + 4];
    const float angle = DecalParams[at + 5].z;
    const float c = cos(angle), s = sin(angle);
    const float2 uv = float2(c * box.x - s * box.z, s * box.x + c * box.z) + 0.5;
    // Each texture once at the box's point, and each channel takes the one it names: a device that
    // runs a group's pixels in step would otherwise take all four for every channel.
    const float4 texels[4] = {sDecal0.SampleLevel(sDecal0Sampler, uv, 0.0),
                              sDecal1.SampleLevel(sDecal1Sampler, uv, 0.0),
                              sDecal2.SampleLevel(sDecal2Sampler, uv, 0.0),
                              sDecal3.SampleLevel(sDecal3Sampler, uv, 0.0)};
    for (uint channel = 0; channel < 4; ++channel) {
        const int index = int(textures[channel]);
        const float strength = strengths[channel] * dcFade;
        if (index < 0 || index > 3 || strength <= 0.0)
            continue;
        const float4 texel = texels[index];
        const float a = saturate(texel.a * strength);
        colour = texel.rgb * a + colour * (1.0 - a);
        coverage = a + coverage * (1.0 - a);
    }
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

    // The tile's decals first, each once, in the order the slices list them; then each is laid. A
    // device that runs a group's pixels in step goes through the work of every listed decal, one
    // that a bit already marks too, so laying them inside the slice loop did each decal's work
    // once for every slice listing it.
    uint taken[kMaxDecals / 32] = {0, 0, 0, 0, 0, 0, 0, 0};
    uint order[kMaxDecals];
    uint unique = 0;
    for (uint slice = 0; slice < kSlices; ++slice) {
        const uint header = ((slice * tiles.y + tile.y) * tiles.x + tile.x) * kClusterEntries;
        if (header + 1 >= elements)
            break;
        const uint first = DecalClusters[header];
        const uint count = min(DecalClusters[header + 1], kMaxDecals);
        for (uint i = 0; i < count && first + i < elements; ++i) {
            const uint decal = DecalClusters[first + i];
            const uint bit = 1u << (decal % 32);
            if (decal >= kMaxDecals || (taken[decal / 32] & bit) != 0)
                continue;
            taken[decal / 32] |= bit;
            order[unique] = decal;
            unique += 1;
        }
    }
    float3 colour = float3(0.0, 0.0, 0.0);
    float coverage = 0.0;
    for (uint k = 0; k < unique; ++k)
        layDecal(order[k], world, colour, coverage);
    if (coverage <= 0.0)
        discard;
    DecalTargets output;
    output.albedo = float4(colour / coverage, coverage);
    output.specular = float4(0.0, 0.0, 0.0, 0.0);
    output.normal = float4(0.0, 0.0, 0.0, 0.0);
    return output;
}
