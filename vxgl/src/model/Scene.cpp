// The scene: opening and closing, shadow passes, the current shader, the named slots, model
// binding, the scene parameter object and scene-context switching.
#include "vxgl/model/Scene.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelNames.h"
#include "vxgl/shader/SceneFile.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shadow/ShadowMapper.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Fog words the suppression touches: kind 4 keeps its colour and clears two of its own values.
constexpr int kFogKindWord = 4;
constexpr int32_t kFogKindScattering = 4;
constexpr int kFogScatterWords[2] = {7, 11};

// The view reinterprets the fog record in place as 32-bit words, so values are saved and cleared
// by index bit for bit, and a write through it changes the table itself.
uint32_t* fogWords(S_SHADER_STATE_TABLE& table) { return reinterpret_cast<uint32_t*>(&table.fog); }

// Takes the pointer by reference and nulls it, so releasing the same field twice does nothing the
// second time.
void releaseObject(CResource*& object) {
    if (object != nullptr)
        object->release();
    object = nullptr;
}

} // namespace

// The table's camera points at a member of this same object. Later writes to m_view therefore show
// through the table without setting the pointer again, and the scene must stay at the address
// where it was built.
CScene::CScene() { m_stateTable.camera = &m_view; }

CScene::~CScene() {
    CShaderStateManager* manager = CShaderStateManager::getInstance();
    // The table dies with the scene, so the manager must let go of it first. A table belonging to
    // another scene is left installed.
    if (manager != nullptr && manager->getStateTable() == &m_stateTable)
        manager->setStateTable(nullptr);
    if (m_stateManager != nullptr)
        m_stateManager->release();
    m_stateManager = nullptr;
    setShadowMapper(nullptr);
    if (m_shadowPassMapper != nullptr)
        m_shadowPassMapper->release();
    m_shadowPassMapper = nullptr;
    // An uncounted object in the bound slot is only borrowed, so releasing it here would drop a
    // reference the slot does not own.
    if (m_boundSlotCounted && m_boundSlot != nullptr)
        m_boundSlot->release();
    m_boundSlot = nullptr;
    releaseObject(m_parameterObject);
    if (m_shaderOverride != nullptr)
        m_shaderOverride->release();
    m_shaderOverride = nullptr;
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        releaseObject(m_slotObjects[i]);
        releaseObject(m_auxiliary[i]);
    }
    if (m_baseContext != nullptr)
        m_baseContext->release();
    m_baseContext = nullptr;
    if (m_context != nullptr) {
        // The context's reference is dropped under the system lock, just as create takes it under
        // that lock.
        SystemLockScope lock;
        m_context->release();
    }
    m_context = nullptr;
}

// A null allocator falls back to the system's. The result is null when there is no allocator or
// the allocation fails; otherwise the caller owns the one reference the scene starts with. The
// graphics context may be null.
CScene* CScene::create(CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_MODEL;
    void* memory = allocator->allocateAlignedZero(sizeof(CScene), alignof(CScene), tag);
    if (memory == nullptr)
        return nullptr;
    auto* scene = new (memory) CScene();
    if (context != nullptr) {
        SystemLockScope lock;
        context->addRef();
    }
    scene->m_context = context;
    scene->m_allocator = allocator;
    // destroySelf returns at once without this mark, so a scene not built by create is neither
    // destroyed nor freed there.
    scene->m_allocated = true;
    scene->m_refCount.store(1, std::memory_order_relaxed);
    return scene;
}

void CScene::destroySelf() {
    if (!m_allocated)
        return;
    // The allocator is copied out first because members can't be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CScene();
    allocator->free(this);
}

CScene* CScene::loadSceneFile(IInputStream* reader, CDX11SynergisticGraphicsContext* context,
                              IMemoryAllocator* allocator, uint32_t count, CShaderParamBlock* const* tables) {
    return loadScene(reader, context, allocator, count, tables);
}

// ---- opening and closing ----

