// The river's caustics programs (compiled from data/shaders/RiverCaustics*.hlsl) and what the
// river binds to them: the constants it looks up by name with the words it writes to each, the
// normal map's pixel slot, and the grid vertex's declaration the pass draws with.
#pragma once

#include "vxgl/dx11/VertexDeclaration.h"

#include <cstdint>

namespace vxgl {

inline constexpr const char* kRiverCausticsVertexProgramName = "river_caustics_vertex";
// The geometry program streams out the tangent frame of each triangle and rasterises it.
inline constexpr const char* kRiverCausticsGeometryProgramName = "river_caustics_geometry";
inline constexpr const char* kRiverCausticsPixelProgramName = "river_caustics_pixel";

struct RiverCausticsConstant {
    const char* name;
    uint32_t words; // 32-bit words the river writes
};
// The vertex program's constants: the tile's half sizes.
inline constexpr RiverCausticsConstant kRiverCausticsVertexConstants[2] = {{"fSizeX", 1}, {"fSizeZ", 1}};
// The pixel program's constants: whether the normal map is compressed, and one over its width.
inline constexpr RiverCausticsConstant kRiverCausticsPixelConstants[2] = {{"compress", 1},
                                                                          {"fInvNormalMapSize", 1}};
// The pixel slot of the normal map and its sampler.
inline constexpr uint32_t kRiverCausticsNormalMapSlot = 0;

// The river's draw declaration. Stream 0: wave displacement, packed normal, grid coordinate.
// Stream 1: the segment record. Stream 2: the static texture coordinate. The caustics pass draws
// with the first kRiverCausticsElementCount elements (stream 0's displacement and normal).
inline constexpr S_VERTEX_ELEMENT kRiverDrawElements[11] = {
    {0, 0, VERTEX_TYPE_FLOAT3, 0, VERTEX_USAGE_POSITION, 0},
    {0, 12, VERTEX_TYPE_HALF2, 0, VERTEX_USAGE_NORMAL, 0},
    {0, 16, VERTEX_TYPE_FLOAT2, 0, VERTEX_USAGE_BLENDINDICES, 0},
    {1, 0, VERTEX_TYPE_FLOAT3, 0, VERTEX_USAGE_TEXCOORD, 0},
    {1, 12, VERTEX_TYPE_FLOAT3, 0, VERTEX_USAGE_TEXCOORD, 3},
    {1, 24, VERTEX_TYPE_FLOAT3, 0, VERTEX_USAGE_TEXCOORD, 4},
    {1, 36, VERTEX_TYPE_FLOAT3, 0, VERTEX_USAGE_TEXCOORD, 5},
    {1, 48, VERTEX_TYPE_FLOAT3, 0, VERTEX_USAGE_TEXCOORD, 6},
    {1, 60, VERTEX_TYPE_FLOAT3, 0, VERTEX_USAGE_TEXCOORD, 7},
    {1, 72, VERTEX_TYPE_FLOAT4, 0, VERTEX_USAGE_COLOR, 0},
    {2, 0, VERTEX_TYPE_HALF2, 0, VERTEX_USAGE_TEXCOORD, 1},
};
inline constexpr uint32_t kRiverDrawElementCount = 10;
inline constexpr uint32_t kRiverDrawElementCountWithUV = 11;
inline constexpr uint32_t kRiverCausticsElementCount = 2;

} // namespace vxgl
