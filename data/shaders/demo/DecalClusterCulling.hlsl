// The decal cluster culling: one thread a cluster (64-pixel tiles, 16 depth slices), in groups of
// 4 x 4 tiles by 4 slices, so a 1280 x 720 screen (20 x 12 tiles) takes 5 x 3 x 4 groups and a
// group's clusters run side by side, one a lane, the decals' loop the same for all; every visible
// decal's oriented box (t0, five float4 a decal in visible order, the first its centre and the
// radius of its bounding sphere) against the cluster's view-space box, the values of the visible
// decals (t1, in the same order) listed for the hits in the cluster list (u0, three entries a
// cluster: offset, count, spare) from the pool counter (u1), which the clear pass set to the
// header count. The slices run along the view direction whichever way the view space faces it
// (a right-handed camera looks down -z). A cluster counts its hits first and takes their slots
// in one step, then lists them in their order, so each list is whole and in order whatever order
// the groups run in.
cbuffer DecalClusterCulling : register(b0) {
    float2 vScreenSize;
    row_major float4x4 mP2V;
    row_major float4x4 mW2V;
    uint nDecalNum;
    // The 17 slice distances packed four to a register, as the CPU writes them one after another.
    float4 fClusterZ[5];
};

Buffer<float4> DecalBounds : register(t0);
Buffer<uint> DecalIndices : register(t1);
RWBuffer<uint> ClusterList : register(u0);
RWBuffer<uint> ClusterCounter : register(u1);

static const uint kTileSize = 64;
static const uint kSlices = 16;
static const uint kClusterEntries = 3;
static const uint kBoundsElements = 5;

float sliceDistance(uint slice) {
    return fClusterZ[slice / 4][slice % 4];
}

float3 viewPoint(float2 ndc) {
    const float4 p = mul(float4(ndc, 1.0, 1.0), mP2V);
    return p.xyz / p.w;
}

bool reaches(uint visible, float3 boxMin, float3 boxMax) {
    const float4 bounds = DecalBounds[kBoundsElements * visible];
    const float4 centre = mul(float4(bounds.xyz, 1.0), mW2V);
    const float radius = bounds.w;
    const float3 nearest = clamp(centre.xyz, boxMin, boxMax);
    return dot(nearest - centre.xyz, nearest - centre.xyz) <= radius * radius;
}

// A group's clusters: 4 tiles across, 4 down, 4 slices (the decal system dispatches the groups
// that cover the tiles and slices by this size); the threads past the screen's tiles do nothing.
[numthreads(4, 4, 4)]
void main(uint3 cluster : SV_DispatchThreadID) {
    // The screen size is written as two 32-bit integers.
    const uint2 screen = asuint(vScreenSize);
    const uint2 tiles = (screen + kTileSize - 1) / kTileSize;
    if (cluster.x >= tiles.x || cluster.y >= tiles.y || cluster.z >= kSlices)
        return;
    const float2 low = float2(cluster.xy) / float2(tiles) * 2.0 - 1.0;
    const float2 high = float2(cluster.xy + 1) / float2(tiles) * 2.0 - 1.0;
    const float nearZ = sliceDistance(cluster.z);
    const float farZ = sliceDistance(cluster.z + 1);
    // The view direction's sign along z.
    const float forward = viewPoint(float2(0.0, 0.0)).z < 0.0 ? -1.0 : 1.0;
    // The tile's corner rays at unit depth: across the slice each view coordinate moves linearly
    // with the depth, so the rays' points at the slice's two ends bound the cluster.
    const float2 a = viewPoint(low).xy / max(abs(viewPoint(low).z), 1e-6);
    const float2 b = viewPoint(high).xy / max(abs(viewPoint(high).z), 1e-6);
    const float2 nearLow = min(a, b) * nearZ, nearHigh = max(a, b) * nearZ;
    const float2 farLow = min(a, b) * farZ, farHigh = max(a, b) * farZ;
    const float3 boxMin = float3(min(nearLow, farLow), min(forward * nearZ, forward * farZ));
    const float3 boxMax = float3(max(nearHigh, farHigh), max(forward * nearZ, forward * farZ));

    uint count = 0;
    for (uint i = 0; i < nDecalNum; ++i)
        if (reaches(i, boxMin, boxMax))
            count += 1;
    uint first = 0;
    InterlockedAdd(ClusterCounter[0], count, first);
    uint elements;
    ClusterList.GetDimensions(elements);
    const uint kept = first < elements ? min(count, elements - first) : 0;
    uint written = 0;
    for (uint j = 0; j < nDecalNum && written < kept; ++j) {
        if (reaches(j, boxMin, boxMax)) {
            ClusterList[first + written] = DecalIndices[j];
            written += 1;
        }
    }
    const uint index = ((cluster.z * tiles.y + cluster.y) * tiles.x + cluster.x) * kClusterEntries;
    if (index + 2 >= elements)
        return;
    ClusterList[index] = first;
    ClusterList[index + 1] = kept;
    ClusterList[index + 2] = 0;
}
