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
// A group covers 8 x 8 x 4 cells (the group size the shader file gives the class's dispatch) with
// 32 threads; each thread takes a brick of 2 x 2 x 2 cells (four bricks side by side along x, four
// along y, two along z). Every cell face-adjacent to a thread's brick is fetched once and added to
// each brick cell it borders: 4 fetches a cell and colour instead of 6. On the software rasterizer
// the four stores a cell take nearly half of the pass (it writes a 64-bit texel as two 32-bit
// words, one lane at a time) and the fetches over a third; a larger brick fetches less but keeps
// more sums live, and its spills cost more than the fetches it saves.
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

// One thread's brick: BRICK_X x BRICK_Y x BRICK_Z cells, cell n at
// (n % BRICK_X, n / BRICK_X % BRICK_Y, n / (BRICK_X * BRICK_Y)) from its corner.
#define BRICK_X 2
#define BRICK_Y 2
#define BRICK_Z 2
#define BRICK_CELLS (BRICK_X * BRICK_Y * BRICK_Z)
// The bricks of a group along each axis.
#define BRICKS_X (8 / BRICK_X)
#define BRICKS_Y (8 / BRICK_Y)
#define BRICKS_Z (4 / BRICK_Z)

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

// A cell of the cascade [low, high], or nothing for one beyond it.
float4 fetch(VOLUME_FORMAT Source volume, int3 at, int3 low, int3 high) {
    const bool inside = all(at >= low) && all(at <= high);
    const float4 value = volume[clamp(at, low, high)];
    return inside ? value : 0.0;
}

// The unweighted sum of the six face neighbours of each cell of the brick at `origin`.
void gather(VOLUME_FORMAT Source volume, int3 origin, int3 low, int3 high, out float4 sum[BRICK_CELLS]) {
    [unroll] for (int n = 0; n < BRICK_CELLS; ++n)
        sum[n] = 0.0;
    // The brick's own cells: each gives to its neighbours inside the brick.
    [unroll] for (int z = 0; z < BRICK_Z; ++z) {
        [unroll] for (int y = 0; y < BRICK_Y; ++y) {
            [unroll] for (int x = 0; x < BRICK_X; ++x) {
                const float4 value = fetch(volume, origin + int3(x, y, z), low, high);
                const int n = (z * BRICK_Y + y) * BRICK_X + x;
                if (x > 0)
                    sum[n - 1] += value;
                if (x + 1 < BRICK_X)
                    sum[n + 1] += value;
                if (y > 0)
                    sum[n - BRICK_X] += value;
                if (y + 1 < BRICK_Y)
                    sum[n + BRICK_X] += value;
                if (z > 0)
                    sum[n - BRICK_X * BRICK_Y] += value;
                if (z + 1 < BRICK_Z)
                    sum[n + BRICK_X * BRICK_Y] += value;
            }
        }
    }
    // The cells beside its faces across x and y.
    [unroll] for (int z = 0; z < BRICK_Z; ++z) {
        [unroll] for (int y = 0; y < BRICK_Y; ++y) {
            sum[(z * BRICK_Y + y) * BRICK_X] += fetch(volume, origin + int3(-1, y, z), low, high);
            sum[(z * BRICK_Y + y) * BRICK_X + BRICK_X - 1] +=
                fetch(volume, origin + int3(BRICK_X, y, z), low, high);
        }
        [unroll] for (int x = 0; x < BRICK_X; ++x) {
            sum[z * BRICK_Y * BRICK_X + x] += fetch(volume, origin + int3(x, -1, z), low, high);
            sum[(z * BRICK_Y + BRICK_Y - 1) * BRICK_X + x] +=
                fetch(volume, origin + int3(x, BRICK_Y, z), low, high);
        }
    }
    // And across z.
    [unroll] for (int y = 0; y < BRICK_Y; ++y) {
        [unroll] for (int x = 0; x < BRICK_X; ++x) {
            sum[y * BRICK_X + x] += fetch(volume, origin + int3(x, y, -1), low, high);
            sum[((BRICK_Z - 1) * BRICK_Y + y) * BRICK_X + x] +=
                fetch(volume, origin + int3(x, y, BRICK_Z), low, high);
        }
    }
}

