// Writes the vertex colour both to target 0 and, at the pixel's own texel, into the storage image
// bound to the output merger's unordered view 1 (the one after the single colour target).
#include "../Primitive2D.hlsli"

[[spv::format_rgba32f]] RWTexture2D<float4> sWritten : register(u1);

float4 main(Primitive2DPixel input) : SV_Target0 {
    sWritten[int2(input.position.xy)] = input.color;
    return input.color;
}
