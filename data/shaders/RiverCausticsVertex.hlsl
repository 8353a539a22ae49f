// The caustics vertex program: the grid point, moved along its slopes, in the tile's square
// (fSizeX and fSizeZ are the tile's half sizes).
#include "RiverCaustics.hlsli"

float fSizeX;
float fSizeZ;
float4x4 mLC;

RiverCausticsPoint main(RiverCausticsVertex input) {
    RiverCausticsPoint output;
    const float2 half = max(float2(fSizeX, fSizeZ), 1e-6);
    const float2 square = (input.position.xz + input.slopes) / half;
    output.position = mul(float4(square, 0.0, 1.0), mLC);
    output.uv = square * 0.5 + 0.5;
    return output;
}
