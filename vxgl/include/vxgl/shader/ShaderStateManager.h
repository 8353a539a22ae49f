// The process's one shader state manager: the system-wide shader constants every shader reads,
// in six parameter blocks (transforms, material, lighting, camera, general, light structures),
// the scene environment they derive from, the bound shader whose own blocks are uploaded with
// them, fog, atmosphere and shadow values, and the light lists packed for the bound shader.
// Setters only mark rows; commit records the rows that are dirty and used into the context.
//
// The general block's `vTimer` row (seconds, wrap count, period, unused) is advanced once per
// update by the screens so animated shaders see the time.
#pragma once

#include <cstdint>

#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11SynergisticGraphicsContext;
class CShader;
class CShaderRegisterTable;
class CStageProgramBinding;
class IMemoryAllocator;

// A layout that fixes, for one general usage mask, the register count of each stage (negative:
// the stage is left free). While it is bound, a fixed stage does not re-bind rows when its program
// changes.
class CShaderProgramLayout : public CResource {
public:
    CShaderProgramLayout(uint64_t usageMask, const int32_t counts[6]);
    uint64_t getUsageMask() const { return m_usageMask; }
    int32_t getCount(int stage) const { return m_counts[stage]; }
    // Entries of every stage's rows at their register positions (one per register).
    CStageProgramBinding* getBinding(int stage) const { return m_bindings[stage]; }
    void setBinding(int stage, CStageProgramBinding* binding) { m_bindings[stage] = binding; }

private:
    uint64_t m_usageMask;
    int32_t m_counts[6];
    CStageProgramBinding* m_bindings[6] = {};
};

// One texture entry of a material texture list as the blend stages read it.
struct S_MATERIAL_TEXTURE_ENTRY {
    uint8_t texture[8];
    uint16_t blendModes[2];
};
static_assert(sizeof(S_MATERIAL_TEXTURE_ENTRY) == 12);

class CShaderStateManager final : public CSafeResource {
public:
    enum Block : int {
        BLOCK_TRANSFORM = 0,
        BLOCK_MATERIAL = 1,
        BLOCK_LIGHTING = 2,
        BLOCK_CAMERA = 3,
        BLOCK_GENERAL = 4,
        BLOCK_LIGHT_STRUCTURES = 5,
        kSystemBlockCount = 6,
        kBlockSlotCount = 11,
    };
    enum TransformRow : uint32_t { ROW_L2W = 0, ROW_W2P = 1, ROW_W2S = 2, ROW_P2S = 3, ROW_L2W_PREV = 4 };
    enum MaterialRow : uint32_t { ROW_DIFF = 0, ROW_AMB = 1, ROW_SPEC = 2, ROW_EMIS = 3, ROW_DIFF_SRC = 4,
                                  ROW_MAT_SRC = 5, ROW_SPEC_ON = 6 };
    enum LightingRow : uint32_t { ROW_AMB_LIT = 0, ROW_FOG = 1, ROW_FOG_COLOR = 2, ROW_LIT_DIR = 3,
                                  ROW_LIT_POS = 4, ROW_LIT_COL = 5, ROW_LIT_AMB = 6, ROW_LIT_ATT = 7,
                                  ROW_LIT_COS = 8, ROW_LIT_OCC = 9 };
    enum CameraRow : uint32_t { ROW_EYE = 0, ROW_CAM_D = 1 };
    enum GeneralRow : uint32_t {
        ROW_L2P = 0, ROW_L2WT = 1, ROW_SKIN = 2, ROW_BLOOP = 3, ROW_WMASK = 4, ROW_STAGE_NUM = 5, ROW_TEX_IDX = 6,
        ROW_TEX_BLEND = 7, ROW_SP_MAP = 8, ROW_SA_MAP = 9, ROW_SM = 10, ROW_MAT_IDX = 11, ROW_CTRL = 13, ROW_DIR_COUNT = 19, ROW_POINT_COUNT = 20,
        ROW_SPOT_COUNT = 21, ROW_HEMI_COUNT = 22, ROW_SS_LOOP = 23, ROW_JITTER = 24, ROW_SCAT = 25,
        ROW_SD_PLANE = 26, ROW_TIMER = 30, ROW_S2VZ = 31, ROW_SMDF = 32, ROW_SMOF = 33, ROW_WV = 35, ROW_FOG_PARAM1 = 42, ROW_FOG_PARAM2 = 43,
    };
    enum StructureRow : uint32_t { ROW_DIR_LIT = 0, ROW_POINT_LIT = 1, ROW_SPOT_LIT = 2, ROW_HEMI_LIT = 3,
                                   ROW_MAIN_LIT = 4 };

