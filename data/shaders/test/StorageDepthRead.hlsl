// Loads the depth at t0 as a storage image of one 32-bit float at the pixel's own texel and writes
// it as the red channel: no depth format is a storage format, so the executor must hand such a
// read the depth's 32-bit float colour copy.
#include "../Primitive2D.hlsli"

[[vk::binding(16)]] [[spv::format_r32f]] RWTexture2D<float> sDepth : register(t0);

float4 main(Primitive2DPixel input) : SV_Target0 {
    return float4(sDepth[int2(input.position.xy)], 0.0, 0.0, 1.0);
}
