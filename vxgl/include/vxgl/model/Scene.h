// The drawing context of one pass: the view the shaders see (a copy of a camera's view block), the
// base scene context with the lights, the state table the shader state manager reads, the pass's
// fog, a shadow mapper and 256 named slots of shaders that models refer to by name hash. A scene
// coordinator opens the scene (beginScene), picks a shader from the slots, makes it current
// (setCurrentShader), draws primitive sets and closes the scene (endScene). A shadow pass
// (beginShadowPass / endShadowPass) redirects drawing into a shadow mapper.
#pragma once

#include <cstdint>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/model/SceneContext.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11SynergisticGraphicsContext;
class CModelData;
class CShader;
class CShaderParamBlock;
class CShaderStateManager;
class CShadowMapper;
class IInputStream;
class IMemoryAllocator;
class CScene;
struct S_MODEL_MESH_GROUP;
struct S_SG_PRIMITIVE_ENTRY;
struct S_SG_PRIMSET_DRAW_STATE;

// Draws the sorted primitive sets of a frame into a scene.
class ISceneCoordinator {
public:
    virtual ~ISceneCoordinator() = default;
    virtual void coordinate(CScene* scene) = 0;
};

// Asked for a shader when a mesh's name hash has no slot: (hash, group kind, user pointer).
using SceneNameResolver = void (*)(uint32_t hash, int32_t pass, void* user);

class CScene : public CSafeResource {
public:
    static constexpr uint32_t kSlotCount = 256;
    static constexpr uint32_t kSlotNameLength = 33;
    // The slot the selection pair (0, 256) names: a shadow pass's object or the scene parameter
    // object.
    static constexpr uint32_t kBoundSlot = 256;
    // contextOverride while a shadow pass runs.
    static constexpr uintptr_t kShadowPassOverride = ~uintptr_t(0);

    // A scene not made by create (no context, nothing freed by destroySelf).
    CScene();
    ~CScene() override;
    // A zero-filled scene of reference count 1 over the context (a reference) from the allocator
    // (null: the engine's); null when the allocation fails.
    static CScene* create(CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator);
    // Releases the shadow mapper, the slot and auxiliary objects and the context, then frees the
    // scene through its allocator.
    void destroySelf() override;
    // The scene file reader's scene (the count shared tables handed to its shaders); null when it
    // fails.
    static CScene* loadSceneFile(IInputStream* reader, CDX11SynergisticGraphicsContext* context,
                                 IMemoryAllocator* allocator, uint32_t count, CShaderParamBlock* const* tables);

    // ---- opening and closing ----
    // False, with nothing changed, when a scene is open, view or context is null, the context is
    // not a base context or there is no shader state manager. Otherwise copies the view, fills and
    // installs the state table from the context, takes the fog (none: fog kind 0) and tells the
    // shadow mapper.
    bool beginScene(const S_CAMERA* view, const S_FOG_RECORD* fog, CSceneContext* context);
    // Ends the current shader, takes an overlay's lights back and lets go of the context and the
    // state manager. Nothing happens when no scene is open.
    void endScene();
    bool isOpen() const { return m_baseContext != nullptr; }
    // False while a shadow pass runs or when the mapper cannot begin rendering. Outside an open
    // scene the mapper's own view becomes the scene's. With slotObject, slot 256 binds it and the
    // selection pair becomes (0, 256); without, (1, column).
    bool beginShadowPass(CShadowMapper* mapper, CResource* slotObject, int32_t mapperArgument, int32_t column);
    // Nothing when no shadow pass runs.
    void endShadowPass();
    bool isShadowPass() const { return m_shadowPassMapper != nullptr; }

    // ---- current shader ----
    // The same shader answers true at once; otherwise the current one ends, the new one begins
    // and becomes current even when its begin fails (its answer is returned; true for null).
    bool setCurrentShader(CShader* shader);
    CShader* getCurrentShader() const { return m_currentShader; }

    // ---- slots ----
    void setShadowMapper(CShadowMapper* mapper);
    CShadowMapper* getShadowMapper() const { return m_stateTable.shadowProvider; }
    // Names slot index (below kSlotCount; others are ignored) by hashName over 33 characters.
    void setNamedSlot(uint32_t index, const char* name);
    void setSlotHash(uint32_t index, uint32_t hash);
    uint32_t getSlotHash(uint32_t index) const { return index < kSlotCount ? m_slotHashes[index] : 0; }
    // The lowest slot of that hash; -1 when none.
    int32_t findSlot(uint32_t hash) const;
    // Ends the current shader, releases the old object and keeps a reference on the new one.
    void setSlotObject(uint32_t index, CResource* object);
    // Slot 256 answers the bound object.
    CResource* getSlotObject(uint32_t index) const;
    // The slot object when it is a shader.
    CShader* getShader(uint32_t index) const;
    void setShader(uint32_t index, CShader* shader);
    void setAuxiliaryObject(uint32_t index, CResource* object);
    CResource* getAuxiliaryObject(uint32_t index) const { return index < kSlotCount ? m_auxiliary[index] : nullptr; }
    // Takes the other scene's slot objects, hashes and shadow mapper (nothing for null).
    void copySlotsFrom(const CScene* other);
    // Stores each mesh entry's slot (0xFFFF when its hash has none, after asking the name
    // resolver) and hands each found shader the parameter sets of the entry's submeshes (kind-1
    // groups only with allGroups, and never their hair entries). False when an entry stays
    // without a slot or its slot is empty.
    bool bindModelData(CModelData* model, bool allGroups);
    // The slot object of mesh-group entry kind x (the group's first-list count) + column of group
    // at its stored slot plus offset; null when anything lies outside.
    CResource* getMeshShader(const CModelData* model, uint32_t list, uint32_t group, uint32_t kind, uint32_t column,
                             int32_t offset) const;
    // The shader a primitive of sort key (key bias + material key) draws with: the override while
    // one is set, else the slot shader at column + row x key of the selection pair (null outside
    // the slots or when the slot holds no shader).
    CShader* shaderForKey(int64_t key) const;
    void setNameResolver(SceneNameResolver resolver, void* user) {
        m_nameResolver = resolver;
        m_nameResolverUser = user;
    }

