// The source's alpha channel at slot 0 shown as grey.
#include "DemoScreenCopy.hlsli"

float4 main(Primitive2DPixel input) : SV_Target0 {
    const float alpha = primitiveTexture.Sample(primitiveSampler, input.uv).a;
    return float4(alpha, alpha, alpha, 1.0);
}