// The cell of the brick at `origin` numbered n.
int3 brickCell(int3 origin, int n) {
    return origin + int3(n % BRICK_X, n / BRICK_X % BRICK_Y, n / (BRICK_X * BRICK_Y));
}

// One colour: each brick cell's gathered light, weighted, goes to `output` faded and occluded,
// and is added to `total`. The colours go one after another, so only one colour's sums are live.
void propagateColour(VOLUME_FORMAT Source source, VOLUME_FORMAT Source output, int3 origin, int3 low,
                     int3 high, inout float4 total[BRICK_CELLS]) {
    float4 sum[BRICK_CELLS];
    gather(source, origin, low, high, sum);
    const float weight = kFaceShare * fFluxAmplifier;
    [unroll] for (int n = 0; n < BRICK_CELLS; ++n) {
        const int3 cell = brickCell(origin, n);
        // The cells near the volume's edge fade out; the voxels (when present) occlude.
        const float fade = cell.z - low.z >= periFadeStart ? periFadeFactor : 1.0;
        const float voxel = mul(float4(cell, 1.0), mLPV2VOXEL).w;
        const float occlusion = bUseVoxelInfo ? saturate(1.0 - fOcclusionAmplifier * voxel) : 1.0;
        const float4 light = sum[n] * weight;
        total[n] += light;
        if (all(cell <= high))
            output[cell] = light * fade * occlusion;
    }
}

[numthreads(BRICKS_X * BRICKS_Y * BRICKS_Z, 1, 1)]
void main(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID) {
    uint width, height, depth;
    sSrcR.GetDimensions(width, height, depth);
    const int3 low = int3(0, 0, nCasLevel * nLPV3DDepth);
    const int3 high = int3(int(width), int(height), min((nCasLevel + 1) * nLPV3DDepth, int(depth))) - 1;
    // Thread t's brick: t % 4 along x, t / 4 % 4 along y, t / 16 along z.
    const uint3 brick = uint3(thread.x % BRICKS_X, thread.x / BRICKS_X % BRICKS_Y, thread.x / (BRICKS_X * BRICKS_Y)) *
                        uint3(BRICK_X, BRICK_Y, BRICK_Z);
    const int3 origin = int3(group * uint3(8, 8, 4) + brick) + int3(0, 0, low.z);
    // Threads past the volume do nothing.
    if (any(origin > high))
        return;
    float4 total[BRICK_CELLS];
    [unroll] for (int n = 0; n < BRICK_CELLS; ++n)
        total[n] = 0.0;
    propagateColour(sSrcR, OutputR, origin, low, high, total);
    propagateColour(sSrcG, OutputG, origin, low, high, total);
    propagateColour(sSrcB, OutputB, origin, low, high, total);
    const bool first = nIterateCount == 0;
    const bool last = nIterateCount + 1 >= nIterateMax;
    const float temporal = last ? saturate(fInterpolate) : 0.0;
    uint accumulationWidth, accumulationHeight, accumulationDepth;
    sAccum.GetDimensions(accumulationWidth, accumulationHeight, accumulationDepth);
    const int third = int(accumulationDepth / 3);
    // The volume moves by whole cells (its matrices are snapped to the cells, at one scale), so the
    // move takes every cell of the brick by the same offset: the one it takes the brick's corner by.
    const float3 cells = float3(high - low + 1);
    const float4 moved = mul(float4((float3(origin - low) + 0.5) / cells, 1.0), mTrsNew2Old);
    const bool tracked = temporal > 0.0 && moved.w != 0.0;
    const int3 shift = tracked ? int3(floor(moved.xyz / moved.w * cells)) + low - origin : int3(0, 0, 0);
    [unroll] for (int n = 0; n < BRICK_CELLS; ++n) {
        const int3 cell = brickCell(origin, n);
        if (all(cell <= high)) {
            const float4 running = (first ? 0.0 : sAccum[cell]) + total[n] * fReflectAmplifier;
            float4 result = running;
            const int3 old = cell + shift;
            if (tracked && all(old >= low) && all(old <= high))
                result = lerp(running, sHistory[old], temporal);
            Accumulation[cell] = result;
            if (last) {
                Accumulation[cell + int3(0, 0, third)] = result;
                Accumulation[cell + int3(0, 0, 2 * third)] = result;
            }
        }
    }
}
