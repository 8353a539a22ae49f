// The base of every shader object: one loaded shader file bound to the recording context and the
// process's shader state manager. It keeps the seven selections (a record of each state table and
// a parameter set), resolves the technique they name lazily, creates the stage programs of a
// technique on first use, binds the programs and pixel textures of the selected pass before each
// draw and commits the parameter values that changed.
//
// Draw cycle: begin, then per pass setPass and per draw apply followed by the draw command, then
// end. Compute shaders use beginDispatch, setPassWith, drawWith, endDispatch.
#pragma once

#include <cstdint>

#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shader/ShaderStateBlocks.h"
#include "vxgl/system/Resource.h"

class Matrix4;

struct VxglProbe;

namespace vxgl {

class CDX11SynergisticGraphicsContext;
class CDX11TexContext;
class CShaderAccessory;
class CShaderParamBlock;
class CShaderStateManager;
class CShadowMapper;
class CStageProgramBinding;
class IMemoryAllocator;
struct S_PARAM_ROW;
struct S_PARAM_SET_DESC;
struct S_TEXTURE_DATA;

// One entry of a material texture list.
struct S_MATERIAL_TEXTURE_LIST_ENTRY {
    uint16_t textureIndex;
    uint16_t coordinateSet;
    uint16_t firstCode;
    // For primary entries the usage code.
    uint16_t secondCode;
    uint16_t firstBlend;
    uint16_t secondBlend;
};
// The texture description of one draw: entries below the primary count are bound by position, the
// others through the register map; the special entry is the sphere-map texture.
struct S_MATERIAL_TEXTURE_LIST {
    static constexpr uint32_t kMaxEntries = 16;
    uint16_t totalCount;
    uint16_t primaryCount;
    int16_t specialIndex;
    uint16_t spare;
    S_MATERIAL_TEXTURE_LIST_ENTRY entries[kMaxEntries];
};
static_assert(sizeof(S_MATERIAL_TEXTURE_LIST) == 200);

// Whether two materials give the same texture layout: their counts, special index and the words
// that select stages and blends agree; texture indices are never compared.
bool materialsEqual(const S_MATERIAL_TEXTURE_LIST& a, const S_MATERIAL_TEXTURE_LIST& b);

// Register codes of texture-list entries to pixel slots and coordinate-set value slots.
struct S_TEXTURE_REGISTER_ENTRY {
    int32_t slot;
    int32_t valueSlot;
    int32_t listIndex;
    const char* name;
};
struct S_TEXTURE_REGISTER_MAP {
    static constexpr uint32_t kEntries = 72;
    S_TEXTURE_REGISTER_ENTRY tables[2][kEntries];
    int16_t highMark;
    uint8_t empty;
};
// The map index of a register code; kEntries or more: the code has no entry.
inline constexpr uint32_t textureRegisterIndex(uint32_t code) {
    return (code & 7) + 8 * ((code >> 3) & 15) + 64 * (code >> 7);
}

// A parameter list entry as bindParameterList reads it (32 bytes): a handle at byte 10 and a
// name pointer at byte 16.
struct S_SHADER_PARAMETER_LIST_ENTRY {
    uint8_t unused0[10];
    uint16_t handle;
    uint8_t unused12[4];
    const char* name;
    uint8_t unused24[8];
};
static_assert(sizeof(S_SHADER_PARAMETER_LIST_ENTRY) == 32);
struct S_SHADER_PARAMETER_LIST {
    uint32_t count;
    S_SHADER_PARAMETER_LIST_ENTRY* entries;
};

class CShader : public CResource {
public:
    // Shader flags.
    enum Flag : uint32_t {
        FLAG_CLASS_OPTION = 0x1,
        FLAG_LAYOUT_AWARE = 0x2,
        FLAG_PARAMETER_SET_KEYED = 0x4,
        FLAG_PROGRAMS = 0x8,
        FLAG_TECHNIQUE = 0x10,
        FLAG_PARAMETER_SET_EDITED = 0x20,
        FLAG_TEXTURES = 0x40,
        FLAG_LAYOUT_VARIANT = 0x80,
        FLAG_REGISTER_MAP = 0x100,
        FLAG_COORDINATE_SETS = 0x200,
        FLAG_SHADOW_TEXTURES = 0x400,
        FLAG_DECORATOR_APPLY = 0x800,
        FLAG_RENDER_MODE = 0x1000,
        FLAG_13 = 0x2000,
    };
    static constexpr uint32_t kPixelTextureSlots = 16;
    static constexpr uint32_t kSinkSlot = 16;
    static constexpr uint32_t kShaderBlockSlot = 6;
    // A pixel texture that leaves its slot as it is.
    static const S_TEXTURE_DATA* unchangedTexture() {
        return reinterpret_cast<const S_TEXTURE_DATA*>(uintptr_t(1));
    }

