// The model shader creators by class: each forwards to the one-block creation of its class.
#include "vxgl/shader/ModelShaderCreators.h"

#include "vxgl/material/MaterialShaders.h"
#include "vxgl/shader/ConcreteShaders.h"
#include "vxgl/shader/MotionBlurShader.h"
#include "vxgl/shader/ShaderCreation.h"

namespace vxgl {

// Generates the model shader creation functions from one macro: an entry Name in the list yields
// createName, which passes its eight arguments unchanged and in the same order to loadShader for
// the class CName.
#define VXGL_DEFINE_MODEL_SHADER_CREATOR(Name)                                                                        \
    CShader* create##Name(CDX11SynergisticGraphicsContext* context, IInputStream* stream, uint32_t count,              \
                          CShaderParamBlock* const* tables, IMemoryAllocator* allocator, bool createResources,        \
                          CShaderStateManager* manager, IMemoryAllocator* fileAllocator) {                            \
        return loadShader<C##Name>(context, stream, count, tables, allocator, createResources, manager,              \
                                   fileAllocator);                                                                    \
    }
// A further class needs an entry in the list and its definition among the includes, since
// loadShader is instantiated here.
VXGL_MODEL_SHADER_CREATORS(VXGL_DEFINE_MODEL_SHADER_CREATOR)
#undef VXGL_DEFINE_MODEL_SHADER_CREATOR

} // namespace vxgl
