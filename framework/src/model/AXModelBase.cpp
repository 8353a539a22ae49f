// The framework model: loading from a resource request, per-frame animate and update, colour
// fades, linking, culling box and the render manager's lists.
#include "ambrix/model/AXModelBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ambrix/model/ModelTable.h"
#include "ambrix/core/Framework.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/Scene.h"

namespace ambrix {

namespace {

// The position in this list is the bit number in the name flags, and the kNameFlag constants are
// used as such positions. Reordering or inserting in the middle changes the meaning of the flags.
constexpr const char* kNameMarkers[kNameMarkerCount] = {
    "xDS_", "xNS_", "xFR_", "xEV_",   "xCT_",   "xCT2_",   "xCT3_",   "xFT_", "xFT2_", "xFT3_",
    "xS1_", "xS2_", "xS3_", "_xScAT", "_xScAB", "_xScAdd", "_xScSub", "xAM_", "xBK_",
};
constexpr const char* kModelFileText = ".g1m";
// Contains kModelFileText as well, so loadFromContainer tests for it inside its branch for model
// files.
constexpr const char* kDefaultModelText = "_default.g1m";
constexpr const char* kTextureFileText = ".g1t";
constexpr const char* kColorParameter = "cvColor";

// A null name matches nothing, so callers can pass handleName's result straight on.
bool contains(const char* name, const char* text) {
    return name != nullptr && std::strstr(name, text) != nullptr;
}

const char* handleName(const AXResourceHandle* handle) {
    return handle != nullptr ? handle->getName().c_str() : nullptr;
}

// Model objects are created in and destroyed through this heap, whereas the work block comes from
// systemHeap and goes back there; the two must not be mixed.
vxgl::IMemoryAllocator* modelUserHeap() {
    return getHeapByKind(HEAP_KIND_USER);
}
vxgl::IMemoryAllocator* systemHeap() {
    return getHeapByKind(HEAP_KIND_VXGL_SYSTEM);
}

AXClothModelObject* createModelObject() {
    return createObject<AXClothModelObject>(modelUserHeap(), vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT});
}

// Takes the pointer by reference so that the owner's slot is null afterwards and a second call
// finds no object.
void destroyModelObject(AXClothModelObject*& object) {
    destroyObject(object, modelUserHeap());
    object = nullptr;
}

} // namespace

void clearResourceRequest(ModelResourceRequest& request) {
    request = ModelResourceRequest{};
}

// A current value of -1 means undecided; any other kind wins over the name. The additive flag is
// tested first, so a name with both flags gives 1.
int32_t blendKindFromFlags(int32_t flags, int32_t current) {
    if (current != -1)
        return current;
    if ((flags & (1 << kNameFlagAdditive)) != 0)
        return 1;
    if ((flags & (1 << kNameFlagSubtractive)) != 0)
        return 2;
    return 0;
}

// Maps 1 to 4, 2 to 5 and anything else to 3. It is not repeatable: feeding the 4 back in gives 3,
// which is why assignDrawGroups goes through assignedGroup.
int32_t drawGroupFromBlendKind(int32_t kind) {
    return kind == 1 ? 4 : kind == 2 ? 5 : 3;
}

DrawGroupFunction getDrawGroupFunction() {
    return &drawGroupFromBlendKind;
}

AXModelBase::AXModelBase() = default;

// Leaves the render managers first, so that none still lists a model whose resources are gone,
// then frees the resources, then cuts the links in both directions.
AXModelBase::~AXModelBase() {
    // Each manager's removal takes itself off the list.
    while (!m_registeredIn.empty())
        m_registeredIn.back()->removeObject(this);
    // Named with its class because a destructor runs this class's version even where a derived
    // class has its own.
    AXModelBase::releaseResources();
    // Neither the parent nor the children may keep a pointer to a model that is gone.
    if (m_parent != nullptr)
        m_parent->removeChild(this);
    SpinLockGuard guard(&m_childrenLock);
    for (const ChildLink& link : m_children) {
        // linkTo does not take a model off its former parent's list, so an entry here may belong
        // to another parent by now. Its newer link must be left alone.
        if (link.child->m_parent == this) {
            // Its model object's attach matrix lies in this model's linked matrix.
            if (AXClothModelObject* object = link.child->getCurrentModelObject())
                object->detach();
            link.child->m_parent = nullptr;
            link.child->m_parentNode = -1;
        }
    }
}

