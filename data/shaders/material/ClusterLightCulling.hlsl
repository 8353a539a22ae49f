// The cluster light culling passes (one program for both dispatches; the first is one group, the
// second one group a cluster of the screen's 64-pixel tiles and 16 depth slices): the point
// lights (positions at t0, a float4 a light: world centre and radius) whose spheres reach the
// cluster's view-space box are listed in the cluster index buffer at u0. The lights are taken to
// view space by the camera's world-to-view ("mWV", its three columns); the view looks down -z, so
// a point's view depth is -z, which the slice distances "fClstZ" count. Tile row 0 is the top of
// the screen, and the tiles' edges lie at whole multiples of 64 pixels (the last tile of a row or
// a column may reach past the screen). The buffer holds the clusters' headers and behind them the
// pool, which starts at "nClrBuf" (the header count): a header of two elements a cluster in a
// buffer of 32-bit indices (the list's first element and its count), of four in a buffer of
// 16-bit indices (the first element's low and high 16 bits, the count and 0). Each cluster lists
// its lights in their order in its own share of the pool, so the lists do not depend on the order
// the groups run in; a cluster reached by more lights than its share holds keeps the first ones.
// Spot lights follow the point lights in the same buffer. The pool counter at u1 is not used.
//
// A group's threads share the cluster's lights out among themselves, each testing every
// kGroupThreads-th light and marking the ones that reach the cluster in a bit set the group holds;
// its first thread then writes the marked lights in their order. (A group of one thread would
// leave all but one lane of the device's vector idle while it went through every light alone.) A
// group is eight threads, one vector of eight lanes: a device that runs a wider group as several
// such vectors in turn switches between them at every barrier, which costs more than the few
// lights a cluster tests.
cbuffer ClusterLightCulling : register(b1) {
    int nPntLightNum;
    int nSptLightNum;
    float4 vFrustum[6];
    float2 vScrnSize;
    int nClrBuf;
    row_major float4x4 mP2V;
    // The 16 slices of the demo grid: their 17 boundary distances.
    float fClstZ[17];
    // The world-to-view's columns: a world point's view x, y and z are its dot products with them.
    float4 mWV[3];
};

Buffer<float4> LightPositions : register(t0);
RWBuffer<uint> ClusterIndices : register(u0);
RWBuffer<uint> ClusterCounter : register(u1);

static const uint kTileSize = 64;
static const uint kSlices = 16;
static const uint kGroupThreads = 8;
// The most lights the bit set holds: the light buffers' 2,048 and room to spare.
static const uint kMaxLights = 4096;
groupshared uint reached[kMaxLights / 32];

// The view-space point of the far plane under a normalized device position.
float3 viewPoint(float2 ndc) {
    const float4 p = mul(float4(ndc, 1.0, 1.0), mP2V);
    return p.xyz / p.w;
}

// A view point's (x, y, view depth) at the given depth along its ray from the eye.
float3 alongRay(float2 ndc, float depth) {
    const float3 p = viewPoint(ndc);
    return float3(p.xy / max(abs(p.z), 1e-6) * depth, depth);
}

// The rows every light's test reads: the frustum planes and the world-to-view's columns. A thread
// takes them into locals once, before its loop over the lights: a device that reads an element of
// a constant array lane by lane does so again at every turn of a loop whose body reads a buffer,
// as it cannot move the read past the buffer's.
struct CullingRows {
    float4 planes[6];
    float4 toView[3];
};

CullingRows cullingRows() {
    CullingRows rows;
    [unroll] for (uint plane = 0; plane < 6; ++plane)
        rows.planes[plane] = vFrustum[plane];
    [unroll] for (uint column = 0; column < 3; ++column)
        rows.toView[column] = mWV[column];
    return rows;
}

// The frustum planes face outwards: a sphere lies outside when its centre is farther than its
// radius in front of one of them. All six are tested, not left at the first the sphere lies
// outside of: the tests made side by side cost less than the branches that would skip some.
bool insideFrustum(CullingRows rows, float3 centre, float radius) {
    bool inside = true;
    [unroll] for (uint plane = 0; plane < 6; ++plane)
        inside = inside && !(dot(rows.planes[plane].xyz, centre) + rows.planes[plane].w > radius);
    return inside;
}

