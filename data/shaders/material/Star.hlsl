// The stars, one point each. "mLC" holds the first three rows of the star field's orientation
// times the camera's view-projection, so a star's direction d lands at d.x mLC[0] + d.y mLC[1] +
// d.z mLC[2] in clip space: a point at infinity, which the camera's movement leaves where it is. Its
// depth sits just inside the far end of the range (vConst.y less vConst.w). The point is the star's
// size (PSIZE) across, in pixels.
// The twinkle: the star's place in its cycle is its own offset (the colour's alpha) plus the
// phase times the phase scale (vPhaze x and w), wrapped to 0..1. The table holds the cycle in
// vPhaze.y rows of vPhaze.z steps each (16 of 3): row r holds steps 3r..3r+3, so the brightness
// runs linearly between two neighbouring steps of a row. The star shows its colour times that
// brightness (the vertex program's) times the intensity (vConst.z) and the star texture's
// middle texel (the pixel program's).
#include "Material.hlsli"

cbuffer Star : register(b1) {
    float4 mLC[3];
    float4 vConst;
    float4 vPhaze;
    float4 vTable[16];
    float4 skyPos;
};

Texture2D sStar : register(t0);
SamplerState sStarSampler : register(s0);

struct StarVertex {
    float3 direction : POSITION;
    float size : PSIZE;
    float4 colour : COLOR0;
};

struct StarPoint {
    float4 position : SV_Position;
    float4 colour : COLOR0;
    [[vk::builtin("PointSize")]] float size : PSIZE;
};

float twinkle(float offset) {
    const float place = frac(offset + vPhaze.x * vPhaze.w);
    const float rows = max(vPhaze.y, 1.0);
    const float row = min(floor(place * rows), rows - 1.0);
    const float step = clamp((place * rows - row) * vPhaze.z, 0.0, 2.9999);
    const uint r = uint(row) & 15u;
    const uint k = uint(step);
    const float4 steps = vTable[r];
    return lerp(steps[k], steps[k + 1], frac(step));
}

StarPoint vertexMain(StarVertex input) {
    StarPoint output;
    const float3 d = input.direction;
    const float4 clip = d.x * mLC[0] + d.y * mLC[1] + d.z * mLC[2];
    output.position = float4(clip.xy, clip.w * (vConst.y - vConst.w), clip.w);
    output.colour = float4(input.colour.rgb * twinkle(input.colour.a), 1.0);
    output.size = max(input.size, 1.0);
    return output;
}

float4 pixelMain(StarPoint input) : SV_Target0 {
    const float4 texel = sStar.SampleLevel(sStarSampler, float2(0.5, 0.5), 0);
    return float4(input.colour.rgb * vConst.z * texel.rgb, texel.a);
}