bool AXModelBase::quitRequested() {
    const AXFramework* framework = AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

// Null for an index outside the main slots as well as for an empty slot. The per-frame methods
// rely on this and do nothing for a model without an object.
AXClothModelObject* AXModelBase::getCurrentModelObject() const {
    if (m_currentModel < 0 || m_currentModel >= kMainModels)
        return nullptr;
    return m_modelObjects[m_currentModel];
}

// ---- resource request ----

void AXModelBase::waitResourceRequest() {
    if (quitRequested())
        return;
    // Returns false only for a quit, which is asked again before each handle so that the remaining
    // waits are skipped. A null handle counts as settled.
    auto wait = [](AXResourceHandle* handle) {
        if (quitRequested())
            return false;
        if (handle != nullptr && !handle->isSettled())
            handle->waitUntilSettled();
        return true;
    };
    if (!wait(m_request.container))
        return;
    for (AXResourceHandle* handle : m_request.model)
        if (!wait(handle))
            return;
    wait(m_request.texture);
}

// Each pointer is cleared after its release, so a second call has nothing left to give back.
void AXModelBase::releaseResourceRequest() {
    auto release = [](AXResourceHandle*& handle) {
        if (handle != nullptr)
            handle->release();
        handle = nullptr;
    };
    release(m_request.container);
    for (AXResourceHandle*& handle : m_request.model)
        release(handle);
    release(m_request.texture);
}

// Tells, without blocking, whether the request has settled; m_loaded plays no part. A container
// takes precedence over the single model handles, as in load(). A request with no handles counts
// as loaded.
bool AXModelBase::isLoaded() {
    if (m_request.texture != nullptr && !m_request.texture->isSettled())
        return false;
    if (m_request.container != nullptr)
        return m_request.container->isSettled();
    for (AXResourceHandle* handle : m_request.model)
        if (handle != nullptr && !handle->isSettled())
            return false;
    return true;
}

// ---- load ----

void AXModelBase::setupModelObject(AXClothModelObject* object, vxgl::CResource* model,
                                   vxgl::CResource* texture) {
    // The cast gives null for a null resource and for one of another type; the object is then left
    // as it was. Callers find out by asking the object for its model data.
    auto* data = dynamic_cast<vxgl::CModelData*>(model);
    if (object == nullptr || data == nullptr)
        return;
    // Each object gets its own instance made from the resource, so several objects can be set up
    // from the same file.
    vxgl::CModelData* instance = vxgl::CModelData::createInstance(data);
    if (instance == nullptr)
        return;
    object->setup(systemHeap(), instance, texture);
    // The object holds the instance from here on.
    instance->release();
}

// Model data is released before its object is destroyed, and the entries go last because they hold
// the object pointers.
void AXModelBase::dropSubModels() {
    for (SubModelEntry& entry : m_subModels) {
        if (entry.object != nullptr) {
            entry.object->releaseModelData();
            destroyModelObject(entry.object);
        }
    }
    m_subModels.clear();
}

// The first model file in the container becomes the main model and the further ones sub-models.
// False means a quit or no usable main model; load() then leaves m_loaded unset.
bool AXModelBase::loadFromContainer() {
    // Sub-models of a load the quit flag ended are made again.
    dropSubModels();
    AXResourceHandle* container = m_request.container;
    container->waitUntilSettled();
    if (quitRequested())
        return false;
    vxgl::CResource* texture = nullptr;
    if (m_request.texture != nullptr) {
        m_request.texture->waitUntilSettled();
        if (quitRequested())
            return false;
        texture = m_request.texture->getResource();
    }

    AXResourceHandle* mainModel = nullptr;
    // Position 0 holds a placeholder until an entry naming the default sub-model replaces it.
    std::vector<AXResourceHandle*> subHandles;
    // True while position 0 is still the null placeholder, so only the first default entry can
    // take that place; a later one is appended like any other.
    bool placeholder = false;
    for (AXResourceHandle* entry : container->children()) {
        if (quitRequested())
            return false;
        const char* name = handleName(entry);
        if (entry == nullptr || name == nullptr)
            continue;
        if (contains(name, kModelFileText)) {
            if (mainModel == nullptr) {
                mainModel = entry;
                continue;
            }
            // For a.g1m, b.g1m and c_default.g1m in that order, a is the main model, the list
            // grows to {null, b} and then c fills the front: {c, b}. The front matters, because
            // the culling box is taken from sub-model 0.
            if (subHandles.empty()) {
                subHandles.push_back(nullptr);
                placeholder = true;
            }
            if (contains(name, kDefaultModelText) && placeholder) {
                subHandles[0] = entry;
                placeholder = false;
            } else {
                subHandles.push_back(entry);
            }
        } else if (contains(name, kTextureFileText) && texture == nullptr) {
            // A texture from the request wins; otherwise the first texture in the container that
            // yields a resource is used.
            texture = entry->getResource();
        }
    }
    if (mainModel == nullptr)
        return false;

    // Setup waits until the whole container has been walked, because the texture may come after
    // the models. The clamp keeps an index outside the slots usable here, and the reference lets a
    // new object land in its slot.
    AXClothModelObject*& current = m_modelObjects[std::clamp(m_currentModel, 0, kMainModels - 1)];
    if (current == nullptr)
        current = createModelObject();
    setupModelObject(current, mainModel->getResource(), texture);
    if (current == nullptr || current->getModelData() == nullptr)
        return false;

    // No default sub-model turned up, so the null at the front goes and the loop below can use
    // each handle without a test.
    if (placeholder)
        subHandles.erase(subHandles.begin());
    for (AXResourceHandle* handle : subHandles) {
        AXClothModelObject* object = createModelObject();
        if (object == nullptr)
            continue;
        setupModelObject(object, handle->getResource(), texture);
        object->follow(current);
        SubModelEntry entry;
        entry.object = object;
        // A plain pointer to the handle's name, not a copy. Sub-models therefore have to go before
        // the request's handles, as releaseResources does it.
        entry.name = handleName(handle);
        entry.nameFlags = classifyName(entry.name);
        // While m_drawKind is -1 each sub-model takes the kind its own name asks for; otherwise it
        // takes the model's kind.
        entry.drawKind = blendKindFromFlags(entry.nameFlags, m_drawKind);
        object->drawGroup = entry.drawKind;
        m_subModels.push_back(entry);
    }
    // Has to follow the loop above: it can settle m_drawKind, and sub-models handled after that
    // would no longer look at their own names. The name used is that of the container's first
    // entry, whatever its type.
    if (!container->children().empty())
        applyNameFlags(handleName(container->children()[0]));
    return true;
}

// Fills each main slot that has a handle and leaves the others alone. Objects already in a slot
// are reused.
bool AXModelBase::loadFromHandles() {
    vxgl::CResource* texture = nullptr;
    if (m_request.texture != nullptr) {
        m_request.texture->waitUntilSettled();
        if (quitRequested())
            return false;
        texture = m_request.texture->getResource();
    }
    for (int i = 0; i < kMainModels; ++i) {
        AXResourceHandle* handle = m_request.model[i];
        if (handle == nullptr)
            continue;
        handle->waitUntilSettled();
        if (quitRequested())
            return false;
        if (m_modelObjects[i] == nullptr)
            m_modelObjects[i] = createModelObject();
        setupModelObject(m_modelObjects[i], handle->getResource(), texture);
    }
    if (m_request.model[0] != nullptr)
        applyNameFlags(handleName(m_request.model[0]));
    // Success depends on the current model alone; another slot may have failed its setup.
    const AXClothModelObject* current = getCurrentModelObject();
    return current != nullptr && current->getModelData() != nullptr;
}

void AXModelBase::allocateWork() {
    AXClothModelObject* current = getCurrentModelObject();
    if (current == nullptr)
        return;
    // One block serves the current model and its sub-models, so their sizes are added up first and
    // the arena is then handed round in the same order. Main models in other slots are not counted
    // and get no work data here.
    uint64_t total = current->getWorkSize(0);
    for (const SubModelEntry& entry : m_subModels)
        if (entry.object != nullptr)
            total += entry.object->getSubWorkSize(0);
    void* block = nullptr;
    // A total of 0 or a missing heap leaves the block null, and the arena is reset with that.
    if (total > 0 && systemHeap() != nullptr)
        block = allocateMemory(
            total, systemHeap(),
            vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_MODEL_BASE, kWorkBlockLine, kWorkBlockFile});
    m_workArena.reset(block, total);
    // Without a block the objects get no work data; their answers are not needed here.
    current->setupWork(0, m_workArena);
    for (SubModelEntry& entry : m_subModels)
        if (entry.object != nullptr)
            entry.object->setupSubWork(0, m_workArena);
}

