// The texel copy of a source in the packed 11-11-10 float format, read as a storage image: for a
// rectangle drawn at its source's own size over the whole target, each pixel loads its own texel
// (the one a nearest read at its coordinate picks) and writes it with an alpha of one, as role 1
// under a white vertex colour writes it. The software rasterizer compiles a storage load of this
// format into a few instructions, where a sampled read or a texel fetch of it calls a function a
// texel. The source must be made for unordered access; a storage image's declared format must be
// its view's. Compiled with explicit bindings: slot 0 is binding 16.
#include "Primitive2D.hlsli"

[[vk::binding(16)]] [[spv::format_r11fg11fb10f]] RWTexture2D<float4> sPackedSource : register(t0);

float4 main(Primitive2DPixel input) : SV_Target0 {
    return float4(sPackedSource[int2(input.position.xy)].rgb, 1.0) * input.color;
}
