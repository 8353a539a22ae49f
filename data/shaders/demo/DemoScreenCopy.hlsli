// The demo set's full-screen copy programs: they draw as 2D primitives (a rectangle from a
// rectangle), so they read what the 2D vertex program passes on and the source at pixel slot 0.
#ifndef DEMO_SCREEN_COPY_HLSLI
#define DEMO_SCREEN_COPY_HLSLI

#include "../Primitive2D.hlsli"

// The texel of a source under a texture coordinate, the one a nearest-texel read picks. The copies
// are drawn over their whole target, so each pixel's coordinate falls on one texel of a source of
// the target's size: that texel is read as it is rather than filtered from its neighbours at
// weights of nothing (which a depth should never be, and which costs a filter a read).
float4 texelAt(Texture2D source, float2 uv) {
    uint width, height;
    source.GetDimensions(width, height);
    const int2 size = int2(width, height);
    return source.Load(int3(clamp(int2(floor(uv * float2(size))), int2(0, 0), size - 1), 0));
}

#endif