// A model that is already loaded is merely bound to the scene given. A failed build leaves
// m_loaded false, so the next call tries again.
bool AXModelBase::load(vxgl::CScene* scene) {
    if (m_loaded) {
        bindToScene(scene);
        return true;
    }
    const bool built = m_request.container != nullptr ? loadFromContainer() : loadFromHandles();
    if (!built)
        return false;
    allocateWork();
    refresh();
    consolidateModelTables(this);
    if (scene != nullptr)
        bindToScene(scene);
    // Both flags are set before the animate call: animate() returns at once for a model that is
    // not loaded, and the change flag makes it go on to compute a first pose.
    m_loaded = true;
    m_changed = true;
    animateIfActive(kLoadAnimateSeconds);
    return true;
}

void AXModelBase::bindToScene(vxgl::CScene* scene) {
    if (scene == nullptr)
        return;
    // Sub-models bind their first mesh groups; the model's own objects every group.
    for (SubModelEntry& entry : m_subModels)
        if (entry.object != nullptr)
            scene->bindModelData(entry.object->getModelData(), false);
    for (AXClothModelObject* object : m_modelObjects)
        if (object != nullptr)
            scene->bindModelData(object->getModelData(), true);
}

// The order matters. Pending loads are waited for before their handles are released, model data
// and sub-models go before the work block that setupWork drew on, and the main objects go last.
// Pointers and the arena are cleared, so the destructor can call this after an earlier release.
void AXModelBase::releaseResources() {
    waitResourceRequest();
    releaseConsolidatedTables(this);
    for (AXClothModelObject* object : m_modelObjects)
        if (object != nullptr)
            object->releaseModelData();
    dropSubModels();
    releaseResourceRequest();
    if (m_workArena.base != nullptr)
        freeMemory(m_workArena.base, systemHeap());
    m_workArena.reset(nullptr, 0);
    for (AXClothModelObject*& object : m_modelObjects)
        destroyModelObject(object);
    // A new request loads the model again.
    m_loaded = false;
    m_updatePending = false;
}

