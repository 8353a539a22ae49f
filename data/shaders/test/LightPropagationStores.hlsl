// The stores of the light propagation program and nothing else, for the propagation benchmark: the
// same volumes at the same bindings, the same group size and thread layout, and each thread writes
// what a thread of the propagation writes (its cells' three colours, except on the last iteration,
// and their accumulation, into all three thirds on the last), values made from the cell alone with
// nothing read. Its time is what any program that writes the declared volumes each iteration pays
// for its stores on the device before it reads a neighbour.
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
};

#define VOLUME_FORMAT [[spv::format_rgba16f]]
[[vk::binding(16)]] VOLUME_FORMAT RWTexture3D<float4> sSrcR : register(t0);
[[vk::binding(19)]] VOLUME_FORMAT RWTexture3D<float4> sAccum : register(t3);
[[vk::binding(192)]] VOLUME_FORMAT RWTexture3D<float4> OutputR : register(u0);
[[vk::binding(193)]] VOLUME_FORMAT RWTexture3D<float4> OutputG : register(u1);
[[vk::binding(194)]] VOLUME_FORMAT RWTexture3D<float4> OutputB : register(u2);
[[vk::binding(195)]] VOLUME_FORMAT RWTexture3D<float4> Accumulation : register(u3);

// The propagation's thread layout: a group of 8 x 8 x 4 cells, a thread a row of two cells along x,
// the threads consecutive in the group's x on rows beside each other along y.
[numthreads(8, 4, 4)]
void main(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID) {
    uint width, height, depth;
    sSrcR.GetDimensions(width, height, depth);
    const int3 start = int3(group * uint3(8, 8, 4) + uint3(thread.y * 2, thread.x, thread.z));
    if (any(start >= int3(width, height, depth)))
        return;
    const bool last = nIterateCount + 1 >= nIterateMax;
    uint accumulationWidth, accumulationHeight, accumulationDepth;
    sAccum.GetDimensions(accumulationWidth, accumulationHeight, accumulationDepth);
    const int third = int(accumulationDepth / 3);
    [unroll] for (int i = 0; i < 2; ++i) {
        const int3 cell = start + int3(i, 0, 0);
        const float4 red = float4(cell, 1.0) * fFluxAmplifier;
        if (!last) {
            OutputR[cell] = red;
            OutputG[cell] = red * 0.5;
            OutputB[cell] = red * 0.25;
        }
        const float4 result = red * fReflectAmplifier;
        Accumulation[cell] = result;
        if (last) {
            Accumulation[cell + int3(0, 0, third)] = result;
            Accumulation[cell + int3(0, 0, 2 * third)] = result;
        }
    }
}
