// The light propagation volume's propagation step: each cell gathers its six face neighbours from
// the red, green and blue volumes (t0-t2, the cascades stacked along z) weighted by the share of a
// neighbour's flux that crosses the shared face into the three outputs (u0-u2), and adds the
// gathered light to the accumulation (t3 in, u3 out). A neighbour outside the volume, or in
// another cascade's slab, gives nothing.
//
// A group covers 8 x 8 x 4 cells (the group size the shader file gives the class's dispatch) with
// eight threads side by side along x; each thread takes the column of 8 x 4 cells (y, z) at its
// x. Every cell face-adjacent to a thread's column is fetched once and added to each column cell
// it borders: 3.75 fetches a cell and colour instead of 6, and eight threads fill the software
// rasterizer's eight-wide vectors.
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

// One thread's column: 1 x 8 x 4 cells.
#define COLUMN_Y 8
#define COLUMN_Z 4
#define COLUMN_CELLS (COLUMN_Y * COLUMN_Z)

// Every volume is declared in the format the class makes them in, four 16-bit floats a cell (the
// storage images' format must match their views'; without it the compiler declares 32-bit floats).
// A function taking a volume declares the same format, or its parameter's image type would differ
// from the volumes'.
#define VOLUME_FORMAT [[spv::format_rgba16f]]
[[vk::binding(16)]] VOLUME_FORMAT RWTexture3D<float4> sSrcR : register(t0);
[[vk::binding(17)]] VOLUME_FORMAT RWTexture3D<float4> sSrcG : register(t1);
[[vk::binding(18)]] VOLUME_FORMAT RWTexture3D<float4> sSrcB : register(t2);
[[vk::binding(19)]] VOLUME_FORMAT RWTexture3D<float4> sAccum : register(t3);
[[vk::binding(192)]] VOLUME_FORMAT RWTexture3D<float4> OutputR : register(u0);
[[vk::binding(193)]] VOLUME_FORMAT RWTexture3D<float4> OutputG : register(u1);
[[vk::binding(194)]] VOLUME_FORMAT RWTexture3D<float4> OutputB : register(u2);
[[vk::binding(195)]] VOLUME_FORMAT RWTexture3D<float4> Accumulation : register(u3);
typedef RWTexture3D<float4> Source;

// A cell of the cascade [low, high], or nothing for one beyond it.
float4 fetch(VOLUME_FORMAT Source volume, int3 at, int3 low, int3 high) {
    const bool inside = all(at >= low) && all(at <= high);
    const float4 value = volume[clamp(at, low, high)];
    return inside ? value : 0.0;
}

// The unweighted sum of the six face neighbours of each cell of the column at `origin` (cell n
// at origin + (0, n % COLUMN_Y, n / COLUMN_Y)).
void gather(VOLUME_FORMAT Source volume, int3 origin, int3 low, int3 high,
            out float4 sum[COLUMN_CELLS]) {
    [unroll] for (int n = 0; n < COLUMN_CELLS; ++n)
        sum[n] = 0.0;
    // The column's own cells: each gives to the cells above, below, before and behind it.
    [unroll] for (int z = 0; z < COLUMN_Z; ++z) {
        [unroll] for (int y = 0; y < COLUMN_Y; ++y) {
            const float4 value = fetch(volume, origin + int3(0, y, z), low, high);
            if (y > 0)
                sum[z * COLUMN_Y + y - 1] += value;
            if (y + 1 < COLUMN_Y)
                sum[z * COLUMN_Y + y + 1] += value;
            if (z > 0)
                sum[(z - 1) * COLUMN_Y + y] += value;
            if (z + 1 < COLUMN_Z)
                sum[(z + 1) * COLUMN_Y + y] += value;
        }
    }
    [unroll] for (int z = 0; z < COLUMN_Z; ++z) {
        [unroll] for (int y = 0; y < COLUMN_Y; ++y) {
            // The neighbours beside the column in x.
            sum[z * COLUMN_Y + y] += fetch(volume, origin + int3(-1, y, z), low, high) +
                                     fetch(volume, origin + int3(1, y, z), low, high);
        }
        // Its ends in y.
        sum[z * COLUMN_Y] += fetch(volume, origin + int3(0, -1, z), low, high);
        sum[z * COLUMN_Y + COLUMN_Y - 1] += fetch(volume, origin + int3(0, COLUMN_Y, z), low, high);
    }
    // Its ends in z.
    [unroll] for (int y = 0; y < COLUMN_Y; ++y) {
        sum[y] += fetch(volume, origin + int3(0, y, -1), low, high);
        sum[(COLUMN_Z - 1) * COLUMN_Y + y] += fetch(volume, origin + int3(0, y, COLUMN_Z), low, high);
    }
}

[numthreads(8, 1, 1)]
void main(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID) {
    uint width, height, depth;
    sSrcR.GetDimensions(width, height, depth);
    const int3 low = int3(0, 0, nCasLevel * nLPV3DDepth);
    const int3 high = int3(int(width), int(height), min((nCasLevel + 1) * nLPV3DDepth, int(depth))) - 1;
    const int3 origin = int3(group * uint3(8, COLUMN_Y, COLUMN_Z) + uint3(thread.x, 0, 0)) + int3(0, 0, low.z);
    // Threads past the volume do nothing.
    if (any(origin > high))
        return;
    float4 red[COLUMN_CELLS];
    float4 green[COLUMN_CELLS];
    float4 blue[COLUMN_CELLS];
    gather(sSrcR, origin, low, high, red);
    gather(sSrcG, origin, low, high, green);
    gather(sSrcB, origin, low, high, blue);
    const float weight = kFaceShare * fFluxAmplifier;
    // The first iteration after the volume moved takes the accumulation from the old cell.
    const bool moved = nIterateCount == 0 && nPrevUpdateLevel != nCasLevel;
    const float keep = nIterateCount < nIterateMax ? fInterpolate : 1.0;
    [unroll] for (int n = 0; n < COLUMN_CELLS; ++n) {
        const int3 cell = origin + int3(0, n % COLUMN_Y, n / COLUMN_Y);
        if (all(cell <= high)) {
            // The cells near the volume's edge fade out; the voxels (when present) occlude.
            const float fade = cell.z - low.z >= periFadeStart ? periFadeFactor : 1.0;
            const float voxel = mul(float4(cell, 1.0), mLPV2VOXEL).w;
            const float occlusion = bUseVoxelInfo ? saturate(1.0 - fOcclusionAmplifier * voxel) : 1.0;
            const float4 r = red[n] * weight;
            const float4 g = green[n] * weight;
            const float4 b = blue[n] * weight;
            OutputR[cell] = r * fade * occlusion;
            OutputG[cell] = g * fade * occlusion;
            OutputB[cell] = b * fade * occlusion;
            // A cell the old volume did not hold starts with no history.
            const int3 old = moved ? int3(mul(float4(cell, 1.0), mTrsNew2Old).xyz) : cell;
            const bool held = all(old >= low) && all(old <= high);
            const float4 history = held ? sAccum[old] : 0.0;
            Accumulation[cell] = history * keep + (r + g + b) * fReflectAmplifier;
        }
    }
}
