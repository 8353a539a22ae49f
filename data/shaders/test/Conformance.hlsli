// The conformance programs: a vertex placed in clip space as it is, with a colour the pixel
// programs pass on.
#ifndef CONFORMANCE_HLSLI
#define CONFORMANCE_HLSLI

struct ConformanceVertex {
    float3 position : POSITION;
    float4 color : COLOR0;
};

struct ConformancePixel {
    float4 position : SV_Position;
    float4 color : COLOR0;
};

// The colour the flat program writes, whatever the vertices carry.
cbuffer ConformanceFlat : register(b0) {
    float4 flatColor;
};

#endif
