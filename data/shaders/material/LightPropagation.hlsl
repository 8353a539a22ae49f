// The light propagation volume's propagation step: each cell gathers its six face neighbours from
// the red, green and blue volumes (t0-t2, the cascades stacked along z) weighted by the share of a
// neighbour's flux that crosses the shared face into the three outputs (u0-u2), and adds the
// gathered light, in the reflection amplifier, to the accumulation (t3 in, u3 out). A neighbour
// outside the volume, or in another cascade's slab, gives nothing.
//
// The accumulation and the history have room for the three colours one behind the other along z
// (red, green, blue, each a third of the volume's depth, the cascades stacked within each third).
// The accumulation sums the three colours' light over the frame's iterations in its first third:
// the first iteration (nIterateCount 0) starts it empty, the others add to what the one before
// wrote. The last (nIterateCount + 1 = nIterateMax) blends the sum towards the previous frame's
// result (the history, t4) by fInterpolate, the temporal factor (0 after a reset: no history),
// reading the history at the cell that mTrsNew2Old, the move of the volume since that frame in the
// box's [0, 1] coordinates, takes the cell to (a cell the old volume did not hold keeps its sum),
// and writes the result into all three thirds, so the materials read the volume as they read a
// baked one of three colours. Before the last iteration the driver writes -1 there. One summed
// colour instead of three keeps the per-cell stores at four: on the software rasterizer the
// stores take nearly half of the pass, and three accumulations made it about a third slower.
//
// A group covers 8 x 8 x 4 cells (the group size the shader file gives the class's dispatch). Each
// thread takes a row of two cells along x, and the eight threads the device runs side by side (one
// lane each, consecutive in the group's x) take eight rows beside each other along y. The fixed
// cost of an invocation is paid once for the two cells (about a sixth less processor time); each
// colour's sums are stored as soon as they are made, so only the row's total stays live. Rows of
// four or eight cells a thread were slower on the software rasterizer (more values live), and so
// were bricks of 2 x 2 x 2 cells a thread, which fetch a third fewer cells but keep 64 sums live
// and spill them: the stores (a 64-bit texel is written as two 32-bit words, one lane at a time)
// and the fixed cost of each invocation weigh more than the fetches. The last iteration writes no
// colours: the next frame's injection starts the volumes again from their clear, so nothing would
// read them.
//
// The sources are read as storage images at the texture slots' bindings (16 + N; the program is
// compiled with explicit bindings): on the software rasterizer a storage image's load is a few
// address instructions where a texture's goes through the sampler's fetch with its level look-up.
// The volumes the class binds there are the ones the previous iteration wrote as outputs.
[[vk::binding(1)]] cbuffer LightPropagation : register(b1) {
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
    // neighbour weights below.
    float vPvNeighborOffsets[36];
    float vPvXyzSolidAngle[36];
};

// The flux a cell sends through each of its six faces: one sixth, so propagation through the
// inside of the volume neither gains nor loses light at an amplifier of 1.
static const float kFaceShare = 1.0 / 6.0;

// Every volume is declared in the format the class makes them in, four 16-bit floats a cell (the
// storage images' format must match their views'; without it the compiler declares 32-bit floats).
// A function taking a volume declares the same format, or its parameter's image type would differ
// from the volumes'.
#define VOLUME_FORMAT [[spv::format_rgba16f]]
[[vk::binding(16)]] VOLUME_FORMAT RWTexture3D<float4> sSrcR : register(t0);
[[vk::binding(17)]] VOLUME_FORMAT RWTexture3D<float4> sSrcG : register(t1);
[[vk::binding(18)]] VOLUME_FORMAT RWTexture3D<float4> sSrcB : register(t2);
[[vk::binding(19)]] VOLUME_FORMAT RWTexture3D<float4> sAccum : register(t3);
[[vk::binding(20)]] VOLUME_FORMAT RWTexture3D<float4> sHistory : register(t4);
[[vk::binding(192)]] VOLUME_FORMAT RWTexture3D<float4> OutputR : register(u0);
[[vk::binding(193)]] VOLUME_FORMAT RWTexture3D<float4> OutputG : register(u1);
[[vk::binding(194)]] VOLUME_FORMAT RWTexture3D<float4> OutputB : register(u2);
[[vk::binding(195)]] VOLUME_FORMAT RWTexture3D<float4> Accumulation : register(u3);
typedef RWTexture3D<float4> Source;

// The cells of a thread's row, along x.
#define ROW 2
static const int kRow = ROW;