// ---- render manager ----

void AXModelBase::addToRenderer(RenderManager* renderManager) {
    if (renderManager != nullptr)
        renderManager->addObject(this, 0);
}

void AXModelBase::removeFromRenderer(RenderManager* renderManager) {
    if (renderManager != nullptr)
        renderManager->removeObject(this);
}

// Keeps each manager at most once, and ignores a removal that was never noted. The destructor
// loops until this list is empty, so a manager's removal has to be reported here with listed
// false.
void AXModelBase::noteRegistration(RenderManager* renderManager, bool listed) {
    const auto found = std::find(m_registeredIn.begin(), m_registeredIn.end(), renderManager);
    if (listed && found == m_registeredIn.end())
        m_registeredIn.push_back(renderManager);
    else if (!listed && found != m_registeredIn.end())
        m_registeredIn.erase(found);
}

// ---- frame ----

void AXModelBase::animateIfActive(float dt) {
    // Linked models are animated from their parent's animate(), so only a model without a parent
    // starts on its own.
    if (m_parent == nullptr)
        animate(dt);
}

void AXModelBase::animate(float dt) {
    if (!m_loaded)
        return;
    bool changed = m_changed;
    m_colorCurve.update(dt);
    if (m_colorCurve.isPlaying())
        setColor(m_colorCurve.getValue());
    // A fully transparent model skips its pose and its linked models. The return comes before
    // m_changed is cleared, so a change noted earlier is still handled once the alpha is no longer
    // 0.
    if (getCurrentModelObject() == nullptr || m_color[3] == 0.0f)
        return;
    // A linked model counts as changed on each call, because its parent's node may have moved.
    if (m_parent != nullptr || m_transforms.changed)
        changed = true;
    // Called even when a change is already known, since the motion has to advance either way.
    if (advanceMotion(dt))
        changed = true;
    if (!changed)
        return;
    // Lets updateIfActive run later in the frame; update() clears it. Without a change neither the
    // pose nor the update is done.
    m_updatePending = true;
    m_changed = false;
    computePose();
    // The lock is held while the children are animated, so the list cannot change under the loop.
    // Each child takes its own lock for its own children.
    SpinLockGuard guard(&m_childrenLock);
    for (const ChildLink& link : m_children)
        link.child->animate(dt);
}

