// The 2D vertex program: pixel coordinates to clip space; z passes through as the depth.
#include "Primitive2D.hlsli"

Primitive2DPixel main(Primitive2DVertex input) {
    Primitive2DPixel output;
    output.position = float4(input.position.xy * vxglViewport.xy + vxglViewport.zw, input.position.z, 1.0);
    output.color = input.color;
    output.uv = input.uv;
    return output;
}
