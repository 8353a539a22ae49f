// The blend-map terrain shader: a shader loaded from a shader file like any other that also takes
// a terrain's passes, chunks, materials and batches through the terrain renderer interface. Per
// batch it selects the technique the batch names, binds its layer and texture-set textures and
// uploads the layer and material constants; per pass kind it switches the render states, so that
// the pre-render pass draws a chunk's first batch opaque and biased and the later ones blended.
#pragma once

#include <cstdint>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderExtraDeclaration.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/shader/TerrainRenderer.h"

namespace vxgl {

class CDX11TexContext;
class CShaderRegisterTable;
struct S_REGISTER_LAYOUT_CONTEXT;

class CBlendMapTerrainShader : public CShader, public ITerrainRenderer {
public:
    static constexpr uint32_t kMaxValues = 4;
    static constexpr uint32_t kRowCount = 11;
    enum Row : uint32_t {
        ROW_SCALE = 0,
        ROW_MORPH_PLANE = 1,
        ROW_LAYER_VALUES = 2,
        ROW_LAYER2_VALUES = 3,
        ROW_MATERIAL_A = 4,
        ROW_CLIP_TO_TARGET = 5,
        ROW_LAYER_PARAMETER0 = 6,
        ROW_LAYER_PARAMETER1 = 7,
        ROW_MATERIAL_B = 8,
        ROW_CAMERA_TO_TERRAIN = 9,
        ROW_LAYER_EXTRAS = 10,
    };
    // Per-batch textures.
    enum BatchTexture : uint32_t {
        TEX_LAYER0 = 0,
        TEX_LAYER1 = 1,
        TEX_LAYER2 = 2,
        TEX_NORMAL0 = 3,
        TEX_NORMAL1 = 4,
        TEX_SET2 = 5,
        TEX_EXTERNAL0 = 6,
        TEX_SET3 = 7,
        TEX_SET4 = 8,
        kBatchTextures = 9,
    };
    static constexpr uint32_t kMainStateKey = 0x10000000;
    static constexpr uint32_t kUsageSet4 = 17;
    // The blend-mode word of the pre-render pass and its alpha comparison.
    static constexpr uint32_t kPreRenderBlendMode = 0x111100;
    static constexpr uint32_t kPreRenderAlphaFunc = 4;

    // "scale" to "heightmapScale".
    static const S_PARAM_SET_DESC* getParameterDescription();

    ~CBlendMapTerrainShader() override;
    bool begin() override;
    void end() override;
    void apply() override;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

    // Tessellation parameters (seven floats); nothing here.
    virtual void setTessellationParameters(const float* record) {}
    // 0 for this shader, 1 for the physically based one; a terrain's file names the kind it needs.
    virtual int32_t getTerrainShaderKind() { return 0; }
    virtual int32_t getTargetCount() { return 1; }
    virtual int32_t getTargetRole(int32_t k) { return k != 0 ? 2 : 1; }

    // ---- renderer interface ----
    void reset() override { m_inverseCached = false; }
    void beginPass(CDX11SynergisticGraphicsContext* context, int32_t passKind, int32_t passIndex) override;
    void setTerrainParameters(const S_TERRAIN_PARAMETERS* parameters) override;
    void setTerrainData(CDX11TexContext* textureSet1, const S_TERRAIN_LAYER* layers,
                        const S_TERRAIN_LAYER_EXTRA* layerExtras) override;
    void setMaterial(const S_TERRAIN_MATERIAL* material, const Matrix4& world, float materialScale) override;
    void setMorphPlane(const float plane[4], int32_t level) override;
    void setBatch(const S_TERRAIN_BATCH* batch, const S_TERRAIN_MATERIAL* material) override;
    bool beginBatch(CDX11SynergisticGraphicsContext* context, const S_TERRAIN_BATCH* batch,
                    uint32_t position) override;

    // ---- state table ----
    // The key (first word) of parameter set i; -1 outside the table.
    int32_t stateKeyAt(int32_t i) const;
    // The index of the parameter set with that key; -1 when none has it.
    int32_t stateIndexOfKey(uint32_t key) const;
    // Forces the set with that key for every batch (-1, no forcing, when none has it).
    int32_t findStateIndexByKey(uint32_t key);
    void clearForcedState() { m_forcedState = -1; }
    int32_t getForcedState() const { return m_forcedState; }

    // Writes the scene's eye position row (camera block) when it differs.
    void setSceneEyeParameter(const float eye[4]);

    // ---- textures the terrain hands over for a draw (sets retained while held) ----
    void setTextureSets(CDX11TexContext* set2, CDX11TexContext* set3, CDX11TexContext* set4);
    void setExternalTextures(const S_TEXTURE_DATA* const* textures, uint32_t count);
    const S_TEXTURE_DATA* getBatchTexture(uint32_t n) const { return n < kBatchTextures ? m_batchTextures[n] : nullptr; }

