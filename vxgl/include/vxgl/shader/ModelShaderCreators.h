// The creators of the model shaders by class, as scene files and the shader registry name them:
// each reads a shader file from the stream and makes the shader of its class (the one-block
// creation of ShaderCreation.h); null when the stream holds no model shader file or anything of
// the creation fails.
#pragma once

#include <cstdint>

namespace vxgl {

// Declares one free creator function per model shader class from a single macro list, so the set
// of names is kept in one place. The list applies a macro to each name, and a second macro turns
// that name into a prototype with the parameters of ModelShaderCreator, which lets a creator's
// address be kept in a table of that pointer type. The types below are used only through pointers,
// so forward declarations are enough and including this header pulls in no shader class. The list
// macro stays defined for includers, which can expand it again with a macro of their own.
class CDX11SynergisticGraphicsContext;
class CShader;
class CShaderParamBlock;
class CShaderStateManager;
class IInputStream;
class IMemoryAllocator;

// (context, stream, count shared tables, allocator (null: the engine's), createResources, state
// manager (null: the process's), file allocator (used with createResources; null: allocator)).
using ModelShaderCreator = CShader* (*)(CDX11SynergisticGraphicsContext* context, IInputStream* stream,
                                        uint32_t count, CShaderParamBlock* const* tables,
                                        IMemoryAllocator* allocator, bool createResources,
                                        CShaderStateManager* manager, IMemoryAllocator* fileAllocator);

// The entries are joined without a separator, so the macro passed as X must supply its own
// semicolon or comma. Each line but the last needs its trailing backslash, and a line comment
// between entries would swallow the rest of the list, because lines are spliced before comments
// are removed.
#define VXGL_MODEL_SHADER_CREATORS(X)                                                                                 \
    X(CalmWaterShader2)                                                                                               \
    X(CalmWaterShader)                                                                                                \
    X(ConstantColorShader)                                                                                            \
    X(FurUtilShader)                                                                                                  \
    X(HairShader)                                                                                                     \
    X(EnergyBladeShader)                                                                                              \
    X(MotionBlurShader)                                                                                               \
    X(MultiBRDFNormalMapShader)                                                                                       \
    X(MultiBRDFShader)                                                                                                \
    X(NDFNormalMapShader)                                                                                             \
    X(NDFShader)                                                                                                      \
    X(NormalMapEnvMapShader)                                                                                          \
    X(NormalMapShader)                                                                                                \
    X(PerPixelEnvMapShader)                                                                                           \
    X(SkinNormalMapShader)                                                                                            \
    X(SkinShader)                                                                                                     \
    X(StandardEnvMapShader)                                                                                           \
    X(StandardShader)                                                                                                 \
    X(StreamWaterShader)                                                                                              \
    X(TwinkleEyeShader)                                                                                               \
    X(TwinkleEyeTranslucenceShader)                                                                                   \
    X(WavingAnimationShader)                                                                                          \
    X(LegacyFurShader)

// Pastes the name behind "create", so X(HairShader) declares createHairShader. The parameter types
// and their order have to match ModelShaderCreator; a difference still compiles here and shows
// only where the function's address is converted to that type. The prototype ends in its own
// semicolon.
#define VXGL_DECLARE_MODEL_SHADER_CREATOR(Name)                                                                       \
    CShader* create##Name(CDX11SynergisticGraphicsContext* context, IInputStream* stream, uint32_t count,              \
                          CShaderParamBlock* const* tables, IMemoryAllocator* allocator, bool createResources,        \
                          CShaderStateManager* manager, IMemoryAllocator* fileAllocator);
// The macro is passed by name alone and expanded here once per entry, so this line has to come
// before the #undef.
VXGL_MODEL_SHADER_CREATORS(VXGL_DECLARE_MODEL_SHADER_CREATOR)
#undef VXGL_DECLARE_MODEL_SHADER_CREATOR

} // namespace vxgl
