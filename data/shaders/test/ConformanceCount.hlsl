// The conformance programs of the integer constant: a count and a scale the vertex program reads
// from its constant buffer and hands on as flat interpolants, or the pixel program reads from its
// own; both write (count / 255, scale, 0, 1).
#include "Conformance.hlsli"

cbuffer ConformanceCount : register(b1) {
    // The count follows a matrix as it does in the engine's pass tables.
    row_major float4x4 countMatrix;
    int count;
    float4 countScale;
};

struct CountPixel {
    float4 position : SV_Position;
    nointerpolation int count : TEXCOORD0;
    nointerpolation float scale : TEXCOORD1;
};

CountPixel vertexMain(ConformanceVertex input) {
    CountPixel output;
    output.position = float4(input.position, 1.0);
    output.count = count;
    output.scale = countScale.x;
    return output;
}

// The values the vertex program handed on.
float4 vertexCount(CountPixel input) : SV_Target0 {
    return float4(float(input.count) / 255.0, input.scale, 0.0, 1.0);
}

// The pixel program's own constants.
float4 pixelCount(CountPixel input) : SV_Target0 {
    return float4(float(count) / 255.0, countScale.x, 0.0, 1.0);
}
