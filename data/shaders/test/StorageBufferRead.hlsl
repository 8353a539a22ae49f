// Reads the shader view at t0 as a buffer of four-float elements and writes, as red, how many
// elements the bound range holds (in 1/255ths) and, as green and blue, the last element's first and
// fourth floats: a typed view of four floats read this way must show all its elements.
#include "../Primitive2D.hlsli"

StructuredBuffer<float4> sValues : register(t0);

float4 main(Primitive2DPixel input) : SV_Target0 {
    uint count = 0, stride = 0;
    sValues.GetDimensions(count, stride);
    const float4 last = count > 0 ? sValues[count - 1] : float4(0, 0, 0, 0);
    return float4(float(count) / 255.0, last.x, last.w, 1);
}
