// The demo field's terrain programs: the position through unchanged and a flat colour. The
// terrain draws feed the position; the demo terrain shader names no constants or textures.
struct TerrainVertex {
    float4 position : POSITION;
};

struct TerrainPixel {
    float4 position : SV_Position;
};

TerrainPixel vertexMain(TerrainVertex input) {
    TerrainPixel output;
    output.position = input.position;
    return output;
}

float4 pixelMain(TerrainPixel input) : SV_Target0 {
    return float4(0.5, 0.5, 0.5, 1.0);
}
