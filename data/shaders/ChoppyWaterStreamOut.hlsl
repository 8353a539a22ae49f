// The stream-out of the vertex grid into the river's vertex buffer: the vertex program hands on
// its vertex number, the geometry program reads that grid point and writes it as one point
// (with UV defined, also the point's texture coordinates over the patch).
#include "ChoppyWater.hlsli"

StructuredBuffer<ChoppyWaterVertex> VertexBuffer : register(t0);

struct StreamOutIndex {
    uint index : BLENDINDICES0;
};

struct StreamOutPoint {
    float3 position : TEXCOORD0;
    uint slopes : TEXCOORD1;
#ifdef UV
    float2 uv : BLENDINDICES0;
#endif
};

StreamOutIndex vertexMain(uint vertex : SV_VertexID) {
    StreamOutIndex output;
    output.index = vertex;
    return output;
}

[maxvertexcount(1)]
void geometryMain(point StreamOutIndex input[1], inout PointStream<StreamOutPoint> stream) {
    const ChoppyWaterVertex v = VertexBuffer[input[0].index];
    StreamOutPoint output;
    output.position = v.position;
    output.slopes = v.slopes;
#ifdef UV
    const uint width = nResolutionX + 3;
    output.uv = float2(float(input[0].index % width), float(input[0].index / width)) /
                float2(max(nResolutionX, 1u), max(nResolutionZ, 1u));
#endif
    stream.Append(output);
}
