// The cluster light culling passes (one program for both dispatches; the first is one group, the
// second one group a cluster of the screen's 64-pixel tiles and 16 depth slices): the point
// lights (positions at t0, a float4 a light: centre and radius) whose spheres reach the cluster's
// view-space box are listed in the cluster index buffer at u0. The buffer holds a header of two
// elements a cluster (the list's first element and its count) and behind the headers the pool,
// which starts at "nClrBuf" (the header count). Each cluster lists its lights in their order in
// its own share of the pool, so the lists do not depend on the order the groups run in; a
// cluster reached by more lights than its share holds keeps the first ones. Spot lights follow
// the point lights in the same buffer. The pool counter at u1 is not used.
cbuffer ClusterLightCulling : register(b1) {
    int nPntLightNum;
    int nSptLightNum;
    float4 vFrustum[6];
    float2 vScrnSize;
    int nClrBuf;
    row_major float4x4 mP2V;
    // The 16 slices of the demo grid: their 17 boundary distances.
    float fClstZ[17];
};

Buffer<float4> LightPositions : register(t0);
RWBuffer<uint> ClusterIndices : register(u0);
RWBuffer<uint> ClusterCounter : register(u1);

static const uint kTileSize = 64;
static const uint kSlices = 16;
static const uint kClusterEntries = 2;

float3 viewPoint(float2 ndc) {
    const float4 p = mul(float4(ndc, 1.0, 1.0), mP2V);
    return p.xyz / p.w;
}

bool insideFrustum(float3 centre, float radius) {
    for (uint plane = 0; plane < 6; ++plane)
        if (dot(vFrustum[plane].xyz, centre) + vFrustum[plane].w < -radius)
            return false;
    return true;
}

[numthreads(1, 1, 1)]
void main(uint3 cluster : SV_GroupID) {
    // The screen size is written as two 32-bit integers.
    const uint2 screen = asuint(vScrnSize);
    const uint2 tiles = (screen + kTileSize - 1) / kTileSize;
    if (cluster.x >= tiles.x || cluster.y >= tiles.y || cluster.z >= kSlices)
        return;
    const uint clusterIndex = (cluster.z * tiles.y + cluster.y) * tiles.x + cluster.x;
    const uint header = clusterIndex * kClusterEntries;
    uint elements;
    ClusterIndices.GetDimensions(elements);
    const uint clusters = tiles.x * tiles.y * kSlices;
    const uint pool = uint(max(nClrBuf, 0));
    if (pool < clusters * kClusterEntries || header + 1 >= elements)
        return;
    const uint share = (elements - pool) / clusters;
    const uint first = pool + clusterIndex * share;

    const float2 low = float2(cluster.xy) / float2(tiles) * 2.0 - 1.0;
    const float2 high = float2(cluster.xy + 1) / float2(tiles) * 2.0 - 1.0;
    const float nearZ = fClstZ[cluster.z];
    const float farZ = fClstZ[cluster.z + 1];
    const float3 a = viewPoint(low) / max(abs(viewPoint(low).z), 1e-6) * farZ;
    const float3 b = viewPoint(high) / max(abs(viewPoint(high).z), 1e-6) * farZ;
    const float3 boxMin = float3(min(min(a.xy, b.xy), 0.0), nearZ);
    const float3 boxMax = float3(max(max(a.xy, b.xy), 0.0), farZ);

    uint count = 0;
    const int lights = nPntLightNum + nSptLightNum;
    for (int i = 0; i < lights && count < share; ++i) {
        const float4 light = LightPositions[i];
        if (!insideFrustum(light.xyz, light.w))
            continue;
        const float3 nearest = clamp(light.xyz, boxMin, boxMax);
        if (dot(nearest - light.xyz, nearest - light.xyz) <= light.w * light.w) {
            ClusterIndices[first + count] = uint(i);
            count += 1;
        }
    }
    ClusterIndices[header] = first;
    ClusterIndices[header + 1] = count;
}