    // The built-in parameter description of the class (none for the base); classes with rows of
    // their own hide it with theirs.
    static const S_PARAM_SET_DESC* getParameterDescription() { return nullptr; }

    // ---- virtual operations ----
    ~CShader() override;
    void destroySelf() override;
    virtual void releaseShaderFile();
    virtual bool findStateBlock0(const S_LIGHT_CONFIGURATION& key);
    virtual bool findStateBlock1(uint32_t key);
    virtual bool findStateBlock2(const S_SKINNING_RECORD& key);
    virtual bool findStateBlock3(const S_VERTEX_FORMAT_RECORD& key);
    virtual bool findStateBlock4(const S_TEXTURE_LAYOUT_RECORD& key);
    virtual bool findStateBlock5(uint32_t key);
    virtual bool beginDispatch(CDX11SynergisticGraphicsContext* dispatch);
    virtual bool begin();
    virtual void endDispatch(CDX11SynergisticGraphicsContext* dispatch);
    virtual void end();
    virtual uint32_t getPassCount();
    virtual uint32_t getPassCountCommitted();
    virtual void onHook16() {}
    virtual void flushDeferredParameters();
    virtual bool setPassWith(CDX11SynergisticGraphicsContext* dispatch, int32_t pass);
    virtual bool setPass(int32_t pass);
    virtual void clearPass() { m_currentPass = -1; }
    virtual void clearPass2() { m_currentPass = -1; }
    virtual void drawWith(CDX11SynergisticGraphicsContext* dispatch);
    virtual void apply();
    virtual bool isComputeShader() { return false; }
    virtual bool getDispatchSize() { return false; }
    virtual bool hook26() { return false; }
    virtual uint32_t getFlag13() { return (m_flags >> 13) & 1; }
    virtual bool isFurShader() { return false; }
    // The decorator answers one of its accessories by name; a plain shader has none.
    virtual CShaderAccessory* findAccessory(const char* name);
    virtual uint32_t getNameCount(const void* record);
    virtual uint32_t getNameAt(char* destination, uint32_t size, const void* record, uint32_t n);
    virtual const char* getName();
    virtual void bindParameterList(S_SHADER_PARAMETER_LIST* list);
    virtual void setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* texture, CResource* owner);
    virtual bool isShadowMapShader() { return false; }
    virtual int32_t getRange(int32_t* first, int32_t* second);
    virtual bool hook37() { return false; }
    virtual void hook38() {}
    virtual bool hook39() { return false; }
    virtual void hook40() {}
    virtual bool hook41() { return false; }
    virtual void hook42() {}
    virtual void hook43() {}
    virtual void setTexture(uint32_t usageKind, const S_TEXTURE_DATA* texture, CResource* owner) {
        setTextureImpl(usageKind, texture, owner);
    }
    virtual bool prepareTextureSlots() { return true; }
    virtual void registerTextureSlots(S_TEXTURE_REGISTER_MAP& map);
    // The name the framework's shader registry calls registerTextureSlots by (a decorated shader
    // then tells every accessory, in chain order).
    void bindVertexElements(S_TEXTURE_REGISTER_MAP& map) { registerTextureSlots(map); }
    virtual void onParameterSetCommitted() {}
    virtual bool isParameterSetEqual(const uint8_t* a, const uint8_t* b);
    virtual bool selectStateBlock0(uint32_t n);
    virtual bool selectStateBlock1(uint32_t n);
    virtual bool selectStateBlock2(uint32_t n);
    virtual bool selectStateBlock3(uint32_t n);
    virtual bool selectStateBlock4(uint32_t n);
    virtual bool selectStateBlock5(uint32_t n);
    virtual bool selectParameterSet(uint32_t n);
    virtual void onPassSelected(CDX11SynergisticGraphicsContext* dispatch, int32_t pass) {}
    virtual void recordPass(int32_t pass) {}