void AXModelBase::updateIfActive() {
    if (m_parent == nullptr && m_updatePending)
        update();
}

Matrix4 AXModelBase::localMatrix() const {
    Matrix4 local;
    composeLayers(m_transforms, &local);
    return local;
}

// The result is the parent's node matrix combined with the local one. When the parent has no
// object or no such node, m_linkedWorld keeps its last value.
void AXModelBase::updateLinkedWorld(const Matrix4& local) {
    if (m_parent == nullptr)
        return;
    AXClothModelObject* parentObject = m_parent->getCurrentModelObject();
    if (const Matrix4* node = parentObject != nullptr ? parentObject->getNodeMatrix(m_parentNode) : nullptr)
        Matrix4::multiply(&m_linkedWorld, *node, local);
}

void AXModelBase::beginSimulation() {
    AXClothModelObject* object = getCurrentModelObject();
    if (object == nullptr)
        return;
    const Matrix4 local = localMatrix();
    // Comes before the object starts its pose, because linkTo gave the object the address of
    // m_linkedWorld as its attach matrix.
    updateLinkedWorld(local);
    object->beginSimulatedPose(&local);
}

// Counterpart of beginSimulation. The simulated pose is closed before skinning is updated, and the
// cloth meshes are written after that, the sub-models' last.
void AXModelBase::endSimulation() {
    AXClothModelObject* object = getCurrentModelObject();
    if (object == nullptr)
        return;
    object->endSimulatedPose();
    object->updateSkinning();
    object->writeClothMeshes();
    for (const SubModelEntry& entry : m_subModels)
        if (entry.object != nullptr)
            entry.object->writeClothMeshes();
}

void AXModelBase::update() {
    m_transforms.changed = false;
    const Matrix4 local = localMatrix();
    // Refreshed before setLocalMatrix, since a linked object attaches through the address of
    // m_linkedWorld.
    updateLinkedWorld(local);
    setLocalMatrix(&local);
    if (AXClothModelObject* object = getCurrentModelObject())
        object->updateSkinning();
    {
        SpinLockGuard guard(&m_childrenLock);
        for (const ChildLink& link : m_children) {
            // Children follow after this model's own matrices and skinning, because a child reads
            // its parent's node matrix. Its bounds come last, as they are built from the linked
            // matrix that its update has just written.
            link.child->update();
            link.child->computeBounds();
        }
    }
    m_updatePending = false;
}

void AXModelBase::setLocalMatrix(const Matrix4* matrix) {
    if (AXClothModelObject* object = getCurrentModelObject())
        object->setWorldMatrix(matrix);
}

void AXModelBase::computePose() {
    if (AXClothModelObject* object = getCurrentModelObject())
        object->resetBindPose();
}

// Skips linked models: their box depends on the linked matrix and is computed after the parent's
// update has refreshed it.
void AXModelBase::refresh() {
    if (m_parent == nullptr)
        computeBounds();
}

// ---- colour and visibility ----

void AXModelBase::setColor(const Vector4& color) {
    m_color = color;
    setParameterVector4(kColorParameter, color);
    m_changed = true;
}

