// The 2D vertex program: pixel coordinates to clip space; z passes through as the depth.
#include "Primitive2D.hlsli"

// Pixel-to-clip mapping: x scale, y scale, x offset, y offset.
cbuffer vxglPrimitive2D : register(b0) {
    float4 vxglViewport;
};

Primitive2DPixel main(Primitive2DVertex input) {
    Primitive2DPixel output;
    output.position = float4(input.position.xy * vxglViewport.xy + vxglViewport.zw, input.position.z, 1.0);
    output.color = input.color;
    output.uv = input.uv;
    return output;
}
