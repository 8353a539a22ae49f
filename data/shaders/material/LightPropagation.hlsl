// The light propagation volume's propagation step: each cell gathers its six face neighbours from
// the red, green and blue volumes (t0-t2, the cascades stacked along z) weighted by the share of a
// neighbour's flux that crosses the shared face into the three outputs (u0-u2), and adds the
// gathered light to the accumulation (t3 in, u3 out). A neighbour outside the volume, or in
// another cascade's slab, gives nothing.
cbuffer LightPropagation : register(b1) {
    float fFluxAmplifier;
    float fOcclusionAmplifier;
    float fReflectAmplifier;
    int nLPV3DDepth;
    int nCasLevel;
    float fInterpolate;
    row_major float4x4 mTrsNew2Old;
    int nIterateCount;
    int nIterateMax;
    int nPrevUpdateLevel;
    row_major float4x4 mLPV2VOXEL;
    bool bUseVoxelInfo;
    int periFadeStart;
    float periFadeFactor;
    // Declared for the class's table; nothing writes them, so the program keeps its own
    // neighbour table below.
    float vPvNeighborOffsets[36];
    float vPvXyzSolidAngle[36];
};

static const int3 kNeighbours[6] = {int3(-1, 0, 0), int3(1, 0, 0), int3(0, -1, 0),
                                    int3(0, 1, 0),  int3(0, 0, -1), int3(0, 0, 1)};
// The flux a cell sends through each of its six faces: one sixth, so propagation through the
// inside of the volume neither gains nor loses light at an amplifier of 1.
static const float kFaceShare = 1.0 / 6.0;

Texture3D sSrcR : register(t0);
Texture3D sSrcG : register(t1);
Texture3D sSrcB : register(t2);
Texture3D sAccum : register(t3);
RWTexture3D<float4> OutputR : register(u0);
RWTexture3D<float4> OutputG : register(u1);
RWTexture3D<float4> OutputB : register(u2);
RWTexture3D<float4> Accumulation : register(u3);

[numthreads(8, 8, 4)]
void main(uint3 id : SV_DispatchThreadID) {
    const int3 cell = int3(id.xy, int(id.z) + nCasLevel * nLPV3DDepth);
    uint width, height, depth;
    sSrcR.GetDimensions(width, height, depth);
    const int3 low = int3(0, 0, nCasLevel * nLPV3DDepth);
    const int3 high = int3(int(width), int(height), min((nCasLevel + 1) * nLPV3DDepth, int(depth))) - 1;
    if (any(cell > high))
        return;
    float4 red = 0.0;
    float4 green = 0.0;
    float4 blue = 0.0;
    const float weight = kFaceShare * fFluxAmplifier;
    for (uint n = 0; n < 6; ++n) {
        const int3 from = cell + kNeighbours[n];
        if (any(from < low) || any(from > high))
            continue;
        red += sSrcR.Load(int4(from, 0)) * weight;
        green += sSrcG.Load(int4(from, 0)) * weight;
        blue += sSrcB.Load(int4(from, 0)) * weight;
    }
    // The cells near the volume's edge fade out; the voxels (when present) occlude.
    const float fade = int(id.z) >= periFadeStart ? periFadeFactor : 1.0;
    const float voxel = mul(float4(cell, 1.0), mLPV2VOXEL).w;
    const float occlusion = bUseVoxelInfo ? saturate(1.0 - fOcclusionAmplifier * voxel) : 1.0;
    OutputR[cell] = red * fade * occlusion;
    OutputG[cell] = green * fade * occlusion;
    OutputB[cell] = blue * fade * occlusion;
    // The first iteration after the volume moved takes the accumulation from the old cell.
    const bool moved = nIterateCount == 0 && nPrevUpdateLevel != nCasLevel;
    // A cell the old volume did not hold starts with no history.
    const int3 old = moved ? int3(mul(float4(cell, 1.0), mTrsNew2Old).xyz) : cell;
    const bool held = all(old >= low) && all(old <= high);
    const float keep = nIterateCount < nIterateMax ? fInterpolate : 1.0;
    const float4 history = held ? sAccum.Load(int4(old, 0)) : 0.0;
    Accumulation[cell] = history * keep + (red + green + blue) * fReflectAmplifier;
}
