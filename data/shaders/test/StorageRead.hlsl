// Reads the shader view at t0 as a storage image of four 8-bit unsigned normalised channels, red
// first, at the pixel's own texel, and writes what it reads: the executor's storage view of an
// 8-bit image, whatever its channel order, shows the channels in the order its bytes lie.
#include "../Primitive2D.hlsli"

[[vk::binding(16)]] [[spv::format_rgba8]] RWTexture2D<float4> sSource : register(t0);

float4 main(Primitive2DPixel input) : SV_Target0 {
    return sSource[int2(input.position.xy)];
}