    // ---- set-up and resources ----
    // Binds the shader to its context (a reference), allocator, file (a reference, may be null)
    // and state manager (null: the process's, created on first use) and selects the first
    // variant. ownTableMemory holds the own parameter table built from ownDescription (null: none);
    // bindings are six arrays (vertex, pixel, hull, domain, geometry, compute) with an entry per
    // program of that stage; parameterSetMemory holds two parameter-set images.
    bool setup(CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator, CShaderFile* file,
               void* ownTableMemory, const S_PARAM_SET_DESC* ownDescription, uint32_t stageTableCount,
               CShaderParamBlock* const* stageTables, CStageProgramBinding** const* bindings,
               void* parameterSetMemory, CShaderStateManager* manager);
    // Creates every stage program at once; releases the file's programs when all were made.
    bool createResources();

    // ---- technique and passes ----
    void refreshTechnique();
    void selectPassTextureBlock(int32_t pass);
    bool createPassPrograms();
    bool applyPass(int32_t pass);
    bool applyComputePass(CDX11SynergisticGraphicsContext* dispatch, int32_t pass);
    bool commitParameterSet();
    int32_t getRegisterCount(int stage) const;

    // ---- texture binding ----
    // Hands the shader a model material for the next draws: every pixel texture slot is marked to
    // be bound again, the material is copied (counts above the 16 entries clamped), the texture
    // set replaces the held one (a reference kept), textureBase is added (16-bit wrap) to the
    // texture index of each of the material's entries, and a layout change is noted for shaders
    // with several texture layouts; a shader that is not layout aware then runs its texture
    // variant selection and answers its result, else true.
    bool setMaterial(const S_MATERIAL_TEXTURE_LIST& material, CDX11TexContext* textures, int32_t textureBase);
    // The same hand-over under the name the texture code uses.
    bool setTextureList(const S_MATERIAL_TEXTURE_LIST& list, CDX11TexContext* textures, int32_t indexOffset) {
        return setMaterial(list, textures, indexOffset);
    }
    // Every pixel texture slot is bound again at the next apply.
    void markTexturesDirty();
    // A texture parameter of a mesh's parameter set (the shader's index, the value, its name); the
    // base shader has none.
    virtual void setTextureParameter(uint32_t index, const void* value, const char* name) {}
    // Hair batches: a shader that draws hair strands takes them pass by pass and layer by layer;
    // no shader of the system does, so hair entries are prepared but not drawn.
    virtual bool beginHairBatch() { return false; }
    virtual bool beginHairPass(uint32_t pass) { return false; }
    virtual bool beginHairLayer(uint32_t layer) { return false; }
    virtual void drawHairRecord(const void* record) {}
    virtual void endHairLayer() {}
    virtual void endHairPass() {}
    virtual void endHairBatch() {}
    void updateTextureBindings();
    int32_t bindListTextures(const S_MATERIAL_TEXTURE_LIST& list, CDX11TexContext* textures, float* values,
                             const S_TEXTURE_DATA** slots);
    int32_t bindVariantTextures(const S_MATERIAL_TEXTURE_LIST& list, CDX11TexContext* textures, float* values,
                                const S_TEXTURE_DATA** slots);
    void bindRegisteredTextures();
    void commitTextureCoordinateSets();
    void bindShadowTextures(CShadowMapper* provider, const S_TEXTURE_DATA** slots);
    void rebuildTextureSlotNames();
    void rebuildTextureRegisterMap();
    static void resetTextureRegisterMap(S_TEXTURE_REGISTER_MAP& map);

    // ---- variants ----
    bool setStateBlock(int table, uint32_t n);
    bool setStateBlock0(uint32_t n) { return setStateBlock(0, n); }
    bool setStateBlock1(uint32_t n) { return setStateBlock(1, n); }
    bool setStateBlock2(uint32_t n) { return setStateBlock(2, n); }
    bool setStateBlock3(uint32_t n) { return setStateBlock(3, n); }
    bool setStateBlock4(uint32_t n) { return setStateBlock(4, n); }
    bool setStateBlock5(uint32_t n) { return setStateBlock(5, n); }
    bool setParameterSet(uint32_t n);
    // Whether the shader file stores a parameter set equal to the live one (by
    // isParameterSetEqual): the set the next apply selects. A live set that no stored set matches
    // is put back to the selected set's words at the apply, whose programs then draw.
    bool storesLiveParameterSet();
    // The light configuration the shader draws for is its permutation key: the state block of
    // table 0 nearest to the key is selected and the key stored. Answers whether a block matches
    // it exactly (always false for a shader without light permutations).
    bool selectPermutation(const S_LIGHT_CONFIGURATION& key);
    bool selectFeatureVariant(uint32_t mask);
    bool selectFormatVariant(uint32_t mask, const float colors[4][4]);
    bool selectSkinningVariant(uint32_t influences, uint32_t bones, uint32_t flags, uint32_t capacity);
    bool selectTextureVariant(const S_MATERIAL_TEXTURE_LIST& list, CDX11TexContext* textures);

