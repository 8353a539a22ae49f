// The river's caustics pass: the grid vertex stream 0 feeds, and what the vertex, geometry and
// pixel programs hand each other.
#ifndef RIVER_CAUSTICS_HLSLI
#define RIVER_CAUSTICS_HLSLI

// The wave displacement and the packed x and z slopes of one grid point.
struct RiverCausticsVertex {
    float3 position : POSITION;
    float2 slopes : NORMAL0;
};

// The point in the tile's square, and its texture coordinates over the tile.
struct RiverCausticsPoint {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

// One corner of a triangle with its tangent frame (the geometry program's stream 0).
struct RiverCausticsCorner {
    float4 position : SV_Position;
    float3 normal : NORMAL0;
    float3 tangent : TANGENT0;
    float3 binormal : BINORMAL0;
};

#endif
