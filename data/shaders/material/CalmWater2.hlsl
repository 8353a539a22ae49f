// The second calm water: its texture coordinates moved by its transform row (the base water
// programs of Water.hlsli).
#include "Water.hlsli"

cbuffer CalmWater2 : register(b3) {
    float4 cwTrs;
};

WaterPixel vertexMain(MaterialVertex input) {
    return placeWater(input, cwTrs);
}

float4 pixelMain(WaterPixel input) : SV_Target0 {
    return shadeWater(input, cwTrs);
}