void CScene::installTable(bool withFactors) {
    // The manager is held only between beginScene and endScene, so outside that span this does
    // nothing.
    if (m_stateManager == nullptr)
        return;
    if (withFactors)
        m_stateManager->setStateTableWithOcclusion(&m_stateTable);
    else
        m_stateManager->setStateTable(&m_stateTable);
}

// Opens the scene. Every check comes before the first change, so a refusal leaves the scene as it
// was. It fails when a scene is already open, when the context is missing or not of the base kind,
// when there is no view, or when there is no state manager. The references taken on the manager
// and the context are given back by endScene.
bool CScene::beginScene(const S_CAMERA* view, const S_FOG_RECORD* fog, CSceneContext* context) {
    if (m_baseContext != nullptr || context == nullptr || context->getKind() != CSceneContext::kKindBase ||
        view == nullptr)
        return false;
    CShaderStateManager* manager = CShaderStateManager::getInstance();
    if (manager == nullptr)
        return false;
    manager->setSceneSwitches();
    manager->addRef();
    m_stateManager = manager;
    context->addRef();
    m_view = *view;
    // This stores pointers into the context's own light block rather than copies, which is why the
    // context is referenced for as long as the scene is open.
    context->fillStateTableWithFactors(m_stateTable);
    // Without a fog record only the kind is reset. setContextOverride takes kind 0 to mean that
    // there is nothing to suppress.
    if (fog != nullptr)
        m_stateTable.fog = *fog;
    else
        m_stateTable.fog.kind = 0;
    m_baseContext = context;
    m_appliedContext = context;
    // The table goes to the manager only after lights, factors and fog are in place. The first
    // factor pointer is non-null exactly when the context was created with room for factors, and
    // that picks the variant.
    installTable(m_stateTable.occlusion[0] != nullptr);
    // Row 1 and column 0 make shaderForKey use the key itself as the slot number.
    m_selectRow = 1;
    m_selectColumn = 0;
    if (CShadowMapper* mapper = getShadowMapper())
        mapper->beginSceneUse();
    return true;
}

void CScene::endScene() {
    if (m_baseContext == nullptr)
        return;
    endCurrentShader();
    // An overlay has handed extra lights to the manager, so it is taken off while the manager and
    // the base context are still referenced; removeAdditive uses both.
    if (m_appliedContext != nullptr && m_appliedContext->getKind() == CSceneContext::kKindOverlay)
        m_appliedContext->removeAdditive(m_stateTable, m_stateManager, m_baseContext);
    m_baseContext->release();
    m_baseContext = nullptr;
    if (m_stateManager != nullptr)
        m_stateManager->release();
    m_stateManager = nullptr;
    if (CShadowMapper* mapper = getShadowMapper())
        mapper->endSceneUse();
    m_fogSuppressed = 0;
    m_selectRow = 1;
    m_selectColumn = 0;
}

// With counted set, the slot takes over a reference the caller has already added; nothing is added
// here. Without it the object is borrowed and must be kept alive elsewhere. A null object is not
// counted.
void CScene::setBoundSlot(CResource* object, bool counted) {
    if (m_boundSlotCounted && m_boundSlot != nullptr && m_boundSlot != object)
        m_boundSlot->release();
    m_boundSlot = object;
    m_boundSlotCounted = counted && object != nullptr;
}

bool CScene::beginShadowPass(CShadowMapper* mapper, CResource* slotObject, int32_t mapperArgument, int32_t column) {
    if (m_shadowPassMapper != nullptr || mapper == nullptr)
        return false;
    // The mapper is asked first, so that a pass it refuses leaves the scene as it was.
    if (!mapper->beginPass(m_context, mapperArgument))
        return false;
    CShaderStateManager* manager = CShaderStateManager::getInstance();
    // When another table is installed, the mapper's view is copied into m_view before this scene's
    // table goes in, because the table reaches its camera through m_view. If this table is already
    // installed, the view stays as it is.
    if (manager != nullptr && manager->getStateTable() != &m_stateTable) {
        m_view = mapper->getView();
        manager->setStateTable(&m_stateTable);
    }
    mapper->addRef();
    m_shadowPassMapper = mapper;
    if (slotObject != nullptr) {
        // This reference is handed to setBoundSlot, which releases it when the slot is emptied in
        // endShadowPass.
        slotObject->addRef();
        setBoundSlot(slotObject, true);
        // With row 0 the key drops out, so each draw in the pass resolves to the bound slot unless
        // a shader override is set.
        m_selectRow = 0;
        m_selectColumn = int32_t(kBoundSlot);
    } else {
        // Without a slot object the keys are shifted by the column: with column 8, key 3 selects
        // slot 11.
        m_selectRow = 1;
        m_selectColumn = column;
    }
    // While this marker is set, setContextOverride refuses to change the context.
    m_contextOverride = kShadowPassOverride;
    m_suppressObjectColour = 1;
    m_suppressObjectFlags = 1;
    return true;
}