    // The timer row's period at start, in seconds.
    static constexpr float kDefaultTimerPeriod = 3600.0f;
    static constexpr int kTextureBlendStages = 7;

    // Answers the existing manager with one more reference, or builds it (null allocator: the
    // engine system's). Null when the allocation fails.
    static CShaderStateManager* create(CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator);
    // The same on the process heap, for the manager made on first use, which must outlive every
    // engine heap.
    static CShaderStateManager* createOnProcessHeap(CDX11SynergisticGraphicsContext* context);
    static CShaderStateManager* getInstance();
    // The rows of system block 0 to kSystemBlockCount - 1 (null past them): the names and stages the
    // manager binds in every program.
    static const S_PARAM_SET_DESC* getSystemDescription(int block);
    void destroySelf() override;

    // ---- blocks and the bound shader ----
    CShaderParamBlock* getBlock(int slot) const { return m_slots[slot]; }
    void setBlockSlot(int slot, CShaderParamBlock* block);
    void bindShader(CShader* shader);
    CShader* getCurrentShader() const { return m_currentShader; }
    CDX11SynergisticGraphicsContext* getContext() const { return m_context; }

    // ---- scene environment ----
    void setStateTable(const S_SHADER_STATE_TABLE* table);
    void setStateTableWithOcclusion(const S_SHADER_STATE_TABLE* table);
    const S_SHADER_STATE_TABLE* getStateTable() const { return m_stateTable; }
    // The table a caller installed; null while the manager's own default is in force.
    const S_SHADER_STATE_TABLE* getInstalledStateTable() const {
        return m_stateTable != &m_internalTable ? m_stateTable : nullptr;
    }
    const S_SHADER_STATE_TABLE* getOcclusionSource() const { return m_occlusionSource; }
    void setViewMatrix(const Matrix4& worldToView);
    void setWorldToProjection(const Matrix4& matrix);
    // The matrix last given to setWorldToProjection (the scene camera's world-to-clip matrix).
    Matrix4 getWorldToProjection() const;

    void commit();

    // ---- derived values ----
    void setMainLightKind(int32_t kind);
    int32_t getMainLightKind() const { return m_mainLightKind; }
    void setFog(const S_FOG_RECORD& fog);
    void setFogMode(int32_t mode, int32_t variant) {
        m_fogMode = mode;
        m_fogVariant = variant;
    }
    int32_t getFogMode() const { return m_fogMode; }
    int32_t getFogVariant() const { return m_fogVariant; }
    void setFogEnabled(bool on) { m_fogEnabled = on; }
    void setAmbientFromHemisphere(bool on) { m_ambientFromHemisphere = on; }
    bool isAtmosphereDirty() const { return m_atmosphereDirty; }
    void updateAtmosphere();
    // Stores the filter mode and sample count when either differs, writes the count to `nSSLoop`
    // and applies the mode.
    void setShadowFilter(int32_t mode, int32_t samples);
    int32_t getShadowFilterMode() const { return m_shadowFilterMode; }
    int32_t getShadowSampleCount() const { return m_shadowSampleCount; }
    void applyShadowFilterMode();
    void setShadowDepthRange(float nearZ, float farZ) {
        m_shadowNear = nearZ;
        m_shadowFar = farZ;
    }
    void updateShadowDepthPlane();
    // The shadow erase range: stored as the shadow depth range and the depth plane refreshed, only
    // when either value differs from the stored one (exact comparison).
    void setShadowEraseRange(float start, float end);
    float getShadowEraseStart() const { return m_shadowNear; }
    float getShadowEraseEnd() const { return m_shadowFar; }
    // How often setShadowEraseRange refreshed the derived state.
    uint32_t getShadowEraseRefreshes() const { return m_shadowEraseRefreshes; }
    void setTextureBlendStages(const S_MATERIAL_TEXTURE_ENTRY* entries, uint32_t primaryCount);
    uint16_t getTextureStageMode(int stage, int which) const { return m_textureStageModes[stage][which]; }
    void setParamRange(uint32_t firstMatrix, uint32_t lastMatrix);
    // Writes world-matrix slot i of the local-to-world row as three registers, the first three
    // columns of the matrix, and marks them dirty; false past the row's slots.
    bool setMatrix(uint32_t slot, const Matrix4& world);
    // The palette as float4 rows (three per entry) into the current or the previous palette row,
    // marked dirty over the rows written (cut to the row's 384).
    void setPaletteRows(uint32_t rows, const float* data, bool previous);
    // The three registers of a slot; null past the row's slots.
    const float* getMatrixRegisters(uint32_t slot) const;
    // The six switches a scene's begin sets, and the per-stage change bytes.
    void setSceneSwitches();
    bool getSceneSwitch(int n) const { return m_sceneSwitches[n] != 0; }

