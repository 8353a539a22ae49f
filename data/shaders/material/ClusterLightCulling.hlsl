// The cluster light culling passes (one program, two dispatches): each group is one cluster of the
// screen's tiles and depth slices; the point lights (positions at t0, a float4 a light: centre and
// radius) whose spheres reach the cluster's view-space box are appended to the cluster's list at
// u0 from the pool counter at u1. Spot lights follow the point lights in the same buffer.
cbuffer ClusterLightCulling : register(b1) {
    int nPntLightNum;
    int nSptLightNum;
    float4 vFrustum[6];
    float2 vScrnSize;
    int nClrBuf;
    float4x4 mP2V;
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
    const float2 tiles = ceil(vScrnSize / float(kTileSize));
    const uint index = ((cluster.z * uint(tiles.y) + cluster.y) * uint(tiles.x) + cluster.x) * kClusterEntries;
    if (nClrBuf != 0) {
        ClusterIndices[index] = 0;
        ClusterIndices[index + 1] = 0;
        return;
    }
    const float2 low = float2(cluster.xy) / tiles * 2.0 - 1.0;
    const float2 high = float2(cluster.xy + 1) / tiles * 2.0 - 1.0;
    const uint slice = min(cluster.z, kSlices - 1);
    const float nearZ = fClstZ[slice];
    const float farZ = fClstZ[slice + 1];
    const float3 a = viewPoint(low) / max(abs(viewPoint(low).z), 1e-6) * farZ;
    const float3 b = viewPoint(high) / max(abs(viewPoint(high).z), 1e-6) * farZ;
    const float3 boxMin = float3(min(min(a.xy, b.xy), 0.0), nearZ);
    const float3 boxMax = float3(max(max(a.xy, b.xy), 0.0), farZ);

    uint first = 0;
    InterlockedAdd(ClusterCounter[0], 0, first);
    uint count = 0;
    const int lights = nPntLightNum + nSptLightNum;
    for (int i = 0; i < lights; ++i) {
        const float4 light = LightPositions[i];
        if (!insideFrustum(light.xyz, light.w))
            continue;
        const float3 nearest = clamp(light.xyz, boxMin, boxMax);
        if (dot(nearest - light.xyz, nearest - light.xyz) <= light.w * light.w) {
            uint at = 0;
            InterlockedAdd(ClusterCounter[0], 1, at);
            ClusterIndices[at] = uint(i);
            count += 1;
        }
    }
    ClusterIndices[index] = first;
    ClusterIndices[index + 1] = count;
}