void CScene::endShadowPass() {
    if (m_shadowPassMapper == nullptr)
        return;
    // The shader is ended before the mapper closes the pass and before the bound slot, which may
    // hold that shader, gives up its reference.
    endCurrentShader();
    m_shadowPassMapper->endPass(m_context);
    m_shadowPassMapper->release();
    m_shadowPassMapper = nullptr;
    // A borrowed scene parameter object in slot 256 is not the pass's to release.
    setBoundSlot(nullptr, false);
    m_contextOverride = 0;
    m_suppressObjectColour = 0;
    m_suppressObjectFlags = 0;
    m_selectRow = 1;
    m_selectColumn = 0;
}

// ---- current shader ----

void CScene::endCurrentShader() {
    // The current shader is stored without a reference. Methods that may release a shader call
    // this first, so that end runs on a live object.
    if (m_currentShader != nullptr)
        m_currentShader->end();
    m_currentShader = nullptr;
}

// Asking for the shader that is already current succeeds without a second begin. Otherwise the old
// shader is ended before the new one begins, and null just ends the old one and counts as success.
bool CScene::setCurrentShader(CShader* shader) {
    if (shader == m_currentShader)
        return true;
    if (m_currentShader != nullptr)
        m_currentShader->end();
    m_currentShader = shader;
    return shader != nullptr ? shader->begin() : true;
}

// ---- slots ----

void CScene::setShadowMapper(CShadowMapper* mapper) {
    // The new mapper is referenced before the old one is released, so setting the same mapper
    // again can't drop its last reference. The state table field is the owner of this reference,
    // and the destructor clears it by passing null.
    if (mapper != nullptr)
        mapper->addRef();
    if (m_stateTable.shadowProvider != nullptr)
        m_stateTable.shadowProvider->release();
    m_stateTable.shadowProvider = mapper;
}

// The hash made here is what findSlot compares with the name hashes in a model's mesh entries.
void CScene::setNamedSlot(uint32_t index, const char* name) { setSlotHash(index, hashName(name, kSlotNameLength)); }

void CScene::setSlotHash(uint32_t index, uint32_t hash) {
    if (index < kSlotCount)
        m_slotHashes[index] = hash;
}

// A linear search in which the lowest index wins: a hash stored in slots 3 and 9 gives 3. The
// result is -1 when no slot has the hash.
int32_t CScene::findSlot(uint32_t hash) const {
    for (uint32_t i = 0; i < kSlotCount; ++i)
        if (m_slotHashes[i] == hash)
            return int32_t(i);
    return -1;
}

void CScene::setSlotObject(uint32_t index, CResource* object) {
    if (index >= kSlotCount)
        return;
    // The object being replaced may be the current shader, so it is ended before its reference
    // goes.
    endCurrentShader();
    if (object != nullptr)
        object->addRef();
    releaseObject(m_slotObjects[index]);
    m_slotObjects[index] = object;
}

CResource* CScene::getSlotObject(uint32_t index) const {
    // The bound slot lives outside the array, so it is tested before the range check.
    if (index == kBoundSlot)
        return m_boundSlot;
    return index < kSlotCount ? m_slotObjects[index] : nullptr;
}

