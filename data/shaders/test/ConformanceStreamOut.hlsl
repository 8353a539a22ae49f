// The conformance geometry program: every triangle goes on as it came, so stream output captures
// the vertex program's position and colour of each of its vertices.
#include "Conformance.hlsli"

[maxvertexcount(3)]
void main(triangle ConformancePixel input[3], inout TriangleStream<ConformancePixel> stream) {
    for (uint i = 0; i < 3; ++i)
        stream.Append(input[i]);
}
