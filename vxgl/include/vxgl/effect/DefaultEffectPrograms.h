// The default effect shader's programs (compiled from data/shaders/DefaultEffect*.hlsl) and what
// the shader and the effect renderer bind to them: the constants looked up by name with the bytes
// written to each, the pixel slot of the entry's texture, and the effect vertex's declaration.
#pragma once

#include "vxgl/dx11/VertexDeclaration.h"

#include <cstdint>

namespace vxgl {

inline constexpr const char* kDefaultEffectVertexProgramName = "default_effect_vertex";
inline constexpr const char* kDefaultEffectModulateProgramName = "default_effect_modulate";
inline constexpr const char* kDefaultEffectScreenProgramName = "default_effect_screen";

struct DefaultEffectConstant {
    const char* name;
    uint32_t bytes; // what the shader writes
};
// The vertex program's constants, in the order the shader keeps their handles: the camera's
// view-projection, the two fog switches and the fog's scale and offset.
inline constexpr DefaultEffectConstant kDefaultEffectVertexConstants[4] = {
    {"mLC", 64}, {"bFog0", 4}, {"bFog1", 4}, {"vFog", 8}};
// Both pixel programs' fog colour.
inline constexpr DefaultEffectConstant kDefaultEffectFogColour = {"clFog", 12};
// The pixel slot of the entry's texture and its sampler.
inline constexpr uint32_t kDefaultEffectTextureSlot = 0;

// The 32-byte effect vertex: position as four floats, two packed colour words, two texture floats.
inline constexpr uint32_t kEffectVertexElementCount = 4;
inline constexpr S_VERTEX_ELEMENT kEffectVertexElements[kEffectVertexElementCount] = {
    {0, 0, VERTEX_TYPE_FLOAT4, 0, VERTEX_USAGE_POSITION, 0},
    {0, 16, VERTEX_TYPE_BGRA8N, 0, VERTEX_USAGE_COLOR, 0},
    {0, 20, VERTEX_TYPE_BGRA8N, 0, VERTEX_USAGE_COLOR, 1},
    {0, 24, VERTEX_TYPE_FLOAT2, 0, VERTEX_USAGE_TEXCOORD, 0},
};

} // namespace vxgl
