// The voxelisation pass: the vertex program places the scene's triangles through the draw's
// local-to-world and the voxel camera, the pixel program finds the voxel of each fragment's world
// position (w2vox) in a grid of voxel_res cells and writes its cell coordinates, scaled to the
// grid, with the material's opacity.
#include "GBuffer.hlsli"

cbuffer Voxelize : register(b1) {
    int voxel_res[3];
    float4x4 w2vox;
};

struct VoxelPixel {
    float4 position : SV_Position;
    float3 world : TEXCOORD0;
};

VoxelPixel vertexMain(MaterialVertex input) {
    VoxelPixel output;
    output.world = placeInWorld(input.position.xyz);
    output.position = mul(float4(output.world, 1.0), mW2P);
    return output;
}

float4 pixelMain(VoxelPixel input) : SV_Target0 {
    const int3 size = int3(voxel_res[0], voxel_res[1], voxel_res[2]);
    const int3 voxel = int3(saturate(mul(float4(input.world, 1.0), w2vox).xyz) * float3(size - 1));
    return float4(float3(voxel) / float3(max(size - 1, 1)), cDiff.a);
}
