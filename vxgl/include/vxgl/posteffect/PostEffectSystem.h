// The post-effect system and the post effects it loads. The system (one at a time) keeps the
// creator chain of functor classes, the shared post-effect vertex shaders and the texture
// creator; loading a package makes a post effect: the loaded package, one technique per package
// technique with the functors of its passes, and the texture list, all in one block. A post effect
// renders one technique with a parameter container and the scene picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/posteffect/PostEffectFunctorCreator.h"
#include "vxgl/posteffect/PostEffectShader.h"
#include "vxgl/posteffect/PostEffectVertexShader.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11Texture;
class CPostEffectParamContainer;
class CPostEffectTechnique;
class CPostEffectTextureCreator;
class CPostEffectTextureList;
class IInputStream;

struct S_PE_SIZE {
    int32_t width;
    int32_t height;
};

class CPostEffect : public CResource {
public:
    // Reads the package and builds techniques, functors and the texture list (no render targets,
    // no shaders yet). Null on any failure, *error naming it.
    static CPostEffect* create(IMemoryAllocator* allocator, CDX11GraphicsDevice* device, IInputStream* stream,
                               const S_PE_SIZE* sizeOverride, const char** error = nullptr);
    void destroySelf() override;

    // Runs technique with the container; input (when given) becomes the scene input. False when
    // there is no scene input, the technique does not exist or the technique fails.
    bool render(const CDX11Texture* input, int32_t technique, CPostEffectParamContainer* container);
    CPostEffectParamContainer* createParamContainer(uint32_t extraBytes);
    // Node space of a container: kind-4 bindings, kind-5 input nodes and exposed value nodes.
    uint32_t getParamContainerSize() const;
    CPostEffectFunctor* getFunctor(int32_t technique, int32_t pass) const;
    CPostEffectTechnique* getTechnique(int32_t technique) const;

    CPostEffectShader* getPackage() const { return m_package; }
    CPostEffectTextureList* getTextureList() const { return m_textureList; }
    CDX11GraphicsDevice* getDevice() const { return m_device; }
    IMemoryAllocator* getAllocator() const { return m_allocator; }
    uint32_t getTechniqueCount() const { return m_techniqueCount; }
    int32_t getCurrentTechnique() const { return m_currentTechnique; }
    // Bytes of the one block holding the post effect, its techniques, functors and texture list.
    size_t getBlockSize() const { return m_blockSize; }
    uint32_t getParameterCount() const { return m_package->getParameterCount(); }
    uint32_t getTextureCount() const { return m_package->getTextureCount(); }
    bool getParameterDesc(uint32_t i, S_PE_PARAMETER_DESC* desc) const { return m_package->getParameterDesc(i, desc); }
    const void* getParameterValue(uint32_t i, uint32_t* size) const { return m_package->getParameterValue(i, size); }
    bool getTextureDesc(uint32_t i, S_PE_TEXTURE_DESC* desc) const { return m_package->getTextureDesc(i, desc); }
    bool getTechniqueDesc(uint32_t i, S_PE_TECHNIQUE_DESC* desc) const { return m_package->getTechniqueDesc(i, desc); }

private:
    CPostEffect() = default;
    ~CPostEffect() override;
    bool build(const char** error);

    IMemoryAllocator* m_allocator = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    CPostEffectShader* m_package = nullptr;
    uint32_t m_techniqueCount = 0;
    int32_t m_currentTechnique = 0x7FFFFFFF;
    CPostEffectTechnique** m_techniques = nullptr;
    CPostEffectTextureList* m_textureList = nullptr;
    size_t m_blockSize = 0;
};

class CPostEffectSystem : public CResource {
public:
    // The one system: an existing one unchanged, else a new one from allocator (the engine
    // system's when null) over device with one reference. Null when initialisation fails.
    static CPostEffectSystem* create(IMemoryAllocator* allocator, CDX11GraphicsDevice* device);
    static CPostEffectSystem* getInstance();
    void destroySelf() override;

    // Appends the creator at the tail unless it is in the chain already.
    void registerFunctorCreator(IPostEffectFunctorCreator* creator);
    IPostEffectFunctorCreator* getHead() const { return m_functorCreators; }
    // The first creator of the chain that answers a size for the id; null when none does.
    IPostEffectFunctorCreator* findCreator(int32_t typeId) const;
    // Builds the functor of the type name in memory (one reference); *size its size. Null when no
    // creator knows the name.
    CPostEffectFunctor* createFunctor(void* memory, const char* typeName, size_t* size);
    size_t getFunctorSize(const char* typeName) const;

    // Holds creator, releasing the one held.
    void setTextureCreator(CPostEffectTextureCreator* creator);
    CPostEffectTextureCreator* getTextureCreator() const { return m_textureCreator; }
    PostEffectVertexShaderCache& getVertexShaders() { return m_vertexShaders; }

    // A post effect with one reference, or null (*error naming the fault).
    CPostEffect* loadPostEffect(IInputStream* stream, const S_PE_SIZE* sizeOverride, const char** error = nullptr);
    bool createResources(CPostEffect* effect);
    // The render target of texture record index, held for the caller; null without one.
    CDX11Texture* createRenderTarget(CPostEffect* effect, uint32_t index);
    bool recreateResources(CPostEffect* effect, CPostEffectParamContainer* container);

    IMemoryAllocator* getAllocator() const { return m_allocator; }
    CDX11GraphicsDevice* getDevice() const { return m_device; }

private:
    CPostEffectSystem() = default;
    ~CPostEffectSystem() override;
    bool initialize();
    bool readShaderSection(CPostEffect* effect, IInputStream* stream, const char** error);

    IMemoryAllocator* m_allocator = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    CPostEffectTextureCreator* m_textureCreator = nullptr;
    IPostEffectFunctorCreator* m_functorCreators = nullptr;
    PostEffectVertexShaderCache m_vertexShaders;
};

} // namespace vxgl
