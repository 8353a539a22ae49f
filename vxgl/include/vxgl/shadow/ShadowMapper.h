// The shadow provider a scene's state table names, as the shader base reads it: a shader that
// draws with shadow textures tells the provider at its begin, then copies the provider's shadow
// textures (up to four) and its jitter texture into its pixel slots. A mapper made by the shadow
// code owns a parameter table that shadow-map shaders receive as a stage table; it lives with the
// mapper in one block.
#pragma once

#include <cstdint>

#include "vxgl/system/Resource.h"

namespace vxgl {

class CShader;
class CShaderParamBlock;
class IMemoryAllocator;
struct S_PARAM_SET_DESC;
struct S_TEXTURE_DATA;

class CShadowMapper : public CResource {
public:
    static constexpr uint32_t kMaxShadowTextures = 4;

    // Frees the mapper's block through the allocator it was made from (none: nothing).
    void destroySelf() override;

    // A shader begins drawing with this provider's shadows.
    virtual void prepareShader(CShader* shader) {}
    // Shadow texture i (below kMaxShadowTextures); null when the provider has none there.
    virtual const S_TEXTURE_DATA* getShadowTexture(uint32_t i) const { return nullptr; }
    // The texture of the jitter object; null without one.
    virtual const S_TEXTURE_DATA* getJitterTexture() const { return nullptr; }

    CShaderParamBlock* getParameterTable() const { return m_parameterTable; }
    // The creation's kind (0: plain, 1: light-space perspective, 2: cube, 6: cascaded).
    virtual int32_t getMapperKind() const { return 0; }

    static CShadowMapper* create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);

protected:
    // Builds a mapper of type M with its table behind it, reference count 1; null on failure.
    template <class M> static M* createIn(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);
    static void* allocateMapper(IMemoryAllocator** allocator, uint64_t objectBytes, const S_PARAM_SET_DESC* description);
    void attachTable(IMemoryAllocator* allocator, void* tableMemory, const S_PARAM_SET_DESC* description);

private:
    CShaderParamBlock* m_parameterTable = nullptr;
    IMemoryAllocator* m_blockAllocator = nullptr;
};

class CLSPShadowMapper : public CShadowMapper {
public:
    int32_t getMapperKind() const override { return 1; }
    static CShadowMapper* create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);
};

class CCubeShadowMapper : public CShadowMapper {
public:
    int32_t getMapperKind() const override { return 2; }
    static CShadowMapper* create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);
};

class CCascadeLSPShadowMapper : public CShadowMapper {
public:
    int32_t getMapperKind() const override { return 6; }
    static CShadowMapper* create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);
};

// The shadow code's parameter description of every mapper, and the cube mapper's, chained behind it.
const S_PARAM_SET_DESC* getShadowMapParameterDescription();
const S_PARAM_SET_DESC* getCubeShadowMapParameterDescription();

} // namespace vxgl
