// Terrains: the static ground of a field map, loaded from a terrain file into one block that holds
// the object and every table, culled per frame into a display list and drawn through the shader
// bound to it. Two kinds share the base: the blend-map terrain (file "VXFK", layered batches, level
// of detail with morphing) and the cover terrain (file "VXFC", no layer extras, no morphing).
//
// Files are outside data: every table size is computed in 64 bits from what the stream really
// holds, and a file whose links, indices or ranges leave their tables is refused whole.
#pragma once

#include <cstdint>

#include "vxgl/file/Stream.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"
#include "vxgl/terrain/TerrainRecords.h"

namespace vxgl {

class CBlendMapTerrainShader;
class CDX11GraphicsDevice;
class CDX11IndexStream;
class CDX11SynergisticGraphicsContext;
class CDX11TexContext;
class CDX11Texture;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class CHeightField;
class CShader;
class CShadowMapShader;
class CTerrainDisplayList;
class ITerrainCullFilter;
class ITerrainRenderer;
struct S_CAMERA;
struct S_TERRAIN_BOX_COLLECTOR;
struct S_TEXTURE_DATA;
template <class T> class CBlendMapTerrainShadowMapShaderBase;
using CTerrainShadowMapShader = CBlendMapTerrainShadowMapShaderBase<CShadowMapShader>;

// Four-character versions and magics as little-endian words ("0420" is the bytes '0' '4' '2' '0').
constexpr uint32_t terrainWord(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}
inline constexpr uint32_t kBlendMapTerrainMagic = terrainWord("KFXV");
inline constexpr uint32_t kCoverTerrainMagic = terrainWord("CFXV");
inline constexpr uint32_t kBlendMapTerrainOldest = terrainWord("0420");
inline constexpr uint32_t kBlendMapTerrainNewest = terrainWord("0820");
inline constexpr uint32_t kCoverTerrainOldest = terrainWord("0100");
inline constexpr uint32_t kCoverTerrainNewest = terrainWord("0300");
// Topologies of the indexed draws: triangle strips, or control-point patches.
inline constexpr uint32_t kTerrainTopologyStrip = 4;
inline constexpr uint32_t kTerrainTopologyPatches = 8;

// A GPU buffer made by a creation callback and the byte offset (vertex) or first index (index) at
// which the terrain's data starts in it.
struct S_TERRAIN_STREAM {
    uint32_t offset = 0;
    CResource* buffer = nullptr;
};

// Makes a terrain's vertex and index buffers from `size` bytes of the stream, so a caller may place
// them in buffers of its own. Each answers true only when exactly `size` bytes were read.
class ICreateTerrainCallBack {
public:
    virtual ~ICreateTerrainCallBack() = default;
    virtual bool createVertexStream(S_TERRAIN_STREAM* out, uint32_t size, IMemoryAllocator* stagingAllocator,
                                    IInputStream* stream, CDX11GraphicsDevice* device) = 0;
    // indexFormat: 1 sixteen-bit, 2 thirty-two-bit.
    virtual bool createIndexStream(S_TERRAIN_STREAM* out, uint32_t size, int32_t indexFormat,
                                   IMemoryAllocator* stagingAllocator, IInputStream* stream,
                                   CDX11GraphicsDevice* device) = 0;
};

// The callback used when a caller passes none: device buffers filled from the stream.
class CCreateTerrainCallBack final : public ICreateTerrainCallBack {
public:
    bool createVertexStream(S_TERRAIN_STREAM* out, uint32_t size, IMemoryAllocator* stagingAllocator,
                            IInputStream* stream, CDX11GraphicsDevice* device) override;
    bool createIndexStream(S_TERRAIN_STREAM* out, uint32_t size, int32_t indexFormat,
                           IMemoryAllocator* stagingAllocator, IInputStream* stream,
                           CDX11GraphicsDevice* device) override;
};

class CTerrain : public CResource {
public:
    // State flags.
    static constexpr uint32_t kBiasValid = 0x1;
    static constexpr uint32_t kCascadeFiltering = 0x2;
    // Counts flag: the layer-extra table is present.
    static constexpr uint32_t kHasLayerExtras = 0x1;