// An empty slot, an index out of range and an object that is not a shader all give null.
CShader* CScene::getShader(uint32_t index) const { return dynamic_cast<CShader*>(getSlotObject(index)); }

void CScene::setShader(uint32_t index, CShader* shader) { setSlotObject(index, shader); }

// Finds the shader for a draw key. An override wins over all slots; otherwise the slot is column
// plus row times key. Row 1 and column 8 turn key 7 into slot 15, while row 0 with the bound slot
// as column gives that slot for any key.
CShader* CScene::shaderForKey(int64_t key) const {
    if (m_shaderOverride != nullptr)
        return m_shaderOverride;
    const int64_t slot = int64_t(m_selectColumn) + int64_t(m_selectRow) * key;
    // The upper limit includes the bound slot, which shadow passes and the scene parameter object
    // select through the column.
    if (slot < 0 || slot > int64_t(kBoundSlot))
        return nullptr;
    return getShader(uint32_t(slot));
}

void CScene::setShaderOverride(CShader* shader) {
    // Returning early for the same shader keeps it running instead of ending it for nothing.
    if (shader == m_shaderOverride)
        return;
    endCurrentShader();
    if (shader != nullptr)
        shader->addRef();
    if (m_shaderOverride != nullptr)
        m_shaderOverride->release();
    m_shaderOverride = shader;
}

// shaderForKey does not look at these objects, so the current shader is left running.
void CScene::setAuxiliaryObject(uint32_t index, CResource* object) {
    if (index >= kSlotCount)
        return;
    if (object != nullptr)
        object->addRef();
    releaseObject(m_auxiliary[index]);
    m_auxiliary[index] = object;
}

// Shares the other scene's objects rather than cloning them, with one more reference on each, and
// takes its slot hashes and shadow mapper too. The bound slot, the auxiliary objects and the
// shader override are not copied.
void CScene::copySlotsFrom(const CScene* other) {
    if (other == nullptr || other == this)
        return;
    endCurrentShader();
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        CResource* object = other->m_slotObjects[i];
        // Both scenes may already hold the same object here, so it is referenced before the old
        // one is released.
        if (object != nullptr)
            object->addRef();
        releaseObject(m_slotObjects[i]);
        m_slotObjects[i] = object;
    }
    setShadowMapper(other->getShadowMapper());
    std::memcpy(m_slotHashes, other->m_slotHashes, sizeof m_slotHashes);
}

