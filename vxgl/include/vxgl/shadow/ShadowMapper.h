// The shadow provider a scene's state table names, as the shader base reads it: a shader that
// draws with shadow textures tells the provider at its begin, then copies the provider's shadow
// textures (up to four) and its jitter texture into its pixel slots. A mapper made by the shadow
// code owns a parameter table that shadow-map shaders receive as a stage table; it lives with the
// mapper in one block.
#pragma once

#include <cstdint>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11SynergisticGraphicsContext;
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

    // ---- passes: scenes count the shadow passes drawn into the mapper ----
    // The first pass begins rendering (false: the pass does not start); each pass counts and
    // marks the mapper active.
    bool beginPass(CDX11SynergisticGraphicsContext* context, int32_t argument);
    // The last pass ends rendering and clears the active mark; nothing without a pass.
    void endPass();
    int32_t getPassCount() const { return m_passCount; }
    CShadowMapper* getActive() const { return m_active; }
    // The mapper's rendering into its targets; the shadow code fills them in.
    virtual bool beginRender(CDX11SynergisticGraphicsContext* context, int32_t argument) { return true; }
    virtual void endRender() {}
    // A scene holding the mapper opened or closed.
    virtual void onSceneBegin() {}
    virtual void onSceneEnd() {}
    // The light's view.
    const S_CAMERA& getView() const { return m_view; }
    void setView(const S_CAMERA& view) { m_view = view; }

    CShaderParamBlock* getParameterTable() const { return m_parameterTable; }
    // The creation's kind (0: plain, 1: light-space perspective, 2: cube, 6: cascaded).
    virtual int32_t getMapperKind() const { return 0; }

    // A mapper of reference count 1 with, for a description, its parameter table behind it
    // (allocator null: the engine's); null when the allocation fails.
    static CShadowMapper* create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);

protected:
    // Builds a mapper of type M with its table behind it, reference count 1; null on failure.
    template <class M> static M* createIn(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);
    static void* allocateMapper(IMemoryAllocator** allocator, uint64_t objectBytes, const S_PARAM_SET_DESC* description);
    void attachTable(IMemoryAllocator* allocator, void* tableMemory, const S_PARAM_SET_DESC* description);

private:
    S_CAMERA m_view{};
    int32_t m_passCount = 0;
    CShadowMapper* m_active = nullptr;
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