    // ---- shader override ----
    // While set, every primitive drawn through the scene uses this shader whatever its slot (a
    // pass that draws all geometry with one shader, such as voxelisation, installs it around its
    // draw). The scene keeps a reference; null removes the override. The current shader ends.
    void setShaderOverride(CShader* shader);
    CShader* getShaderOverride() const { return m_shaderOverride; }

    // ---- scene parameter object ----
    // False when no scene is open, object is null or one is set already; else it binds as slot
    // 256 with the pair (0, 256).
    bool setSceneParameterObject(CResource* object);
    void clearSceneParameterObject();

    // ---- contexts and fog ----
    // False during a shadow pass or outside an open scene. Switches to context (null: the base
    // context) and, when the pass has fog, suppresses it (kind 4: words 7 and 11, else the colour)
    // or puts it back.
    bool setContextOverride(CSceneContext* context, bool suppressFog);
    // Switches only while no override is set.
    void switchSceneContextIfFree(CSceneContext* context);
    void switchSceneContext(CSceneContext* next);

    // ---- what the coordinators and the drawing read ----
    CDX11SynergisticGraphicsContext* getContext() const { return m_context; }
    const S_CAMERA& getView() const { return m_view; }
    S_SHADER_STATE_TABLE& getStateTable() { return m_stateTable; }
    const S_SHADER_STATE_TABLE& getStateTable() const { return m_stateTable; }
    CShaderStateManager* getStateManager() const { return m_stateManager; }
    CSceneContext* getBaseContext() const { return m_baseContext; }
    CSceneContext* getAppliedContext() const { return m_appliedContext; }
    uintptr_t getContextOverride() const { return m_contextOverride; }
    int32_t getSelectRow() const { return m_selectRow; }
    int32_t getSelectColumn() const { return m_selectColumn; }
    bool suppressesObjectColour() const { return m_suppressObjectColour != 0; }
    bool suppressesObjectFlags() const { return m_suppressObjectFlags != 0; }
    bool isFogSuppressed() const { return m_fogSuppressed != 0; }
    int32_t getSavedCullMode() const { return m_savedCullMode; }
    void setSavedCullMode(int32_t mode) { m_savedCullMode = mode; }

    // Draws count sorted entries (last to first with reverse) with the slot shaders: runs of one
    // shader under one activation, per entry state before each draw; the cull mode is restored.
    void drawPrimitiveList(uint32_t count, const S_SG_PRIMITIVE_ENTRY* entries, S_SG_PRIMSET_DRAW_STATE& state,
                           bool reverse);

private:
    void endCurrentShader();
    void installTable(bool withFactors);
    void setBoundSlot(CResource* object, bool counted);

    uint32_t m_savedFog[4] = {};
    IMemoryAllocator* m_allocator = nullptr;
    CDX11SynergisticGraphicsContext* m_context = nullptr;
    uint32_t m_slotHashes[kSlotCount] = {};
    CResource* m_slotObjects[kSlotCount] = {};
    CResource* m_boundSlot = nullptr;
    bool m_boundSlotCounted = false;
    CResource* m_parameterObject = nullptr;
    CShader* m_currentShader = nullptr;
    CShader* m_shaderOverride = nullptr;
    CResource* m_auxiliary[kSlotCount] = {};
    int32_t m_savedCullMode = 0;
    int32_t m_selectRow = 1;
    int32_t m_selectColumn = 0;
    S_CAMERA m_view{};
    CSceneContext* m_baseContext = nullptr;
    S_SHADER_STATE_TABLE m_stateTable{};
    uintptr_t m_contextOverride = 0;
    uint8_t m_suppressObjectColour = 0;
    uint8_t m_suppressObjectFlags = 0;
    uint8_t m_fogSuppressed = 0;
    CShadowMapper* m_shadowPassMapper = nullptr;
    CShaderStateManager* m_stateManager = nullptr;
    CSceneContext* m_appliedContext = nullptr;
    SceneNameResolver m_nameResolver = nullptr;
    void* m_nameResolverUser = nullptr;
    bool m_allocated = false;
};

} // namespace vxgl