// Resolves each mesh entry's name hash to a slot, stores the slot in the model and binds parameter
// lists to the shaders found. A missing or empty slot makes the result false, but the remaining
// entries are still handled. A null model gives false, a model without mesh groups true.
bool CScene::bindModelData(CModelData* model, bool allGroups) {
    const S_MODEL_MESH_GROUP_TABLE* groups = model != nullptr ? model->getMeshGroups() : nullptr;
    if (groups == nullptr)
        return model != nullptr;
    const S_MODEL_SUBMESH_TABLE* submeshes = model->getSubmeshes();
    const ModelDataTable* sets = model->getDataTable();
    bool ok = true;
    for (uint32_t kind = 0; kind < 2; ++kind) {
        for (uint32_t g = 0; g < groups->kindCounts[kind]; ++g) {
            // The const is cast away because the slot numbers are written into the model's own
            // entries.
            auto* group = const_cast<S_MODEL_MESH_GROUP*>(groups->groupOfKind(kind, g));
            if (group == nullptr)
                continue;
            for (uint32_t e = 0; e < group->entryCount(); ++e) {
                S_MODEL_MESH_ENTRY* entry = group->entries()[e];
                int32_t slot = findSlot(entry->nameHash);
                // The resolver gets one chance to fill a slot for the unknown name. Its effect is
                // seen only through the second search, so it has to register the hash in this
                // scene.
                if (slot < 0 && m_nameResolver != nullptr) {
                    m_nameResolver(entry->nameHash, int32_t(kind), m_nameResolverUser);
                    slot = findSlot(entry->nameHash);
                }
                entry->sceneSlot = slot < 0 ? S_MODEL_MESH_ENTRY::kNoSlot : uint16_t(slot);
                if (slot < 0) {
                    // The registry knows the name only while it is on (a map's models loading).
                    if (const char* name = findModelName(entry->nameHash))
                        debugPrintf("scene: mesh %s finds no shader slot\n", name);
                    ok = false;
                    continue;
                }
                // The entry keeps its slot number even though the slot is empty, so getMeshShader
                // can find an object put there later.
                if (m_slotObjects[slot] == nullptr) {
                    ok = false;
                    continue;
                }
                // Entries of kind 1 may skip parameter binding, but only after their slot has been
                // stored and checked.
                if ((entry->meshKind == S_MODEL_MESH_ENTRY::kKindNoPalette && kind == 1) || (!allGroups && kind == 1))
                    continue;
                CShader* shader = dynamic_cast<CShader*>(m_slotObjects[slot]);
                if (shader == nullptr || submeshes == nullptr || sets == nullptr)
                    continue;
                for (uint32_t k = 0; k < entry->submeshCount; ++k) {
                    const uint32_t index = entry->submeshIndices()[k];
                    if (index >= submeshes->count)
                        continue;
                    // Word 5 of a submesh selects its parameter set. An index out of range or an
                    // empty set is passed over without making the result false.
                    const uint32_t setIndex = submeshes->submeshes()[index]->words[5];
                    if (setIndex >= sets->groupCount || sets->groups[setIndex] == nullptr)
                        continue;
                    S_MODEL_TABLE_GROUP* set = sets->groups[setIndex];
                    // The parameter records carry the shader's index in the upper half of their
                    // flags word and the name behind it, where the list entries keep them.
                    S_SHADER_PARAMETER_LIST list{set->recordCount,
                                                 reinterpret_cast<S_SHADER_PARAMETER_LIST_ENTRY*>(set->records())};
                    shader->bindParameterList(&list);
                }
            }
        }
    }
    return ok;
}

CResource* CScene::getMeshShader(const CModelData* model, uint32_t list, uint32_t group, uint32_t kind,
                                 uint32_t column, int32_t offset) const {
    const S_MODEL_MESH_GROUP_TABLE* groups = model != nullptr ? model->getMeshGroups() : nullptr;
    const S_MODEL_MESH_GROUP* g = groups != nullptr ? groups->groupOfKind(list, group) : nullptr;
    if (g == nullptr)
        return nullptr;
    // Entries are laid out in rows of listCounts[0]: with 4 per row, kind 2 and column 1 give
    // entry 9. The sum is made in 64 bits so that a large kind can't wrap round to a valid index.
    const uint64_t index = uint64_t(kind) * g->listCounts[0] + column;
    if (index >= g->entryCount())
        return nullptr;
    const S_MODEL_MESH_ENTRY* entry = g->entries()[index];
    // Tested before the offset is added, which could otherwise turn the marker into a number that
    // passes for a slot. The slot itself is the one stored by bindModelData.
    if (entry->sceneSlot == S_MODEL_MESH_ENTRY::kNoSlot)
        return nullptr;
    const int64_t slot = int64_t(entry->sceneSlot) + offset;
    return slot >= 0 && slot < int64_t(kSlotCount) ? m_slotObjects[slot] : nullptr;
}

// ---- scene parameter object ----

bool CScene::setSceneParameterObject(CResource* object) {
    // Needs an open scene and takes one object at a time; clearSceneParameterObject must run
    // before another is accepted.
    if (m_baseContext == nullptr || object == nullptr || m_parameterObject != nullptr)
        return false;
    object->addRef();
    m_parameterObject = object;
    // m_parameterObject holds the reference, so the bound slot only borrows the object.
    setBoundSlot(object, false);
    m_selectRow = 0;
    m_selectColumn = int32_t(kBoundSlot);
    return true;
}

void CScene::clearSceneParameterObject() {
    endCurrentShader();
    if (m_parameterObject == nullptr)
        return;
    m_selectRow = 1;
    m_selectColumn = 0;
    // The bound slot may have been given something else since, so it is emptied only if it still
    // holds this object, and before the reference is dropped.
    if (m_boundSlot == m_parameterObject)
        setBoundSlot(nullptr, false);
    releaseObject(m_parameterObject);
}