    // ---- parameters ----
    bool setParameterByName(const char* name, int kind, uint32_t count, const void* data);
    bool setParameterByHandle(uint32_t handle, int kind, uint32_t count, const void* data, const char* name);
    bool setParam(uint32_t handle, int kind, uint32_t count, const void* data, const char* name);
    int32_t getParamIndex(const char* name) const;
    bool applyParameterDefaults();
    bool attachStageTable(CShaderParamBlock* table);
    CShaderParamBlock* findStageTableByNode(const S_PARAM_ROW* node) const;
    void setStageTable(uint32_t k, CShaderParamBlock* table);
    void setParamRange(uint32_t first, uint32_t last);
    void setMatrixParam(uint32_t n, const float* matrix);
    void commitParams() {}

    // ---- observers ----
    CDX11SynergisticGraphicsContext* getContext() const { return m_context; }
    CShaderFile* getShaderFile() const { return m_file; }
    CShaderStateManager* getStateManager() const { return m_manager; }
    // No texture-rebuild query: a shader keeps its state in the flags above and has no separate
    // option word to hold such a bit, and nothing would read it.
    IMemoryAllocator* getAllocator() const { return m_allocator; }
    uint32_t getFlags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }
    // Drawing flags of sorted lists: bit 0 draws each entry with all passes before the next.
    static constexpr uint32_t kDrawEntryByEntry = 1;
    uint32_t getDrawingFlags() const { return m_drawingFlags; }
    void setDrawingFlags(uint32_t flags) { m_drawingFlags = flags; }
    uint32_t getTablePresence() const { return m_tablePresence; }
    int32_t getSelection(int k) const { return m_selections[k]; }
    int32_t getCurrentPass() const { return m_currentPass; }
    const S_SHADER_PASS_RECORD* getTechnique() const { return m_technique; }
    const S_TEXTURE_SLOT_BLOCK* getTextureBlock() const { return m_textureBlock; }
    const uint8_t* getWorkingParameterSet() const { return m_workingSet; }
    uint8_t* getLiveParameterSet() { return m_liveSet; }
    const S_TEXTURE_DATA* getPixelTexture(uint32_t slot) const { return m_pixelTextures[slot]; }
    // Entry n (0 to 16, 16 the sink) of the pixel textures the next apply binds.
    void setPixelTextureEntry(uint32_t n, const S_TEXTURE_DATA* binding) {
        if (n <= kPixelTextureSlots)
            m_pixelTextures[n] = binding;
    }
    // The pixel texture entry the register map gives a register code; -1 when none.
    int32_t getRegisterEntry(uint32_t code) const {
        const uint32_t index = textureRegisterIndex(code);
        return index < S_TEXTURE_REGISTER_MAP::kEntries ? m_registerMap.tables[0][index].slot : -1;
    }
    const char* getSlotName(uint32_t slot) const { return m_slotNames[slot]; }
    const S_TEXTURE_REGISTER_MAP& getRegisterMap() const { return m_registerMap; }
    const float* getCoordinateSets() const { return m_coordinateSets; }
    const S_MATERIAL_TEXTURE_LIST& getTextureList() const { return m_textureList; }
    CDX11TexContext* getTexContext() const { return m_texContext; }
    int32_t getBoundSlotCount() const { return m_boundSlotCount; }
    int32_t getMaterialSlotCount() const { return m_materialSlotCount; }
    int32_t getShadowSlotStart() const { return m_shadowSlotStart; }
    int32_t getShadowSlotCount() const { return m_shadowSlotCount; }
    int32_t getUsedSlotCount() const { return m_usedSlotCount; }
    CStageProgramBinding* getBinding(int stage, uint32_t n) const;
    const S_TEXTURE_LAYOUT_RECORD& getTextureLayout() const { return m_textureLayout; }
    const S_SKINNING_RECORD& getSkinning() const { return m_skinning; }
    const S_VERTEX_FORMAT_RECORD& getVertexFormat() const { return m_vertexFormat; }
    uint32_t getFeatureMask() const { return m_featureMask; }
    uint32_t getThreeByteCode() const { return m_threeByteCode; }

    // What the shader state manager reads of a bound shader: its own parameter table, its four
    // stage tables, its usage mask of the general block and its light configuration (null when
    // the file has no light configurations).
    CShaderParamBlock* getParameterTable() const { return m_ownTable; }
    // The same table under the name the shader accessories and scene coordinators use; null when
    // the shader has none.
    CShaderParamBlock* getParamTable() const { return m_ownTable; }
    CShaderParamBlock* getStageParameterTable(uint32_t n) const { return n < 4 ? m_stageTables[n] : nullptr; }
    uint64_t getGeneralUsageMask() const {
        return m_file != nullptr ? m_file->getGeneralUsageMask() : m_usageMask;
    }
    const int32_t* getLightConfiguration() const {
        return (m_tablePresence & 1) != 0 ? m_lightConfiguration.words : nullptr;
    }
    // For shaders without a file (and their tests): the own table and the usage mask set directly.
    void setParameterTable(CShaderParamBlock* table) { m_ownTable = table; }
    void setStageParameterTable(uint32_t n, CShaderParamBlock* table) { setStageTable(n, table); }
    void setGeneralUsageMask(uint64_t mask) { m_usageMask = mask; }

    // The allocator the shader's own memory block came from; destroySelf gives the block back
    // through it (none: the block is not freed).
    void setBlockAllocator(IMemoryAllocator* allocator) { m_blockAllocator = allocator; }