    // ---- pre-render view-projection ----
    // Keeps the scene's view-projection as the unbiased matrix and the same view with the
    // projection's z translation moved by bias x 2fn / (f - n) as the biased one.
    void setDepthBias(float bias);
    const Matrix4& getBiasedViewProjection() const { return m_biased.viewProjection; }
    const Matrix4& getUnbiasedViewProjection() const { return m_unbiased.viewProjection; }
    bool isBiasInUse() const { return m_biasInUse; }

    int32_t getPassKind() const { return m_passKind; }
    int32_t getLevel() const { return m_level; }
    bool isOldFile() const { return m_oldFile; }
    // The register table the state manager gets in the main pass (0) and the pre-render pass (1);
    // null when the shader binds no rows.
    enum RegisterTableKind : uint32_t { REGISTER_TABLE_MAIN = 0, REGISTER_TABLE_PRE_RENDER = 1, kRegisterTables = 2 };
    CShaderRegisterTable* getRegisterTable(uint32_t kind) const {
        return kind < kRegisterTables ? m_registerTables[kind] : nullptr;
    }

    // Keeps the declarations and values, then the base set-up (the framework's terrain shader).
    bool setupTerrain(CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator,
                      CShaderFile* file, const S_SHADER_EXTRA_DECL* extra, uint32_t valueCount,
                      const uint32_t* values, CStageProgramBinding** const* bindings,
                      void* parameterSetMemory);
    uint32_t getValueCount() const { return m_valueCount; }
    const uint32_t* getValues() const { return m_values; }
    const S_SHADER_EXTRA_DECL* getExtraDeclaration() const { return m_extra; }

protected:
    void setRow(uint32_t row, const float* xyzw);
    // The usage-kind slot of the selected pass, or -1.
    int32_t usageSlot(uint32_t kind) const;
    void bindUsage(uint32_t kind, const S_TEXTURE_DATA* texture);
    uint32_t selectedKeyClass() const;
    const S_TEXTURE_DATA* textureOf(CDX11TexContext* set, int32_t index) const;
    // Lays out every pass of every technique the pass kinds can reach into the two register tables.
    bool buildRegisterTables();
    // The stage programs of the selected technique's passes, into one table.
    bool layOutTechnique(CShaderRegisterTable* table, const S_REGISTER_LAYOUT_CONTEXT& context);
    // Points the scene at the biased or the unbiased view.
    void useBias(bool biased);
    // The scene eye in terrain space, written unless the shader works in world space ("L2w").
    void replaceSceneEye();

    const S_TERRAIN_LAYER* m_layers = nullptr;
    const S_TERRAIN_LAYER_EXTRA* m_layerExtras = nullptr;
    const S_TERRAIN_BATCH* m_batch = nullptr;
    bool m_inverseCached = false;
    Matrix4 m_inverseWorld = Matrix4::identity();
    S_CAMERA m_biased{};
    S_CAMERA m_unbiased{};
    S_SHADER_STATE_TABLE m_biasedTable{};
    const S_SHADER_STATE_TABLE* m_sceneTable = nullptr;
    float m_cameraToTerrain[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    float m_layerConstants[3][4] = {};
    const S_TEXTURE_DATA* m_batchTextures[kBatchTextures] = {};
    CDX11TexContext* m_textureSet1 = nullptr;
    CDX11TexContext* m_textureSet2 = nullptr;
    CDX11TexContext* m_textureSet3 = nullptr;
    CDX11TexContext* m_textureSet4 = nullptr;
    const S_TEXTURE_DATA* m_external[4] = {};
    CShaderRegisterTable* m_registerTables[kRegisterTables] = {};
    int32_t m_passKind = 0x7FFFFFFF;
    int32_t m_level = 0x7FFFFFFF;
    int32_t m_forcedState = -1;
    bool m_localToWorld = false;
    // The scene eye begin replaced with the terrain-space one, put back by end.
    bool m_eyeReplaced = false;
    float m_sceneEye[4] = {};
    float m_localEye[4] = {};
    bool m_secondTarget = false;
    // Saved render states.
    uint32_t m_savedAlphaFunc = 0;
    uint32_t m_savedAlphaReference = 0;
    uint32_t m_savedBlendMode = 0;
    bool m_savedBlend0 = false;
    bool m_savedAlphaTest = false;
    bool m_savedDepthWrite = true;
    bool m_biasInUse = false;
    bool m_oldFile = false;

private:
    const S_SHADER_EXTRA_DECL* m_extra = nullptr;
    uint32_t m_valueCount = 0;
    uint32_t m_values[kMaxValues] = {};
};

} // namespace vxgl
