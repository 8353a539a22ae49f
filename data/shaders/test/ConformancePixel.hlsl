// The conformance pixel programs, one entry point a case.
#include "Conformance.hlsli"

// The vertex colour.
float4 vertexColour(ConformancePixel input) : SV_Target0 {
    return input.color;
}

// The constant buffer's colour.
float4 flatColour(ConformancePixel input) : SV_Target0 {
    return flatColor;
}

struct ConformanceTargets {
    float4 first : SV_Target0;
    float4 second : SV_Target1;
    float4 third : SV_Target2;
};

// Three targets at once: the colour, its complement and its channels turned round.
ConformanceTargets threeTargets(ConformancePixel input) {
    ConformanceTargets output;
    output.first = input.color;
    output.second = float4(1.0 - input.color.rgb, input.color.a);
    output.third = input.color.bgra;
    return output;
}