// The fade starts from the colour in use now, so a fade begun during another one goes on from
// there without a jump. A time of zero or less sets the colour at once and clears a running fade,
// which would otherwise overwrite it.
void AXModelBase::fadeColor(const Vector4& color, float seconds, int32_t curveKind) {
    if (seconds <= 0.0f) {
        setColor(color);
        m_colorCurve.clear();
        return;
    }
    m_colorCurve.setCurveData(curveKind, m_color, color, seconds);
}

// With a name only that sub-model is switched; a null name switches the drawing of the whole
// model.
void AXModelBase::setVisible(bool visible, const char* name) {
    if (name != nullptr)
        setSubModelVisible(visible, findSubModel(name));
    else
        m_drawEnabled = visible;
}

// ---- linking ----

void AXModelBase::linkTo(AXModelBase* parent, int32_t node) {
    // The link needs a model object to attach, so linking before the load changes nothing.
    AXClothModelObject* object = getCurrentModelObject();
    if (parent == nullptr || object == nullptr)
        return;
    m_parent = parent;
    m_parentNode = node;
    // The object keeps this address, not a copy of the matrix. Later writes to m_linkedWorld thus
    // reach it, and it has to be detached before this model goes.
    object->setAttachMatrix(&m_linkedWorld);
    parent->addChild(this, node);
}

// Detaches the object even when there is no parent, and leaves m_parent null and the node -1, so
// the model animates and updates on its own again.
void AXModelBase::unlink() {
    if (AXClothModelObject* object = getCurrentModelObject())
        object->detach();
    if (m_parent != nullptr) {
        m_parent->removeChild(this);
        m_parent = nullptr;
    }
    m_parentNode = -1;
}

void AXModelBase::addChild(AXModelBase* child, int32_t node) {
    if (child == nullptr)
        return;
    SpinLockGuard guard(&m_childrenLock);
    // A child is listed once; a second entry would have it animated and updated twice per frame.
    for (const ChildLink& link : m_children)
        if (link.child == child)
            return;
    m_children.push_back({child, node});
}

void AXModelBase::removeChild(AXModelBase* child) {
    SpinLockGuard guard(&m_childrenLock);
    std::erase_if(m_children, [child](const ChildLink& link) { return link.child == child; });
}

// Hands out a copy made under the lock, so the caller can walk it while links change. The child
// pointers in it are not kept alive by this.
std::vector<ChildLink> AXModelBase::getChildren() {
    SpinLockGuard guard(&m_childrenLock);
    return m_children;
}

// Linked models receive the parent's distance, not one of their own, all the way down.
void AXModelBase::setCameraDistance(float distance) {
    m_cameraDistance = distance;
    for (const ChildLink& link : m_children)
        link.child->setCameraDistance(distance);
}

// ---- draw kinds and names ----

void AXModelBase::setDrawKind(int32_t kind) {
    m_drawKind = kind;
    if (m_modelObjects[0] != nullptr)
        m_modelObjects[0]->drawGroup = kind;
}

namespace {

// A kind that is already one of the map groups (3 to 5) stays: a model that loads again after
// its groups were assigned re-applies them, and an additive or subtractive model must not fall
// into the opaque group on that second pass.
int32_t assignedGroup(int32_t kind) {
    // Kind 1 becomes group 4 on the first pass, and 4 stays 4 on the second, where the plain
    // mapping would turn it into 3.
    return kind >= 3 && kind <= 5 ? kind : drawGroupFromBlendKind(kind);
}

} // namespace

void AXModelBase::assignDrawGroups() {
    setDrawKind(assignedGroup(m_drawKind));
    for (SubModelEntry& entry : m_subModels) {
        entry.drawKind = assignedGroup(entry.drawKind);
        if (entry.object != nullptr)
            entry.object->drawGroup = entry.drawKind;
    }
    // From now on applyNameFlags assigns the groups again after each load, so sub-models made anew
    // get theirs as well.
    m_drawGroupsAssigned = true;
}

const char* AXModelBase::getFirstModelName() const {
    return handleName(m_request.model[0]);
}