    // ---- lights ----
    void refreshLights(int kind, int32_t first, int32_t count);
    void refreshLights(int kind);
    void refreshDirLights(int32_t first, int32_t count) { refreshLights(LIGHT_KIND_DIRECTIONAL, first, count); }
    void refreshPointLights(int32_t first, int32_t count) { refreshLights(LIGHT_KIND_POINT, first, count); }
    void refreshSpotLights(int32_t first, int32_t count) { refreshLights(LIGHT_KIND_SPOT, first, count); }
    void refreshHemiLights(int32_t first, int32_t count) { refreshLights(LIGHT_KIND_HEMISPHERE, first, count); }
    void refreshDirLights() { refreshLights(LIGHT_KIND_DIRECTIONAL); }
    void refreshPointLights() { refreshLights(LIGHT_KIND_POINT); }
    void refreshSpotLights() { refreshLights(LIGHT_KIND_SPOT); }
    void refreshHemiLights() { refreshLights(LIGHT_KIND_HEMISPHERE); }
    void setExtraLights(int kind, int32_t count, const void* records);
    void setExtraDirLights(int32_t count, const S_DIRECTIONAL_LIGHT* lights) {
        setExtraLights(LIGHT_KIND_DIRECTIONAL, count, lights);
    }
    void setExtraPointLights(int32_t count, const S_POINT_LIGHT* lights) { setExtraLights(LIGHT_KIND_POINT, count, lights); }
    void setExtraSpotLights(int32_t count, const S_SPOT_LIGHT* lights) { setExtraLights(LIGHT_KIND_SPOT, count, lights); }
    void setExtraHemiLights(int32_t count, const S_HEMISPHERE_LIGHT* lights) {
        setExtraLights(LIGHT_KIND_HEMISPHERE, count, lights);
    }
    // The effective count of each kind for a shader's four light counts.
    void getLightCounts(uint8_t out[kLightKindCount], const int32_t shaderCounts[kLightKindCount]) const;
    const uint8_t* getUploadedLightCounts() const { return m_uploadedLightCounts; }
    void uploadLights(const int32_t shaderCounts[kLightKindCount]);
    void uploadLightsTransformed(const int32_t shaderCounts[kLightKindCount], const Matrix4& matrix, int32_t normalize);

