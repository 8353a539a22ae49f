// One-block creation of concrete shaders from a read shader file: the shader object (plain, or
// decorated when the file's accessory records yield accessories), its accessories, its own
// parameter table, its program-binding arrays and its two parameter-set images share one
// zero-filled allocation, measured before it is made and given back in one piece when the shader
// destroys itself. Every failure answers null and leaves nothing allocated and no reference behind.
#pragma once

#include <cstdint>
#include <new>

#include "vxgl/shader/ShaderDecorator.h"

namespace vxgl {

class CDX11SynergisticGraphicsContext;
class CShaderParamBlock;
class CShaderStateManager;
class CShadowMapper;
class IInputStream;
class IMemoryAllocator;
struct S_PARAM_SET_DESC;

// What the creation needs of a shader class, filled by shaderClassOf<T>.
struct S_SHADER_CLASS {
    uint64_t plainSize;
    uint64_t decoratedSize;
    CShader* (*constructPlain)(void* memory);
    CShader* (*constructDecorated)(void* memory);
    void (*attachAccessories)(CShader* decorated, CShaderAccessory* head);
    // The class's built-in parameter description; null when it has none.
    const S_PARAM_SET_DESC* (*description)();
};

template <class T> const S_SHADER_CLASS& shaderClassOf() {
    static const S_SHADER_CLASS info = {
        sizeof(T),
        sizeof(CShaderDecorator<T>),
        [](void* memory) -> CShader* { return new (memory) T(); },
        [](void* memory) -> CShader* { return new (memory) CShaderDecorator<T>(); },
        [](CShader* shader, CShaderAccessory* head) {
            static_cast<CShaderDecorator<T>*>(shader)->setAccessoryHead(head);
        },
        []() -> const S_PARAM_SET_DESC* { return T::getParameterDescription(); },
    };
    return info;
}

// The creation over a class description; file's reference is consumed. allocator must not be
// null; manager null: the process's state manager.
CShader* createShaderOfClass(const S_SHADER_CLASS& type, CDX11SynergisticGraphicsContext* context,
                             CShaderFile* file, uint32_t count, CShaderParamBlock* const* tables,
                             IMemoryAllocator* allocator, bool createResources, CShaderStateManager* manager);
// Reads the file (its image from imageAllocator when createResources is set and it is given) and
// creates the shader; null when the stream holds no shader file. allocator null: the engine's.
CShader* loadShaderOfClass(const S_SHADER_CLASS& type, CDX11SynergisticGraphicsContext* context,
                           IInputStream* stream, uint32_t count, CShaderParamBlock* const* tables,
                           IMemoryAllocator* allocator, bool createResources, CShaderStateManager* manager,
                           IMemoryAllocator* imageAllocator);
// loadShaderOfClass with the mapper's table appended to the caller's (at most three); the shader
// then holds a reference on the mapper.
CShader* loadShadowMapShaderOfClass(const S_SHADER_CLASS& type, CDX11SynergisticGraphicsContext* context,
                                    IInputStream* stream, CShadowMapper* mapper, uint32_t count,
                                    CShaderParamBlock* const* tables, IMemoryAllocator* allocator,
                                    bool createResources, CShaderStateManager* manager,
                                    IMemoryAllocator* imageAllocator);

template <class T>
CShader* createShader(CDX11SynergisticGraphicsContext* context, CShaderFile* file, uint32_t count,
                      CShaderParamBlock* const* tables, IMemoryAllocator* allocator, bool createResources,
                      CShaderStateManager* manager) {
    return createShaderOfClass(shaderClassOf<T>(), context, file, count, tables, allocator, createResources,
                               manager);
}

template <class T>
CShader* loadShader(CDX11SynergisticGraphicsContext* context, IInputStream* stream, uint32_t count,
                    CShaderParamBlock* const* tables, IMemoryAllocator* allocator, bool createResources,
                    CShaderStateManager* manager, IMemoryAllocator* imageAllocator) {
    return loadShaderOfClass(shaderClassOf<T>(), context, stream, count, tables, allocator, createResources,
                             manager, imageAllocator);
}

template <class T>
CShader* loadShadowMapShader(CDX11SynergisticGraphicsContext* context, IInputStream* stream, CShadowMapper* mapper,
                             uint32_t count, CShaderParamBlock* const* tables, IMemoryAllocator* allocator,
                             bool createResources, CShaderStateManager* manager, IMemoryAllocator* imageAllocator) {
    return loadShadowMapShaderOfClass(shaderClassOf<T>(), context, stream, mapper, count, tables, allocator,
                                      createResources, manager, imageAllocator);
}

} // namespace vxgl