// ---- contexts and fog ----

bool CScene::setContextOverride(CSceneContext* context, bool suppressFog) {
    if (m_contextOverride == kShadowPassOverride || m_baseContext == nullptr)
        return false;
    switchSceneContext(context != nullptr ? context : m_baseContext);
    // A null context has just led back to the base and is stored as 0, which lets
    // switchSceneContextIfFree work again.
    m_contextOverride = reinterpret_cast<uintptr_t>(context);
    uint32_t* words = fogWords(m_stateTable);
    if (m_stateTable.fog.kind == 0)
        return true;
    const bool scattering = m_stateTable.fog.kind == kFogKindScattering;
    // Saving happens only on the first suppression; a second one would overwrite the saved words
    // with the zeros already written.
    if (suppressFog && m_fogSuppressed == 0) {
        if (scattering) {
            for (int i = 0; i < 2; ++i) {
                m_savedFog[i] = words[kFogScatterWords[i]];
                words[kFogScatterWords[i]] = 0;
            }
        } else {
            std::memcpy(m_savedFog, words, sizeof m_savedFog);
            // The fill stops short of the kind word. The kind must stay non-zero, or the call that
            // should restore the fog would return early above.
            std::fill(words, words + kFogKindWord, 0u);
        }
        m_fogSuppressed = 1;
        // The table is installed again so that the manager is given the edited fog.
        installTable(m_stateTable.occlusion[0] != nullptr);
    } else if (!suppressFog && m_fogSuppressed != 0) {
        // The kind picks which words are put back, so it must not change between suppression and
        // restoring.
        if (scattering) {
            for (int i = 0; i < 2; ++i)
                words[kFogScatterWords[i]] = m_savedFog[i];
        } else {
            std::memcpy(words, m_savedFog, sizeof m_savedFog);
        }
        m_fogSuppressed = 0;
        installTable(m_stateTable.occlusion[0] != nullptr);
    }
    return true;
}

void CScene::switchSceneContextIfFree(CSceneContext* context) {
    // An explicit override has priority, so the request is dropped while one is set. Null stands
    // for the base context.
    if (m_contextOverride == 0)
        switchSceneContext(context != nullptr ? context : m_baseContext);
}

// Moves from the applied context to the next, with at most one overlay on at a time. Take base B,
// another base C and overlays O and P. From O to B, removing O is enough; from O to C, O is
// removed and C applied over B; from C to O, B is put back first; from O to P, O is removed before
// P is added. The applied context is not referenced here, so an overlay must live until it is
// replaced or the scene ends.
void CScene::switchSceneContext(CSceneContext* next) {
    CSceneContext* applied = m_appliedContext;
    CSceneContext* base = m_baseContext;
    if (next == nullptr || next == applied)
        return;
    if (next->getKind() == CSceneContext::kKindBase) {
        if (applied != nullptr && applied->getKind() == CSceneContext::kKindOverlay) {
            applied->removeAdditive(m_stateTable, m_stateManager, base);
            applied = base;
            m_appliedContext = base;
            if (next == base)
                return;
        }
        // The applied context is passed along so that light groups only it had are set to zero.
        next->applyOver(m_stateTable, m_stateManager, applied);
        m_appliedContext = next;
    } else if (next->getKind() == CSceneContext::kKindOverlay) {
        // An overlay adds to the scene's own base, so any other base context is replaced by that
        // one first.
        if (applied != nullptr && applied->getKind() == CSceneContext::kKindBase && applied != base)
            base->applyOver(m_stateTable, m_stateManager, applied);
        else if (applied != nullptr && applied->getKind() == CSceneContext::kKindOverlay)
            applied->removeAdditive(m_stateTable, m_stateManager, base);
        next->applyAdditive(m_stateTable, m_stateManager);
        m_appliedContext = next;
    }
}

} // namespace vxgl
