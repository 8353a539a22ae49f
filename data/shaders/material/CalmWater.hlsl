// The calm water: its texture coordinates scaled by its scale row (the base water programs of Water.hlsli).
#include "Water.hlsli"

cbuffer CalmWater : register(b3) {
    float4 cwScl;
};

WaterPixel vertexMain(MaterialVertex input) {
    return placeWater(input, cwScl);
}

float4 pixelMain(WaterPixel input) : SV_Target0 {
    return shadeWater(input, cwScl);
}
