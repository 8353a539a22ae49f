// Programs of the fragment-skip benchmark (bench/gpu/fragment_skip_bench): a pass-through vertex
// program, a flat colour for the masks the benchmark lays down, and a heavy pixel program whose
// cost shows whether the device shaded a pixel.
cbuffer Pattern : register(b0) {
    // 0 no pixel dropped, 1 every pixel, 2 the left half of the target, k >= 3 a checkerboard of
    // squares of 2^(k - 3) pixels a side.
    uint pattern;
    // The looped program's turns.
    uint turns;
    uint2 unused;
};

float4 vertexMain(float3 position : POSITION) : SV_Position { return float4(position, 1); }

float4 flat(float4 position : SV_Position) : SV_Target { return float4(0.25, 0.5, 0.75, 1); }

// One texel of a depth read as a texture: makes the executor hand the program its depth.
Texture2D<float> sampledDepth : register(t0);
float4 sampleDepth(float4 position : SV_Position) : SV_Target { return float4(sampledDepth.Load(int3(0, 0, 0)), 0, 0, 1); }

bool dropped(uint2 pixel) {
    if (pattern == 1)
        return true;
    if (pattern == 2)
        return pixel.x < 640;
    if (pattern >= 3) {
        const uint side = pattern - 3;
        return (((pixel.x >> side) ^ (pixel.y >> side)) & 1) != 0;
    }
    return false;
}

// The flat colour where the pattern keeps a pixel: lays a stencil or depth mask of the pattern down.
float4 flatKept(float4 position : SV_Position) : SV_Target {
    if (dropped(uint2(position.xy)))
        discard;
    return float4(0.25, 0.5, 0.75, 1);
}

#ifdef EARLY_TESTS
[earlydepthstencil]
#endif
float4 heavy(float4 position : SV_Position) : SV_Target {
#ifdef DISCARD_FIRST
    if (dropped(uint2(position.xy)))
        discard;
#endif
    float3 v = float3(position.xy * 0.00137, 0.5);
#ifdef LOOPED
    // The same work as a loop whose count the constants give (48): its back edge is a real jump.
    [loop] for (uint i = 0; i < turns; ++i)
        v = frac(sin(v * 12.9898 + v.yzx * 78.233 + float(i)) * 43758.5453);
#else
    // Straight-line work: a hash stirred 48 times, no branch and no loop.
    [unroll] for (int i = 0; i < 48; ++i)
        v = frac(sin(v * 12.9898 + v.yzx * 78.233 + float(i)) * 43758.5453);
#endif
    return float4(v, 1);
}
