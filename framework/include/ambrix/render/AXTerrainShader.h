// The framework's blend-map terrain shader: section 1 of a field scene in the older layout. It is
// the terrain subsystem's blend-map shader with fourteen extra parameters declared; when its shader
// file names accessories that need storage it is built decorated, with the accessories in its block.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/BlendMapTerrainShader.h"
#include "vxgl/file/Stream.h"

namespace ambrix {

class AXTerrainShader : public vxgl::CBlendMapTerrainShader {};

// The extra parameters of the terrain shader (11 with codes, 3 with two values).
extern const vxgl::S_SHADER_EXTRA_DECL kTerrainShaderExtraParameters;
inline constexpr uint32_t kTerrainShaderExtraParameterCount = 14;
// The caller's values and the accessories' shared tables together.
inline constexpr uint32_t kTerrainShaderMaxValues = 4;

// Loads the shader file (its programs from the second allocator when given and flag is set) and
// builds the shader from it over the recording context; null when the file cannot be read. A null
// allocator takes the engine system's.
vxgl::CResource* createTerrainShader(vxgl::CDX11SynergisticGraphicsContext* context, vxgl::IInputStream* stream,
                                     vxgl::IMemoryAllocator* allocator, bool flag, void* accessoryContext,
                                     vxgl::IMemoryAllocator* secondAllocator);
// Builds the shader in one block (tag 6) with its parameter storage, program-binding arrays,
// parameter-set images and accessory storage; decorated when the accessories need storage. flag
// creates the GPU resources. The creator's reference on file is dropped in every case. Null when a
// required accessory has no creator or cannot be made, the values and the accessories' shared
// tables exceed four, memory runs out or set-up fails.
vxgl::CResource* createTerrainShaderFromFile(vxgl::CDX11SynergisticGraphicsContext* context, vxgl::CShaderFile* file,
                                             const uint32_t* values, uint32_t valueCount,
                                             vxgl::IMemoryAllocator* allocator, bool flag, void* accessoryContext);

} // namespace ambrix
