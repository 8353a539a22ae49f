// The conformance vertex program: clip-space x, y and depth from the vertex, w = 1.
#include "Conformance.hlsli"

ConformancePixel main(ConformanceVertex input) {
    ConformancePixel output;
    output.position = float4(input.position, 1.0);
    output.color = input.color;
    return output;
}
