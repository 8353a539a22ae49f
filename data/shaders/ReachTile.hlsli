// The tile quads of the reflection's reach mask: six vertices a 16 x 16 screen tile (tile =
// vertex / 6, the mask's rows in turn), the two triangles of the tile clipped to the screen, or six
// vertices at one point (drawing nothing) where the tile's mask is 0. The reflection's mark and its
// merge are drawn over the same quads.
#ifndef REACH_TILE_HLSLI
#define REACH_TILE_HLSLI

#ifndef TILE_SIDE
#define TILE_SIDE 16
#endif
static const uint kTileSide = TILE_SIDE;

// The tile a vertex id belongs to, in tiles across and down a mask maskWidth tiles wide.
uint2 reachTileOf(uint id, uint maskWidth) {
    const uint index = id / 6;
    return uint2(index % maskWidth, index / maskWidth);
}

// The vertex's screen pixel: its corner of the tile where the tile is reached, else the screen's
// first corner, at which all six vertices of the tile fold to a point.
float2 reachTilePixel(uint id, uint2 tile, bool reached, float2 screen) {
    static const uint2 kCorners[6] = {uint2(0, 0), uint2(1, 0), uint2(0, 1), uint2(1, 0), uint2(1, 1), uint2(0, 1)};
    return reached ? min(float2((tile + kCorners[id % 6]) * kTileSide), screen) : float2(0, 0);
}

// The clip position of a screen pixel, as the full-screen triangle places the screen's corners.
float4 reachTileClipPosition(float2 pixel, float2 screen) {
    return float4(pixel / screen * float2(2, -2) + float2(-1, 1), 0.0, 1.0);
}

#endif
