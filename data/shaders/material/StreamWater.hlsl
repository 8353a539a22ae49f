// The stream water: its texture coordinates scroll by its transform (the base water programs of Water.hlsli).
#include "Water.hlsli"

cbuffer StreamWater : register(b3) {
    float4 swTrs;
};

WaterPixel vertexMain(MaterialVertex input) {
    return placeWater(input, swTrs);
}

float4 pixelMain(WaterPixel input) : SV_Target0 {
    return shadeWater(input, swTrs);
}
