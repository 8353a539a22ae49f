// The depth-only pass: the position placed through the draw's local-to-world and the camera, and
// in the pixel program the diffuse texture's alpha tested against the "atest" threshold the shader
// writes.
#include "GBuffer.hlsli"

cbuffer WriteDepth : register(b1) {
    float atest;
};

Texture2D sDiffuse : register(t0);
SamplerState sDiffuseSampler : register(s0);

MaterialPixel vertexMain(MaterialVertex input) {
    return placeMaterialVertexInWorld(input);
}

void pixelMain(MaterialPixel input) {
    clip(sDiffuse.Sample(sDiffuseSampler, input.uv).a * cDiff.a - atest);
}