// The sums of the six face neighbours in one volume, times weight, of the kRow cells from start
// along x; a neighbour beyond the cascade [low, high] gives nothing. The row's cells and the one
// beyond each end are read once; each read is kept inside the cascade
// along the axis it steps on. A cell's six terms are added in the order left, right, below, above,
// front, back.
void gatherRow(VOLUME_FORMAT Source volume, int3 start, int3 low, int3 high, float weight,
               out float4 sums[ROW]) {
    float4 row[ROW + 2];
    [unroll] for (int i = 0; i < kRow + 2; ++i)
        row[i] = volume[int3(clamp(start.x - 1 + i, low.x, high.x), start.yz)];
    [unroll] for (int i = 0; i < kRow; ++i) {
        const int3 cell = start + int3(i, 0, 0);
        const int x = min(cell.x, high.x);
        const float4 below = volume[int3(x, max(cell.y - 1, low.y), cell.z)];
        const float4 above = volume[int3(x, min(cell.y + 1, high.y), cell.z)];
        const float4 front = volume[int3(x, cell.y, max(cell.z - 1, low.z))];
        const float4 back = volume[int3(x, cell.y, min(cell.z + 1, high.z))];
        sums[i] = ((cell.x > low.x ? row[i] : 0.0) + (cell.x < high.x ? row[i + 2] : 0.0) +
                   (cell.y > low.y ? below : 0.0) + (cell.y < high.y ? above : 0.0) +
                   (cell.z > low.z ? front : 0.0) + (cell.z < high.z ? back : 0.0)) * weight;
    }
}

[numthreads(8, 8 / ROW, 4)]
void main(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID) {
    uint width, height, depth;
    sSrcR.GetDimensions(width, height, depth);
    const int3 low = int3(0, 0, nCasLevel * nLPV3DDepth);
    const int3 high = int3(int(width), int(height), min((nCasLevel + 1) * nLPV3DDepth, int(depth))) - 1;
    const int3 start =
        int3(group * uint3(8, 8, 4) + uint3(thread.y * kRow, thread.x, thread.z)) + int3(0, 0, low.z);
    // Threads past the volume do nothing.
    if (any(start > high))
        return;
    const bool first = nIterateCount == 0;
    const bool last = nIterateCount + 1 >= nIterateMax;
    const float weight = kFaceShare * fFluxAmplifier;
    // The cells near the volume's edge fade out; the voxels (when present) occlude.
    const float fade = start.z - low.z >= periFadeStart ? periFadeFactor : 1.0;
    float occlusion[ROW];
    [unroll] for (int i = 0; i < kRow; ++i) {
        const float voxel = mul(float4(start + int3(i, 0, 0), 1.0), mLPV2VOXEL).w;
        occlusion[i] = bUseVoxelInfo ? saturate(1.0 - fOcclusionAmplifier * voxel) : 1.0;
    }
    // Each colour in turn, its cells stored as soon as they are summed, so that only the row's
    // total stays live.
    float4 total[ROW];
    float4 sums[ROW];
    gatherRow(sSrcR, start, low, high, weight, sums);
    [unroll] for (int i = 0; i < kRow; ++i) {
        total[i] = sums[i];
        if (!last && start.x + i <= high.x)
            OutputR[start + int3(i, 0, 0)] = sums[i] * fade * occlusion[i];
    }
    gatherRow(sSrcG, start, low, high, weight, sums);
    [unroll] for (int i = 0; i < kRow; ++i) {
        total[i] = total[i] + sums[i];
        if (!last && start.x + i <= high.x)
            OutputG[start + int3(i, 0, 0)] = sums[i] * fade * occlusion[i];
    }
    gatherRow(sSrcB, start, low, high, weight, sums);
    [unroll] for (int i = 0; i < kRow; ++i) {
        total[i] = total[i] + sums[i];
        if (!last && start.x + i <= high.x)
            OutputB[start + int3(i, 0, 0)] = sums[i] * fade * occlusion[i];
    }
    const float temporal = last ? saturate(fInterpolate) : 0.0;
    uint accumulationWidth, accumulationHeight, accumulationDepth;
    sAccum.GetDimensions(accumulationWidth, accumulationHeight, accumulationDepth);
    const int third = int(accumulationDepth / 3);
    const float3 cells = float3(high - low + 1);
    [unroll] for (int i = 0; i < kRow; ++i) {
        const int3 cell = start + int3(i, 0, 0);
        if (cell.x > high.x)
            break;
        // The history is read at the cell the volume's move since the last frame takes this one to.
        const float4 moved = mul(float4((float3(cell - low) + 0.5) / cells, 1.0), mTrsNew2Old);
        const bool tracked = temporal > 0.0 && moved.w != 0.0;
        const float4 running = (first ? 0.0 : sAccum[cell]) + total[i] * fReflectAmplifier;
        float4 result = running;
        const int3 old = tracked ? int3(floor(moved.xyz / moved.w * cells)) + low : cell;
        if (tracked && all(old >= low) && all(old <= high))
            result = lerp(running, sHistory[old], temporal);
        Accumulation[cell] = result;
        if (last) {
            Accumulation[cell + int3(0, 0, third)] = result;
            Accumulation[cell + int3(0, 0, 2 * third)] = result;
        }
    }
}
