// The scene depth into a colour target: the depth at slot 0 as the red channel, at each pixel's
// own texel (the copies are drawn over their whole target from a source of its size).
//
// Compiled with explicit bindings, the depth is loaded as a storage image at its slot's binding
// (16 + 0). No depth format is a storage format, so the executor hands such a read the depth's
// 32-bit float colour copy, whose texels the software rasterizer loads with a few address
// instructions, where a fetch of the depth itself is a function call a texel.
#include "../Primitive2D.hlsli"

[[vk::binding(16)]] [[spv::format_r32f]] RWTexture2D<float> sceneDepth : register(t0);

float4 main(Primitive2DPixel input) : SV_Target0 {
    // The texel texelAt picks: under the coordinate, clamped to the texture.
    uint width, height;
    sceneDepth.GetDimensions(width, height);
    const int2 size = int2(max(width, 1u), max(height, 1u));
    const int2 texel = clamp(int2(floor(input.uv * float2(size))), int2(0, 0), size - 1);
    return float4(sceneDepth[texel], 0.0, 0.0, 1.0);
}
