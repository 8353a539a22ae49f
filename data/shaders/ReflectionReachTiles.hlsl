// The reflection's reach as a mask of 16 x 16 screen tiles (TILE_SIDE to build it for another side), and the tile quads drawn from it.
// reachTiles runs once a mask texel: it loads, as a storage image, every texel of the reflection a
// linear, edge-clamped sample from any pixel of its tile can weigh (with one texel more on each
// side for the rounding of the interpolated coordinate) and writes 1 where any alpha is not 0
// (a NaN or a negative alpha counts), else 0. A pixel whose four texels all hold alpha 0 is never
// marked, so the tiles of mask 0 hold no marked pixel. tileVertex places six vertices a tile
// (tile = vertex / 6, the mask's rows in turn): the two triangles of the tile, clipped to the
// screen, or six vertices at one point (drawing nothing) where the tile's mask is 0; the texture
// coordinate is the screen's, as a full-screen quad gives it.
#include "Primitive2D.hlsli"
#include "ReachTile.hlsli"

#ifdef STORAGE_REFLECTION
[[vk::binding(16)]] [[spv::format_rgba16f]] RWTexture2D<float4> reachReflection : register(t0);
#else
Texture2D<float> reachMask : register(t0);
#endif

// Screen width and height in pixels, then the mask's width in tiles.
[[vk::binding(0)]] cbuffer ReachTiles : register(b0) {
    float2 reachScreen;
    uint reachMaskWidth;
    uint reachPad;
};

#ifdef STORAGE_REFLECTION
float reachTiles(float4 position : SV_Position) : SV_Target0 {
    uint width, height;
    reachReflection.GetDimensions(width, height);
    const float2 scale = float2(width, height) / reachScreen;
    const float2 first = floor(position.xy - 0.5) * kTileSide + 0.5;
    const float2 last = min(first + (kTileSide - 1), reachScreen - 0.5);
    const int2 limit = int2(width, height) - 1;
    const int2 low = clamp(int2(floor(first * scale - 0.5)) - 1, int2(0, 0), limit);
    const int2 high = clamp(int2(floor(last * scale - 0.5)) + 2, int2(0, 0), limit);
    bool reached = false;
    for (int y = low.y; y <= high.y; ++y)
        for (int x = low.x; x <= high.x; ++x)
            reached = reached || reachReflection[int2(x, y)].a != 0.0;
    return reached ? 1.0 : 0.0;
}
#else

Primitive2DPixel tileVertex(uint id : SV_VertexID) {
    const uint2 tile = reachTileOf(id, reachMaskWidth);
    const bool reached = reachMask.Load(int3(tile, 0)) != 0.0;
    const float2 pixel = reachTilePixel(id, tile, reached, reachScreen);
    Primitive2DPixel output;
    output.position = reachTileClipPosition(pixel, reachScreen);
    output.color = float4(1, 1, 1, 1);
    output.uv = pixel / reachScreen;
    return output;
}
#endif