    // Picks the kind by the file's magic word; null for anything else or a refused file. A null
    // allocator takes the engine system's, a null callback the default one.
    static CTerrain* CreateTerrain(IInputStream* stream, CDX11GraphicsDevice* device, IMemoryAllocator* allocator,
                                   IMemoryAllocator* stagingAllocator, ICreateTerrainCallBack* callback);

    ~CTerrain() override;
    void destroySelf() override;
    virtual bool onCreated(CDX11GraphicsDevice* device) { return true; }
    virtual int32_t getTypeId() const { return 0; }
    // Writes at most byteSize / 4 words; answers the count written.
    virtual uint32_t getTechniqueKeys(uint32_t* out, uint32_t byteSize) const { return 0; }
    virtual bool isBlendMapTerrain() const { return false; }
    virtual bool usesLodMorph() const { return false; }
    virtual int32_t isCoverTerrain() const { return 0; }
    virtual void drawWithTextures(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list,
                                  const S_TEXTURE_DATA* const* textures, uint32_t count) {}
    virtual void draw(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list,
                      const S_TEXTURE_DATA* t0, const S_TEXTURE_DATA* t1, const S_TEXTURE_DATA* t2,
                      const S_TEXTURE_DATA* t3) {}
    virtual void drawShadowMap(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list) {}
    virtual void preRender(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list) {}
    virtual void preRenderWithDepthPrepass(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list,
                                           bool colourWritesOff) {}

    // ---- culling (the main view, a filtered view, up to six cascades) ----
    bool cull(CTerrainDisplayList* list, const S_CAMERA& camera, const Matrix4& world, float tolerance);
    bool cullFiltered(const CTerrainDisplayList* source, CTerrainDisplayList* list, ITerrainCullFilter* filter,
                      float tolerance);
    bool cullCascades(const CTerrainDisplayList* source, CTerrainDisplayList* const* lists, uint32_t listCount,
                      ITerrainCullFilter* filter, float tolerance);
    // Adds the world-space box of each entry's node, in list order, to the collector while it has
    // room; stops at an entry without a node.
    void collectBoxes(const CTerrainDisplayList* list, S_TERRAIN_BOX_COLLECTOR* collector) const;
    // The distance at which the root opens: 2^(levels - 1) x base size / (tan(fov / 2) x 2 x
    // tolerance); the largest float when the tolerance is not positive.
    float getLodThreshold(float tolerance, float fieldOfView) const;
    float getSwitchDistance(float tolerance, float fieldOfView) const;

    // Records the draws of a list with a shader in a pass kind (TerrainPassKind). Stops at once
    // when the list is empty, the shader is missing or its begin fails; a pass that cannot be
    // selected ends the shader and stops.
    void drawList(CDX11SynergisticGraphicsContext* context, const CTerrainDisplayList* list, CShader* shader,
                  ITerrainRenderer* renderer, int32_t passKind);
    // The batch range [first, last) a pass kind draws of a chunk; morphRange 1 to 3 for the
    // morphing kind. Answers whether the range is not empty.
    static bool batchRange(const S_TERRAIN_CHUNK& chunk, int32_t passKind, uint32_t morphRange, uint32_t* first,
                           uint32_t* last);
    // Whether the pre-render pass would draw a batch of some chunk of the list (a chunk whose
    // pre-render range is not empty).
    bool preRendersAny(const CTerrainDisplayList* list) const;
    // The morph sub-range (1 to 3) and plane of a list entry for a chunk level.
    static uint32_t morphRangeOf(const CTerrainDisplayList* list, float nearDistance, float farDistance,
                                 uint32_t level, float plane[4]);

