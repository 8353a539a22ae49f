// The demo set's full-screen copy programs: they draw as 2D primitives (a rectangle from a
// rectangle), so they read what the 2D vertex program passes on and the source at pixel slot 0.
#ifndef DEMO_SCREEN_COPY_HLSLI
#define DEMO_SCREEN_COPY_HLSLI

#include "../Primitive2D.hlsli"
// The copies are drawn over their whole target from sources of its size: they read each pixel's
// own texel (texelAt), which a depth should never be filtered from.
#include "../TexelAt.hlsli"

#endif