    // ---- stage programs (stages in parameter order: vertex, pixel, hull, domain, geometry,
    // compute) ----
    void setStageProgram(int stage, CStageProgramBinding* binding);
    void setVertexProgram(CStageProgramBinding* b) { setStageProgram(0, b); }
    void setPixelProgram(CStageProgramBinding* b) { setStageProgram(1, b); }
    void setHullProgram(CStageProgramBinding* b) { setStageProgram(2, b); }
    void setDomainProgram(CStageProgramBinding* b) { setStageProgram(3, b); }
    void setGeometryProgram(CStageProgramBinding* b) { setStageProgram(4, b); }
    void setComputeProgram(CStageProgramBinding* b) { setStageProgram(5, b); }
    // As setComputeProgram without recording a command.
    void setComputeProgramForDispatch(CDX11SynergisticGraphicsContext* dispatch, CStageProgramBinding* binding);
    // In the order vertex, hull, domain, geometry, compute, pixel.
    void setStagePrograms(CStageProgramBinding* vertex, CStageProgramBinding* pixel, CStageProgramBinding* hull,
                          CStageProgramBinding* domain, CStageProgramBinding* geometry, CStageProgramBinding* compute);
    CStageProgramBinding* getStageProgram(int stage) const { return m_stagePrograms[stage]; }
    // False for a layout that does not fit the current shader (the previous one stays bound).
    bool bindProgramLayout(CShaderProgramLayout* layout);
    CShaderProgramLayout* getProgramLayout() const { return m_programLayout; }
    // The register table of the pass being drawn: a shader that lays out its programs ahead hands
    // one per pass and null when it ends. The manager keeps one reference while it holds a table.
    // A new table places the rows of every block in the table's order (system blocks 0 to 3, the
    // general rows the shader uses, its own table, its four stage tables), each present stage's
    // entries running on from block to block; rows whose place moved are marked for sending.
    // A table laid out for another general usage mask than the bound shader's places nothing.
    // Null keeps the places until the next program binding moves them.
    void bindRegisterTable(CShaderRegisterTable* table);
    CShaderRegisterTable* getRegisterTable() const { return m_registerTable; }
    // Registers of the system blocks and the general rows the shader uses, for one stage.
    int32_t getRegisterBase(int stage, const CShader* shader) const;
    // Binds the system rows of a stage into a shader's program binding; false when it runs out.
    bool bindSystemRows(int stage, CStageProgramBinding* binding, const CShader* shader) const;
    // Uploads the dirty and used rows of every block into a dispatch context.
    void flushForDispatch(CDX11SynergisticGraphicsContext* dispatch);
    // The commit restricted to one stage (its constant commands only, packed locations): the whole
    // manager (system blocks 0 to 3, the general block's used rows, the five shader block slots),
    // or one block slot. Dirty masks are cleared as after a commit. The vertex form of the whole
    // manager first recomputes the derived matrices when the general block uses them and a
    // transform they come from changed.
    void commitStage(int stage);
    void commitBlockStage(int slot, int stage);
    bool getStageChanged(int stage) const { return m_stageChanged[stage] != 0; }
    // A program recorded on the context behind the manager's back: the stage's rows are bound
    // again at its next program change.
    void markStageChanged(int stage) {
        if (stage >= 0 && stage < 6)
            m_stageChanged[stage] = 1;
    }
    // All six stages so (a scene's begin, or code that recorded programs of its own).
    void invalidateStages() {
        for (uint8_t& changed : m_stageChanged)
            changed = 1;
    }

    // ---- material and skinning values the variant selection writes ----
    void applyFormatMask(uint32_t mask, const float colors[4][4]);
    uint32_t getFormatMask() const { return m_formatMask; }
    void setMaterialDiffuse(const float* color);
    void setMaterialAmbient(const float* color);
    void setMaterialSpecular(const float* color);
    void setMaterialEmissive(const float* color);
    // The colour of the object being drawn, the material base colour: stored only when it changes
    // (answers whether it did) and written into `cDiff` and `cAmb` as its product with the
    // material's last diffuse and ambient colours. Then the blend kind (four bits).
    bool setMaterialColour(const float colour[4]);
    const float* getMaterialColour() const { return m_materialBase; }
    void setBlendKind(uint32_t kind) { m_blendKind = kind & 0xFu; }
    uint32_t getBlendKind() const { return m_blendKind; }
    bool isFogEnabled() const { return m_fogEnabled; }
    void setBoneInfluenceCount(uint32_t count);
    void setPaletteFlag(bool on);
    // The same colour set by a drawer for everything it draws next (the layout renderer's is
    // white, so no object's tint reaches the screen layouts).
    void setGlobalColour(const float colour[4]);
    const float* getGlobalColour() const { return m_materialBase; }
    void setBoneMatrixCount(uint32_t bones);
    // The used element count of `mL2W` (three float4 per matrix).
    uint32_t getLocalToWorldUsed() const { return m_localToWorldUsed; }
    void setLocalToWorldUsed(uint32_t elements);
    // The storage of `texIdx` (eight floats) and `wmask` (eight floats).
    float* getTextureIndexStorage();
    float* getWeightMaskStorage();