    // ---- tables ----
    uint32_t getFlags() const { return m_flags; }
    uint32_t getLayerCount() const { return m_layerCount; }
    uint32_t getMaterialCount() const { return m_materialCount; }
    uint32_t getNodeCount() const { return m_nodeCount; }
    uint32_t getLeafCount() const { return m_leafCount; }
    uint32_t getChunkCount() const { return m_chunkCount; }
    uint32_t getBatchCount() const { return m_batchCount; }
    uint32_t getVertexDataSize() const { return m_vertexDataSize; }
    uint32_t getIndexDataSize() const { return m_indexDataSize; }
    const S_TERRAIN_PARAMETERS& getParameters() const { return m_parameters; }
    const S_TERRAIN_LAYER* layer(uint32_t i) const { return &m_layers[i]; }
    const S_TERRAIN_LAYER_EXTRA* layerExtra(uint32_t i) const {
        return m_layerExtras != nullptr ? &m_layerExtras[i] : nullptr;
    }
    const S_TERRAIN_LAYER* getLayers() const { return m_layers; }
    const S_TERRAIN_LAYER_EXTRA* getLayerExtras() const { return m_layerExtras; }
    const S_TERRAIN_MATERIAL* material(uint32_t i) const { return &m_materials[i]; }
    const S_TERRAIN_NODE* getRoot() const { return m_nodes; }
    const S_TERRAIN_CHUNK* chunk(uint32_t i) const { return &m_chunks[i]; }
    const S_TERRAIN_BATCH* batch(uint32_t i) const { return &m_batches[i]; }
    CDX11TexContext* getTextureSet1() const { return m_textureSet1; }
    CDX11TexContext* getTextureSet4() const { return m_textureSet4; }
    // Lends the terrain a texture set 4 when its file brought none (retained; null lets go).
    void setTextureSet4(CDX11TexContext* set);
    CHeightField* getHeightField() const { return m_heightField; }
    CDX11VertexDeclaration* getVertexDeclaration() const { return m_declaration; }
    CDX11VertexStream* getVertexStream() const { return m_vertexStream; }
    CDX11IndexStream* getIndexStream() const { return m_indexStream; }
    uint8_t getVertexStride() const { return m_vertexStride; }
    uint32_t getVertexBase() const { return m_vertexBase; }
    uint32_t getIndexBase() const { return m_indexBase; }
    float getDepthBias() const { return m_depthBias; }
    void setDepthBias(float bias) { m_depthBias = bias; }
    bool isDepthBiasValid() const { return (m_state & kBiasValid) != 0; }
    void setDepthBiasValid(bool on) { m_state = on ? m_state | kBiasValid : m_state & ~kBiasValid; }
    uint32_t getStateFlags() const { return m_state; }

protected:
    friend class CTerrainLoader;
    CTerrain() = default;

    IMemoryAllocator* m_allocator = nullptr;
    uint32_t m_flags = 0;
    uint32_t m_layerCount = 0;
    uint32_t m_materialCount = 0;
    uint32_t m_nodeCount = 0;
    uint32_t m_leafCount = 0;
    uint32_t m_chunkCount = 0;
    uint32_t m_batchCount = 0;
    uint32_t m_vertexDataSize = 0;
    uint32_t m_indexDataSize = 0;
    S_TERRAIN_PARAMETERS m_parameters{};
    S_TERRAIN_LAYER* m_layers = nullptr;
    S_TERRAIN_LAYER_EXTRA* m_layerExtras = nullptr;
    S_TERRAIN_MATERIAL* m_materials = nullptr;
    S_TERRAIN_NODE* m_nodes = nullptr;
    S_TERRAIN_CHUNK* m_chunks = nullptr;
    S_TERRAIN_BATCH* m_batches = nullptr;
    CDX11TexContext* m_textureSet1 = nullptr;
    CDX11TexContext* m_textureSet4 = nullptr;
    CHeightField* m_heightField = nullptr;
    CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11VertexStream* m_vertexStream = nullptr;
    CDX11IndexStream* m_indexStream = nullptr;
    uint8_t m_vertexStride = 0;
    float m_depthBias = 0.0f;
    uint32_t m_cascadeMask = 0;
    uint32_t m_vertexBase = 0;
    uint32_t m_indexBase = 0;
    uint32_t m_state = 0;
};

class CBlendMapTerrain final : public CTerrain {
public:
    static constexpr int32_t kTypeId = 549;
    // 3500 x 2^-24 for the depth formats of 24 bits and more, else one step of a 16-bit buffer.
    static constexpr float kDeepDepthBias = 3500.0f / 16777216.0f;
    static constexpr float kShallowDepthBias = 1.0f / 65535.0f;
    static constexpr uint32_t kKeyMainPass = 0x10000000;
    static constexpr uint32_t kKeyDepthPass = 0x30000000;

