// The caustics vertex program: the grid point, moved along its slopes, in the tile's square
// (fSizeX and fSizeZ are the tile's half sizes). The square is the whole caustics target, so the
// point goes to clip space as it is; the river never sets mLC, and the body does not read it.
#include "RiverCaustics.hlsli"

float fSizeX;
float fSizeZ;
float4x4 mLC;

RiverCausticsPoint main(RiverCausticsVertex input) {
    RiverCausticsPoint output;
    const float2 half = max(float2(fSizeX, fSizeZ), 1e-6);
    const float2 square = (input.position.xz + input.slopes) / half;
    output.position = float4(square, 0.0, 1.0);
    output.uv = square * 0.5 + 0.5;
    return output;
}
