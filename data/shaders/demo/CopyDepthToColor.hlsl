// The scene depth into a colour target: the depth at slot 0 as the red channel.
#include "DemoScreenCopy.hlsli"

float4 main(Primitive2DPixel input) : SV_Target0 {
    return float4(texelAt(primitiveTexture, input.uv).r, 0.0, 0.0, 1.0);
}