protected:
    friend struct ::VxglProbe;
    CShader();

    // The byte size of the parameter sets the shader file gives (0 without a file).
    uint32_t parameterSetBytes() const { return m_file != nullptr ? m_file->getParameterSetSize() : 0; }
    // Word index of a parameter set (the working or the live one); 0 for a missing set or a word
    // that does not lie wholly inside the file's set size.
    int32_t readParameterSetWord(const uint8_t* set, uint32_t index) const;
    // Writes word index of the live set and marks the set edited when the value changes; a missing
    // set or a word outside the set size is left alone.
    void writeLiveParameterSetWord(uint32_t index, int32_t value);

    bool selectStateBlock(int table, uint32_t n);
    bool bindStagePrograms(int stage, CStageProgramBinding* binding);
    bool bindRowsOf(int stage, CStageProgramBinding* binding);
    // Uploads the lights for this shader's light counts when the lighting rows or the light
    // records changed, then clears exactly those dirty bits: in world space, or with the
    // directions and positions carried through `space` (directions normalised when `normalize`).
    void uploadPendingLights(const Matrix4* space = nullptr, bool normalize = false);
    CShaderParamBlock* tableAt(int k) const { return k == 0 ? m_ownTable : m_stageTables[k - 1]; }

    CDX11SynergisticGraphicsContext* m_context = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    IMemoryAllocator* m_blockAllocator = nullptr;
    CShaderFile* m_file = nullptr;
    CShaderStateManager* m_manager = nullptr;
    CShaderParamBlock* m_ownTable = nullptr;
    CShaderParamBlock* m_stageTables[4] = {};
    CStageProgramBinding** m_bindings[kShaderFileStageCount] = {};
    const S_TEXTURE_DATA* m_pixelTextures[kPixelTextureSlots + 1] = {};
    const char* m_slotNames[kPixelTextureSlots + 1] = {};
    S_TEXTURE_REGISTER_MAP m_registerMap{};
    float m_coordinateSets[kPixelTextureSlots] = {};
    S_MATERIAL_TEXTURE_LIST m_textureList{};
    int32_t m_boundSlotCount = 0;
    const S_TEXTURE_SLOT_BLOCK* m_textureBlock = nullptr;
    CDX11TexContext* m_texContext = nullptr;
    uint32_t m_tablePresence = 0;
    S_LIGHT_CONFIGURATION m_lightConfiguration{};
    uint32_t m_featureMask = 0;
    S_SKINNING_RECORD m_skinning{};
    S_VERTEX_FORMAT_RECORD m_vertexFormat{};
    S_TEXTURE_LAYOUT_RECORD m_textureLayout{};
    uint32_t m_threeByteCode = 0;
    uint8_t* m_workingSet = nullptr;
    uint8_t* m_liveSet = nullptr;
    int32_t m_materialSlotCount = 0;
    int32_t m_shadowSlotStart = -1;
    int32_t m_shadowSlotCount = 0;
    int32_t m_usedSlotCount = 16;
    int32_t m_selections[7] = {};
    const S_SHADER_PASS_RECORD* m_technique = nullptr;
    int32_t m_currentPass = -1;
    uint32_t m_flags = 0;
    uint32_t m_drawingFlags = 0;
    uint64_t m_usageMask = 0;
};

} // namespace vxgl
