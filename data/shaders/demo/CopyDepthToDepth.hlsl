// The scene depth into a depth target: the depth at slot 0 written as the pixel's depth.
#include "DemoScreenCopy.hlsli"

float main(Primitive2DPixel input) : SV_Depth {
    return texelAt(primitiveTexture, input.uv).r;
}
