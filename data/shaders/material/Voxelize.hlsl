// The voxelisation pass: the vertex program places the scene's triangles through the draw's
// local-to-world (instance i's block: the voxeliser draws the casters of one mesh as one
// instanced draw, each instance's block in rows 3i to 3i + 2, and a plain draw's is the first;
// the voxeliser cuts a model's own instanced draw to one instance, since only its first block is
// written: placing instances by anything else needs that cut changed with it)
// and the voxel camera; the pixel program finds the cell of each fragment's world
// position (w2vox maps the grid's world box to cell coordinates 0..voxel_res) and marks it
// occupied in the voxel buffer (u1, one word a cell, x fastest, then y, then z). Fragments outside
// the grid mark nothing. The colour it returns (the cell scaled to the grid, with the material's
// opacity) goes to a target whose writes the voxeliser switches off.
#include "GBuffer.hlsli"

cbuffer Voxelize : register(b1) {
    int voxel_res[3];
    row_major float4x4 w2vox;
};

RWStructuredBuffer<uint> VoxelBuffer : register(u1);

struct VoxelPixel {
    float4 position : SV_Position;
    float3 world : TEXCOORD0;
};

VoxelPixel vertexMain(MaterialVertex input, uint instance : SV_InstanceID) {
    VoxelPixel output;
    output.world = placeOnBone(input.position.xyz, instance);
    output.position = mul(float4(output.world, 1.0), mW2P);
    return output;
}

float4 pixelMain(VoxelPixel input) : SV_Target0 {
    const int3 size = max(int3(voxel_res[0], voxel_res[1], voxel_res[2]), 1);
    const float3 at = mul(float4(input.world, 1.0), w2vox).xyz;
    const int3 voxel = int3(floor(at));
    if (all(at >= 0.0) && all(voxel < size)) {
        uint words, stride;
        VoxelBuffer.GetDimensions(words, stride);
        const uint index = uint(voxel.x + size.x * (voxel.y + size.y * voxel.z));
        if (index < words)
            VoxelBuffer[index] = 1u;
    }
    const int3 shown = clamp(voxel, 0, size - 1);
    return float4(float3(shown) / float3(max(size - 1, 1)), cDiff.a);
}