    // ---- timer ----
    // Adds dt to the timer; past the period the period is taken off and one wrap is counted.
    void advanceTime(float dt);
    float getTime() const { return timerValue()[0]; }
    uint32_t getTimerWraps() const { return uint32_t(timerValue()[1]); }
    float getTimerPeriod() const { return timerValue()[2]; }
    // Back to the start values.
    void resetTimer();

private:
    struct Storage;
    static CShaderStateManager* build(CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator,
                                      bool engineAllocator);
    CShaderStateManager(CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator);
    ~CShaderStateManager() override;
    void buildBlocks();
    void applyStateTable();
    void updateDerivedMatrices();
    void writeHeightFog(const S_FOG_RECORD& fog, float nearZ, float endZ);
    int32_t lightCountRowValue(int kind) const;
    int32_t tableLightCount(int kind) const;
    int32_t extraLightCount(int kind) const;
    void packLights(const int32_t shaderCounts[kLightKindCount], const Matrix4* matrix, bool normalize);
    const float* timerValue() const;

    CDX11SynergisticGraphicsContext* m_context = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    CShader* m_currentShader = nullptr;
    const S_SHADER_STATE_TABLE* m_stateTable = nullptr;
    const S_SHADER_STATE_TABLE* m_occlusionSource = nullptr;
    CShaderParamBlock* m_slots[kBlockSlotCount] = {};
    int32_t m_mainLightKind = 0;
    int32_t m_shadowFilterMode = 0;
    int32_t m_shadowSampleCount = 32;
    float m_shadowNear = 0.0f;
    float m_shadowFar = 0.0f;
    uint32_t m_shadowEraseRefreshes = 0;
    int32_t m_extraCounts[kLightKindCount] = {};
    const void* m_extraLights[kLightKindCount] = {};
    bool m_fogEnabled = true;
    bool m_atmosphereDirty = false;
    bool m_ambientFromHemisphere = true;
    uint8_t m_sceneSwitches[6] = {1, 1, 1, 1, 1, 1};
    int32_t m_fogMode = 0;
    int32_t m_fogVariant = 1;
    S_FOG_RECORD m_fog{};
    uint8_t m_uploadedLightCounts[kLightKindCount] = {};
    uint16_t m_textureStageModes[kTextureBlendStages + 1][2] = {};
    S_SHADER_STATE_TABLE m_internalTable{};
    S_CAMERA m_internalCamera{};
    Storage* m_storage = nullptr;
    CStageProgramBinding* m_stagePrograms[6] = {};
    uint8_t m_stageChanged[6] = {1, 1, 1, 1, 1, 1};
    CShaderProgramLayout* m_programLayout = nullptr;
    CShaderRegisterTable* m_registerTable = nullptr;
    uint32_t m_formatMask = 0;
    float m_lastDiffuse[4] = {1, 1, 1, 1};
    float m_lastAmbient[4] = {1, 1, 1, 1};
    float m_materialBase[4] = {1, 1, 1, 1};
    uint32_t m_blendKind = 0;
    uint32_t m_localToWorldUsed = 384;

    void attachStageRows(int stage, CStageProgramBinding* binding, bool changed);
    void attachShaderSlots(int stage, CStageProgramBinding* binding, uint32_t base, bool changed);
    // Places the bound tables' pixel-stage rows in the vertex program's pixel-stage block (null
    // binding or none: takes every place away).
    void attachPixelCopies(const CStageProgramBinding* vertex, bool changed);
    void attachRegisterTable(const CShaderRegisterTable* table);
};

// The scene code's shadow filter setter: forwards to the process's manager when there is one.
void setShadowFilter(int32_t mode, int32_t samples);

} // namespace vxgl

// The shader state manager the device's shaders share (there is one per process); made on first
// use over the device's recording context.
vxgl::CShaderStateManager* getShaderStateManager(vxgl::CDX11GraphicsDevice* device);