// Sets one bit for each marker found anywhere in the name, so several can be set together: "xDS_"
// and "xFR_" in one name give 1 + 4 = 5. A null name gives 0.
int32_t AXModelBase::classifyName(const char* name) {
    int32_t flags = 0;
    for (int i = 0; i < kNameMarkerCount; ++i)
        if (contains(name, kNameMarkers[i]))
            flags |= 1 << i;
    return flags;
}

void AXModelBase::applyNameFlags(const char* name) {
    m_nameFlags = classifyName(name);
    // A kind that is already settled survives a reload; the name decides only while it is -1.
    m_drawKind = blendKindFromFlags(m_nameFlags, m_drawKind);
    if (m_drawGroupsAssigned)
        assignDrawGroups();
}

// ---- culling box ----

Vector3 AXModelBase::getBoundingExtent() const {
    // Gives the box size as stored in the model data, without the model's scale. The first
    // sub-model's box is preferred when it has data, the same choice as in computeBounds; without
    // any data the size is zero.
    const AXClothModelObject* object = getCurrentModelObject();
    const vxgl::CModelData* source = object != nullptr ? object->getModelData() : nullptr;
    if (!m_subModels.empty() && m_subModels[0].object != nullptr &&
        m_subModels[0].object->getModelData() != nullptr)
        source = m_subModels[0].object->getModelData();
    if (source == nullptr)
        return Vector3(0.0f, 0.0f, 0.0f);
    const Vector4& min = source->getBoxMin();
    const Vector4& max = source->getBoxMax();
    return Vector3(max[0] - min[0], max[1] - min[1], max[2] - min[2]);
}

void AXModelBase::computeBounds() {
    AXClothModelObject* object = getCurrentModelObject();
    if (object == nullptr || object->getModelData() == nullptr)
        return;
    // For a linked model the linked matrix must be up to date here, which is why update() calls
    // this after the child's own update.
    Matrix4 m = m_parent != nullptr ? m_linkedWorld : localMatrix();
    Vector3 scale;
    // The length of each of the first three rows is the scale along that axis. It has to be read
    // before orthonormalize makes those rows unit length; row 3 holds the translation.
    for (int r = 0; r < 3; ++r)
        scale[r] = std::sqrt(m.at(r, 0) * m.at(r, 0) + m.at(r, 1) * m.at(r, 1) + m.at(r, 2) * m.at(r, 2));
    m.orthonormalize();
    Vector3 angles;
    Matrix4::toEulerAngles(&angles, m);
    const Vector4 translation(m.at(3, 0), m.at(3, 1), m.at(3, 2), 0.0f);

    const vxgl::CModelData* source = object->getModelData();
    if (!m_subModels.empty() && m_subModels[0].object != nullptr &&
        m_subModels[0].object->getModelData() != nullptr)
        source = m_subModels[0].object->getModelData();
    const Vector4& min = source->getBoxMin();
    const Vector4& max = source->getBoxMax();
    Vector4 centre, half;
    for (int i = 0; i < 3; ++i) {
        centre[i] = (min[i] + max[i]) * 0.5f;
        // Uses the unscaled centre, so it has to come before the centre is multiplied on the next
        // line.
        half[i] = max[i] - centre[i];
        centre[i] *= scale[i] * m_boundsScale;
        // With min 2, max 6, scale 3 and m_boundsScale 1, the centre goes from 4 to 12 and the
        // half size from 2 to 6 plus the margin. The margin is added after scaling, so it stays
        // the same for small and large models.
        half[i] = half[i] * scale[i] * m_boundsScale + kBoundsMargin;
    }
    centre[3] = 0.0f;
    half[3] = 0.0f;

    Matrix4 rotation;
    Matrix4::setEulerAngles(&rotation, angles);
    Vector4 rotated;
    // The scaled centre is an offset in the model's own axes, so it is turned first and the
    // translation added afterwards. The half sizes are not turned; they are measured along the
    // axes stored below.
    Matrix4::transformVector4(&rotated, rotation, centre);
    for (int i = 0; i < 3; ++i)
        m_bounds.centre[i] = translation[i] + rotated[i];
    m_bounds.centre[3] = 0.0f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m_bounds.axes[r][c] = rotation.at(r, c);
    m_bounds.halfExtents = half;
}

} // namespace ambrix