// Whether a light's sphere reaches the view-space box of a cluster.
bool reaches(CullingRows rows, float4 light, float3 boxMin, float3 boxMax) {
    if (light.w <= 0.0 || !insideFrustum(rows, light.xyz, light.w))
        return false;
    const float4 world = float4(light.xyz, 1.0);
    const float3 view = float3(dot(world, rows.toView[0]), dot(world, rows.toView[1]), -dot(world, rows.toView[2]));
    const float3 nearest = clamp(view, boxMin, boxMax);
    return dot(nearest - view, nearest - view) <= light.w * light.w;
}

[numthreads(kGroupThreads, 1, 1)]
void main(uint3 cluster : SV_GroupID, uint thread : SV_GroupIndex) {
    // The screen size is written as two 32-bit integers. Every test before the bit set is the
    // same for the whole group, so its threads leave together.
    const uint2 screen = max(asuint(vScrnSize), uint2(1, 1));
    const uint2 tiles = (screen + kTileSize - 1) / kTileSize;
    if (cluster.x >= tiles.x || cluster.y >= tiles.y || cluster.z >= kSlices)
        return;
    const uint clusters = tiles.x * tiles.y * kSlices;
    const uint pool = uint(max(nClrBuf, 0));
    // Two header elements a cluster for 32-bit indices, four for 16-bit ones.
    const uint entries = pool >= clusters * 4 ? 4 : 2;
    const uint clusterIndex = (cluster.z * tiles.y + cluster.y) * tiles.x + cluster.x;
    const uint header = clusterIndex * entries;
    uint elements;
    ClusterIndices.GetDimensions(elements);
    if (pool < clusters * entries || header + entries > elements || elements <= pool)
        return;
    const uint share = (elements - pool) / clusters;
    const uint first = pool + clusterIndex * share;

    // The tile's corners in normalized device positions (y up: row 0 at the top).
    const float2 lowPixel = float2(cluster.xy * kTileSize);
    const float2 highPixel = float2((cluster.xy + 1) * kTileSize);
    const float2 a = float2(lowPixel.x / float(screen.x) * 2.0 - 1.0, 1.0 - lowPixel.y / float(screen.y) * 2.0);
    const float2 b = float2(highPixel.x / float(screen.x) * 2.0 - 1.0, 1.0 - highPixel.y / float(screen.y) * 2.0);
    const float nearZ = fClstZ[cluster.z];
    const float farZ = fClstZ[cluster.z + 1];
    // The box around the tile's frustum slab: its corners at both depths.
    float3 boxMin = float3(1e30, 1e30, nearZ);
    float3 boxMax = float3(-1e30, -1e30, farZ);
    for (uint corner = 0; corner < 4; ++corner) {
        const float2 ndc = float2((corner & 1) != 0 ? b.x : a.x, (corner & 2) != 0 ? b.y : a.y);
        for (uint end = 0; end < 2; ++end) {
            const float3 p = alongRay(ndc, end == 0 ? nearZ : farZ);
            boxMin.xy = min(boxMin.xy, p.xy);
            boxMax.xy = max(boxMax.xy, p.xy);
        }
    }

    // Lights past the buffer's end read as none.
    uint stored;
    LightPositions.GetDimensions(stored);
    const uint lights = min(uint(max(nPntLightNum + nSptLightNum, 0)), min(stored, kMaxLights));
    const uint words = (lights + 31) / 32;
    for (uint w = thread; w < words; w += kGroupThreads)
        reached[w] = 0;
    GroupMemoryBarrierWithGroupSync();
    const CullingRows rows = cullingRows();
    for (uint i = thread; i < lights; i += kGroupThreads)
        if (reaches(rows, LightPositions[i], boxMin, boxMax))
            InterlockedOr(reached[i / 32], 1u << (i % 32));
    GroupMemoryBarrierWithGroupSync();
    if (thread != 0)
        return;

    uint count = 0;
    for (uint word = 0; word < words && count < share; ++word) {
        uint bits = reached[word];
        while (bits != 0 && count < share) {
            ClusterIndices[first + count] = word * 32 + firstbitlow(bits);
            count += 1;
            bits &= bits - 1;
        }
    }
    if (entries == 4) {
        ClusterIndices[header] = first & 0xFFFF;
        ClusterIndices[header + 1] = first >> 16;
        ClusterIndices[header + 2] = count;
        ClusterIndices[header + 3] = 0;
    } else {
        ClusterIndices[header] = first;
        ClusterIndices[header + 1] = count;
    }
}