    static CBlendMapTerrain* CreateBlendMapTerrain(IInputStream* stream, CDX11GraphicsDevice* device,
                                                   IMemoryAllocator* allocator, IMemoryAllocator* stagingAllocator,
                                                   ICreateTerrainCallBack* callback);
    // The depth bias for a depth-buffer format code.
    static float depthBiasForFormat(int32_t depthFormat);

    ~CBlendMapTerrain() override;
    bool onCreated(CDX11GraphicsDevice* device) override;
    int32_t getTypeId() const override { return kTypeId; }
    uint32_t getTechniqueKeys(uint32_t* out, uint32_t byteSize) const override;
    bool isBlendMapTerrain() const override { return true; }
    bool usesLodMorph() const override { return true; }
    void drawWithTextures(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list,
                          const S_TEXTURE_DATA* const* textures, uint32_t count) override;
    void draw(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list, const S_TEXTURE_DATA* t0,
              const S_TEXTURE_DATA* t1, const S_TEXTURE_DATA* t2, const S_TEXTURE_DATA* t3) override;
    void drawShadowMap(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list) override;
    void preRender(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list) override;
    void preRenderWithDepthPrepass(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list,
                                   bool colourWritesOff) override;

    // Remaps the batch keys to the shader's state indices. Fails (and leaves no shader bound) when
    // the shader's kind differs from the file's or a batch key has no state in it; null unbinds.
    bool setShader(CBlendMapTerrainShader* shader);
    void setShadowMapShader(CTerrainShadowMapShader* shader);
    CBlendMapTerrainShader* getShader() const { return m_shader; }
    CTerrainShadowMapShader* getShadowMapShader() const { return m_shadowShader; }
    CDX11TexContext* getTextureSet2() const { return m_textureSet2; }
    CDX11TexContext* getTextureSet3() const { return m_textureSet3; }

private:
    friend class CTerrainLoader;
    CBlendMapTerrain() = default;
    void unmapKeys(uint32_t upTo);

    CBlendMapTerrainShader* m_shader = nullptr;
    CTerrainShadowMapShader* m_shadowShader = nullptr;
    CDX11TexContext* m_textureSet2 = nullptr;
    CDX11TexContext* m_textureSet3 = nullptr;
};

class CCoverTerrain final : public CTerrain {
public:
    static constexpr int32_t kTypeId = 3;

    static CCoverTerrain* CreateCoverTerrain(IInputStream* stream, CDX11GraphicsDevice* device,
                                             IMemoryAllocator* allocator, IMemoryAllocator* stagingAllocator,
                                             ICreateTerrainCallBack* callback);
    ~CCoverTerrain() override;
    int32_t getTypeId() const override { return kTypeId; }
    uint32_t getTechniqueKeys(uint32_t* out, uint32_t byteSize) const override;
    int32_t isCoverTerrain() const override { return 1; }
    void drawWithTextures(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list,
                          const S_TEXTURE_DATA* const* textures, uint32_t count) override;
    void draw(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list, const S_TEXTURE_DATA* t0,
              const S_TEXTURE_DATA* t1, const S_TEXTURE_DATA* t2, const S_TEXTURE_DATA* t3) override;
    void drawShadowMap(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list) override;

    // Both only swap the reference.
    void setShader(CBlendMapTerrainShader* shader);
    void setShadowMapShader(CTerrainShadowMapShader* shader);

private:
    friend class CTerrainLoader;
    CCoverTerrain() = default;

    CBlendMapTerrainShader* m_shader = nullptr;
    CTerrainShadowMapShader* m_shadowShader = nullptr;
};

// Stand-in textures for terrain layers that bring none of their own: a 1 x 1 flat normal (the
// 32-bit texel 0xff8080ff) and a 1 x 1 texture whose bytes are all 0xff. Each is null when the
// texture cannot be created or its texel cannot be written.
CDX11Texture* createTerrainFlatNormalTexture(CDX11GraphicsDevice* device);
CDX11Texture* createTerrainWhiteTexture(CDX11GraphicsDevice* device);

} // namespace vxgl
