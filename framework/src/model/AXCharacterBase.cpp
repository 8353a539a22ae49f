// The framework character: container extras, motion, swing and cloth.
#include "ambrix/model/AXCharacterBase.h"

#include "AXCharacterBaseRecords.h"

#include <cmath>
#include <cstring>

#include "ambrix/model/AXEffectPackageList.h"
#include "ambrix/field/FieldResources.h"
#include "ambrix/field/FieldWindSource.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/resource/AXResourceData.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/AXResourceSwg.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/model/ModelSkeleton.h"
#include "vxgl/model/ShapeData.h"
#include "vxgl/model/ModelNames.h"

namespace ambrix {

namespace {

constexpr const char* kBinaryText = ".bin";
constexpr const char* kShapeText = ".g1h";
constexpr const char* kSwingText = ".swg";

// Matches the text anywhere in the name, not just at the end.
bool contains(const std::string& name, const char* text) {
    return name.find(text) != std::string::npos;
}

} // namespace

namespace characterbaserecords {

// One lock for all characters. It guards creating and destroying swing controllers and binding
// shapes to model data that several characters may share.
SpinLock g_characterBaseLock{1000, 0};

} // namespace characterbaserecords

namespace {

using characterbaserecords::g_characterBaseLock;

} // namespace

AXCharacterBase::AXCharacterBase() {
    m_linkedWorld = Matrix4::identity();
}

// releaseResources already destroys the swing, so the second call finds a null pointer and does
// nothing.
AXCharacterBase::~AXCharacterBase() {
    AXCharacterBase::releaseResources();
    destroySwing();
}

void AXCharacterBase::destroySwing() {
    if (m_swing != nullptr) {
        SpinLockGuard guard(&g_characterBaseLock);
        AXResourceSwg::destroyController(m_swing);
    }
    m_swing = nullptr;
}

// The model object is created on the first request and reused by later ones. If creation fails,
// the motion player is handed null, and load gives up later for lack of a current model.
void AXCharacterBase::setModelRequest(const ModelResourceRequest& request) {
    m_request = request;
    if (m_modelObjects[0] == nullptr)
        m_modelObjects[0] = createObject<AXClothModelObject>(getHeapByKind(HEAP_KIND_USER),
                                                             vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT});
    if (m_modelObjects[0] != nullptr)
        m_modelObjects[0]->drawGroup = 0;
    m_motion.setModel(m_modelObjects[0]);
}

void AXCharacterBase::releaseResources() {
    // The order matters: unlinking resets the motion states, so it comes before the motions are
    // released, and the player lets go of the model before the base class releases it.
    unlinkCharacter();
    m_motion.releaseAll();
    m_motion.setModel(nullptr);
    // The swing set and the shape binding belong to model objects that go with the model.
    destroySwing();
    AXModelBase::releaseResources();
    m_binary = nullptr;
    m_shape = nullptr;
    m_shapeTable = nullptr;
}

bool AXCharacterBase::isLoaded() {
    if (!AXModelBase::isLoaded() || !m_motion.areMotionsReady())
        return false;
    // A negative package means none is needed. Otherwise the request is made on each poll once the
    // model and motions are ready, and its answer decides the result.
    return m_effectPackage < 0 || requestEffectPackage(m_effectPackage);
}

// Loads the base model, then on a first load sorts the container's extras and binds the shape.
// Every successful pass finishes the motions and poses the model. A false return may leave part of
// this done, since quit requests are checked between the steps.
bool AXCharacterBase::load(vxgl::CScene* scene) {
    // Taken before the base load runs, so the container scan depends on the state the character
    // had on entry.
    const bool wasLoaded = m_loaded;
    AXModelBase::load(scene);
    AXClothModelObject* current = getCurrentModelObject();
    if (current == nullptr || current->getModelData() == nullptr)
        return false;
    // Stays null when the scan is skipped, so a repeated load keeps the existing swing controller.
    vxgl::CResource* swingResource = nullptr;
    if (!wasLoaded) {
        if (m_request.container != nullptr) {
            for (AXResourceHandle* entry : m_request.container->children()) {
                if (quitRequested())
                    return false;
                if (entry == nullptr)
                    continue;
                const std::string& name = entry->getName();
                // The first matching text decides an entry's role. If several entries match the
                // same text, the last one in the container wins.
                if (contains(name, kBinaryText))
                    m_binary = entry->getResource();
                else if (contains(name, kShapeText))
                    m_shape = dynamic_cast<vxgl::CShapeData*>(entry->getResource());
                else if (contains(name, kSwingText))
                    swingResource = entry->getResource();
            }
        }
        if (m_binary != nullptr)
            onBinaryLoaded();
        // The shape is bound to the first sub-model, not to the main model object.
        if (!m_subModels.empty() && m_shape != nullptr && m_subModels[0].object != nullptr) {
            // The sub-model's data may be shared with other characters loading at the same time.
            SpinLockGuard guard(&g_characterBaseLock);
            vxgl::CModelData* subData = m_subModels[0].object->getModelData();
            if (m_shapeOnModelData && subData != nullptr) {
                m_shapeTable = m_shape->createMergedTable(subData);
                subData->setShapeTable(m_shapeTable);
                // The model data holds the table from here on.
                if (m_shapeTable != nullptr)
                    m_shapeTable->release();
            }
            // Bound even when no merged table was made, which happens if m_shapeOnModelData is off
            // or the sub-model has no data.
            m_subModels[0].object->setShapeData(m_shape);
        }
        onShapeLoaded();
        if (quitRequested())
            return false;
        // Without a shape the player is told there are no face parts, rather than keeping an
        // earlier count.
        m_motion.setFacePartCount(m_shape != nullptr ? int32_t(m_shape->getShapeCount()) : 0);
    }
    if (quitRequested())
        return false;
    // Motions are completed and the bind pose restored before applyPose writes the first pose. The
    // swing controller is created after that, on a model that is already posed.
    m_motion.finishLoads();
    current->resetBindPose();
    m_updatePending = true;
    m_motion.setModel(current);
    m_motion.applyPose();
    if (auto* swing = dynamic_cast<AXResourceSwg*>(swingResource)) {
        // destroySwing takes the same lock, so it has to finish before the guard below; the other
        // order would ask for the lock twice on one thread.
        destroySwing();
        SpinLockGuard guard(&g_characterBaseLock);
        m_swing = swing->createController(current);
    }
    return onLoaded();
}

void AXCharacterBase::updateIfActive() {
    AXModelBase::updateIfActive();
    // The head's rotation as the model now stands is the reference of the next look.
    m_motion.captureHeadRotation();
    // The motion player has no follower record: its after-update step has nothing to copy.
}

bool AXCharacterBase::advanceMotion(float dt) {
    m_motion.update(dt);
    // updateSwing and updateCloth step by this value later, so the motion has to advance before
    // them. A zero here makes both treat the frame as a reset.
    m_lastDt = dt;
    return m_motion.currentMotionData() != nullptr;
}

void AXCharacterBase::computePose() {
    AXClothModelObject* current = getCurrentModelObject();
    if (current == nullptr || current->getModelData() == nullptr)
        return;
    // Set again on each call because the current model object may differ from the one last posed.
    m_motion.setModel(current);
    m_motion.applyPose();
}

vxgl::CResource* AXCharacterBase::getExtraResource() {
    return m_extraHandle != nullptr ? m_extraHandle->getResource() : nullptr;
}

// Indices out of range are ignored, including the -1 findSubModel gives for an unknown name.
void AXCharacterBase::setSubModelVisible(bool visible, int32_t index) {
    if (index >= 0 && size_t(index) < m_subModels.size())
        m_subModels[size_t(index)].enabled = visible;
}

// Can hide a shown sub-model but never show a hidden one: passing true changes nothing.
void AXCharacterBase::setSubModelVisibleIfShown(bool visible, int32_t index) {
    if (index >= 0 && size_t(index) < m_subModels.size() && m_subModels[size_t(index)].enabled)
        m_subModels[size_t(index)].enabled = visible;
}

// Returns the first sub-model whose name contains the given text, so a short text can match an
// earlier entry than intended. An empty text matches the first sub-model that has a name.
int32_t AXCharacterBase::findSubModel(const char* name) {
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < m_subModels.size(); ++i)
        if (m_subModels[i].name != nullptr && std::strstr(m_subModels[i].name, name) != nullptr)
            return int32_t(i);
    return -1;
}

void AXCharacterBase::playMotion(int32_t motionNo, float blendTime, float startTime, float endTime, bool loop,
                                 float speed) {
    m_motion.play(motionNo, blendTime, startTime, endTime, loop, speed);
}

void AXCharacterBase::linkToCharacter(AXCharacterBase* other, int32_t node) {
    if (other != nullptr)
        linkTo(other, node);
}

void AXCharacterBase::unlinkCharacter() {
    unlink();
    m_motion.resetStates();
}

// A null name addresses the whole character through m_drawEnabled. An unknown name changes
// nothing, because its index of -1 is rejected.
void AXCharacterBase::setVisibleIfShown(bool visible, const char* name) {
    if (name != nullptr)
        setSubModelVisibleIfShown(visible, findSubModel(name));
    else if (m_drawEnabled)
        m_drawEnabled = visible;
}

bool AXCharacterBase::isSubModelEnabled(int32_t index) const {
    return index >= 0 && size_t(index) < m_subModels.size() && m_subModels[size_t(index)].enabled;
}

const Matrix4* AXCharacterBase::getNodeWorldMatrix(int32_t index) const {
    AXClothModelObject* current = getCurrentModelObject();
    return current != nullptr ? current->getNodeMatrix(index) : nullptr;
}

const Matrix4* AXCharacterBase::findNodeMatrix(uint32_t id) const {
    AXClothModelObject* current = getCurrentModelObject();
    if (current == nullptr || current->getModelData() == nullptr)
        return nullptr;
    const int32_t index = current->getModelData()->findNodeIndex(id);
    return index >= 0 ? current->getNodeMatrix(index) : nullptr;
}

// Has two ways to resolve a name: by hash if the model data carries nodes, otherwise through the
// name table of the container's binary and the skeleton. A failure on either way answers -1.
int32_t AXCharacterBase::findNodeIndexByName(const char* name) const {
    const AXClothModelObject* current = getCurrentModelObject();
    const vxgl::CModelData* data = current != nullptr ? current->getModelData() : nullptr;
    if (name == nullptr || data == nullptr)
        return -1;
    if (data->getNodes() != nullptr)
        return data->findNodeIndex(vxgl::hashName(name, uint32_t(std::strlen(name))));
    const auto* ids = dynamic_cast<const AXResourceOid*>(m_binary);
    if (ids == nullptr)
        return -1;
    const auto found = ids->ids.find(name);
    const vxgl::S_MODEL_SKELETON* skeleton = data->getSkeleton(int32_t(current->skeletonIndex));
    if (found == ids->ids.end() || skeleton == nullptr)
        return -1;
    // The table gives a node id, which the skeleton of the current model turns into a bone index.
    return skeleton->getNodeBone(found->second);
}

// Raises two flags that are consumed separately: updateSwing clears the warm-up, updateCloth
// clears the reset. The kind selects the cloth reset, 0 to 2, and the time is used by kinds 0 and
// 2.
void AXCharacterBase::setTimedRequest(int32_t kind, float time) {
    m_resetKind = kind;
    m_resetTime = time;
    m_resetPending = true;
    m_swingWarmUpPending = true;
}

void AXCharacterBase::clearTimedRequests() {
    // -1 matches no case in updateCloth, so a later frame of zero length resets no cloth either.
    m_resetKind = -1;
    m_resetTime = -1.0f;
    m_resetPending = false;
    m_swingWarmUpPending = false;
}

// ---- swing ----

void AXCharacterBase::resetSwingNow() {
    vxgl::rebaseAllSwings(m_swing);
}

void AXCharacterBase::requestSwingReset() {
    vxgl::resetAllSwings(m_swing);
}

void AXCharacterBase::preSimulateSwing(float duration, float step) {
    // A step of 0 would never reach the duration.
    if (m_swing == nullptr || duration < 0.0f || !(step > 0.0f))
        return;
    // Steps while the accumulated time is below the duration, counted exactly: summing 0.01 in
    // floats falls short of 0.5 after fifty steps and would add a fifty-first.
    const double exact = double(duration) / double(step);
    // The small tolerance absorbs float rounding. 0.5f / 0.01f comes out near 50.000001, which
    // ceil alone would make 51; less the tolerance it is about 49.99995 and gives 50. A real
    // fraction still rounds up: 0.25 by 0.1 takes 3 steps.
    const auto steps = uint32_t(std::ceil(exact - 1e-6 * exact));
    for (uint32_t i = 0; i < steps; ++i)
        vxgl::stepAllSwings(m_swing, step, 0);
}

void AXCharacterBase::enableSwingChains() {
    vxgl::enableAllSwings(m_swing);
}

void AXCharacterBase::disableSwingChains() {
    vxgl::disableAllSwings(m_swing);
}

// Runs a pending warm-up, records the wind, rebases on a reset and then steps the chains once. It
// reads m_resetPending without clearing it, so it must run before updateCloth in a frame to see a
// timed request.
void AXCharacterBase::updateSwing(const FieldWindSource* wind) {
    if (m_secondaryMotionOff)
        return;
    if (m_swingWarmUpPending) {
        requestSwingReset();
        preSimulateSwing(kSwingWarmUpSeconds, kSwingWarmUpStep);
        // Cleared even when there is no swing, so a controller created later does not inherit the
        // warm-up.
        m_swingWarmUpPending = false;
    }
    float dt = m_lastDt * m_swingTimeScale;
    bool reset = false;
    // Also reached when m_swingTimeScale is 0. The chains are then rebased and given a small step
    // instead of none, so they stay with the model while time stands still.
    if (dt == 0.0f) {
        dt = kZeroFrameStep;
        reset = true;
    }
    if (m_resetPending)
        reset = true;
    if (wind != nullptr && m_swing != nullptr) {
        // Works on a copy, so the shared wind source keeps its unscaled direction. Only x, y and z
        // are multiplied.
        Vector4 w = wind->direction;
        for (int i = 0; i < 3; ++i)
            w[i] *= wind->strength;
        vxgl::recordWind(m_swing, w, dt, false);
    }
    if (m_swing == nullptr)
        return;
    // The rebase comes before the step, so the step starts from the model's present pose.
    if (reset)
        resetSwingNow();
    vxgl::stepAllSwings(m_swing, dt, reset ? 1 : 0);
}

// ---- cloth ----

std::vector<vxgl::ClothObjectSet*> AXCharacterBase::gatherClothSets() const {
    // Lists the current model's set first, then those of the sub-models, hidden ones included.
    // Setters built on it therefore reach sub-models that updateCloth does not step.
    std::vector<vxgl::ClothObjectSet*> sets;
    if (AXClothModelObject* current = getCurrentModelObject())
        if (vxgl::ClothObjectSet* set = current->getClothObjectSet())
            sets.push_back(set);
    for (const SubModelEntry& entry : m_subModels)
        if (entry.object != nullptr && entry.object->getClothObjectSet() != nullptr)
            sets.push_back(entry.object->getClothObjectSet());
    return sets;
}

// Makes the same checks as gatherClothSets without building the list, and stops at the first hit.
// Hidden sub-models count as well.
bool AXCharacterBase::hasSecondaryMotion() const {
    if (m_swing != nullptr)
        return true;
    if (AXClothModelObject* current = getCurrentModelObject())
        if (current->getClothObjectSet() != nullptr)
            return true;
    for (const SubModelEntry& entry : m_subModels)
        if (entry.object != nullptr && entry.object->getClothObjectSet() != nullptr)
            return true;
    return false;
}

void AXCharacterBase::resetClothTimed(float time) {
    for (vxgl::ClothObjectSet* set : gatherClothSets())
        set->requestRootRebase(time);
    // The swing is rebased along with the cloth; the other cloth resets leave it alone.
    resetSwingNow();
}

void AXCharacterBase::setClothEnabled(bool on) {
    for (vxgl::ClothObjectSet* set : gatherClothSets())
        set->setActive(on);
}

// Touches the current model's set only, so sub-model cloth keeps its motion.
void AXCharacterBase::clearClothMotion() {
    if (AXClothModelObject* current = getCurrentModelObject())
        if (vxgl::ClothObjectSet* set = current->getClothObjectSet())
            set->restartRoot();
}

// Unlike setClothEnabled it leaves sub-model sets alone, and it records the choice in m_clothOff
// even when there is no set to switch.
void AXCharacterBase::setClothRunning(bool on) {
    if (AXClothModelObject* current = getCurrentModelObject())
        if (vxgl::ClothObjectSet* set = current->getClothObjectSet())
            set->setActive(on);
    m_clothOff = !on;
}

void AXCharacterBase::resetCloth() {
    for (vxgl::ClothObjectSet* set : gatherClothSets())
        set->requestReset();
}

void AXCharacterBase::resetClothTimed2(float time) {
    for (vxgl::ClothObjectSet* set : gatherClothSets())
        set->requestResetWithPreroll(time);
}

void AXCharacterBase::setClothFlagA(bool on) {
    for (vxgl::ClothObjectSet* set : gatherClothSets())
        set->setOwnTeleportLimitsEnabled(on);
}

void AXCharacterBase::setClothFlagB(bool on) {
    for (vxgl::ClothObjectSet* set : gatherClothSets())
        set->setOwnInertiaLimitsEnabled(on);
}

void AXCharacterBase::setClothPairA(float a, float b) {
    for (vxgl::ClothObjectSet* set : gatherClothSets())
        set->setTeleportLimits(a, b);
}

void AXCharacterBase::setClothPairB(float a, float b) {
    for (vxgl::ClothObjectSet* set : gatherClothSets())
        set->setInertiaLimits(a, b);
}

void AXCharacterBase::setClothElementPair(float a, float b) {
    // A first value of 0 is accepted but a second value of 0 is not. A rejected pair leaves every
    // set as it was.
    if (a < 0.0f || b <= 0.0f)
        return;
    for (vxgl::ClothObjectSet* set : gatherClothSets())
        set->setElementPair(a, b);
}

// Applies a due reset first, then the wind, then steps the sets, so the step already works from
// the reset state and this frame's wind.
void AXCharacterBase::updateCloth(const FieldWindSource* wind) {
    // Paused cloth is stepped too: its objects only follow their root until they run again.
    if (m_secondaryMotionOff)
        return;
    float dt = m_lastDt;
    bool reset = false;
    if (dt == 0.0f) {
        dt = kZeroFrameStep;
        reset = true;
    }
    if (m_resetPending)
        reset = true;
    // The kind and time survive the reset, so a later frame of zero length repeats the last
    // requested reset until clearTimedRequests sets the kind to -1.
    if (reset) {
        switch (m_resetKind) {
        case 0:
            resetClothTimed(m_resetTime);
            break;
        case 1:
            resetCloth();
            break;
        case 2:
            resetClothTimed2(m_resetTime);
            break;
        default:
            break;
        }
        // The shared request ends here, after updateSwing has had its chance to read it in the
        // same frame.
        m_resetPending = false;
    }
    // A copy, so the wind is not added to the character's own force again on each frame.
    Vector4 force = m_clothForce;
    if (wind != nullptr) {
        for (int i = 0; i < 3; ++i)
            force[i] += wind->direction[i] * -wind->strength;
        force[3] += wind->direction[3];
    }
    const std::vector<vxgl::ClothObjectSet*> sets = gatherClothSets();
    // Hidden sub-models receive the wind too, although the loop at the end steps only enabled
    // ones; they have the current value when shown again.
    for (vxgl::ClothObjectSet* set : sets)
        set->setWind(Vector3(force[0], force[1], force[2]));
    AXClothModelObject* current = getCurrentModelObject();
    if (current != nullptr && current->getClothObjectSet() != nullptr)
        current->getClothObjectSet()->stepAll(dt);
    for (const SubModelEntry& entry : m_subModels)
        if (entry.enabled && entry.object != nullptr && entry.object->getClothObjectSet() != nullptr)
            entry.object->getClothObjectSet()->stepAll(dt);
}

// ---- queries nothing in the game calls ----

bool AXCharacterBase::isBoneCountWithinLimit() const {
    // Looks at the first group alone, and answers false when there is no model, data or group.
    const AXClothModelObject* current = getCurrentModelObject();
    const vxgl::CModelData* data = current != nullptr ? current->getModelData() : nullptr;
    const vxgl::S_MODEL_GROUP* group = data != nullptr ? data->getGroup(0) : nullptr;
    return group != nullptr && group->nodeCount <= kBoneLimit;
}

uint64_t AXCharacterBase::getBinarySize() const {
    // The cast gives null both for a missing binary and for one of another type, so either case
    // reports 0.
    const auto* data = dynamic_cast<const AXResourceData*>(m_binary);
    return data != nullptr ? data->getSize() : 0;
}

MotionResource* AXCharacterBase::getCurrentMotionResource() {
    // Looked up by id and sub number on each call rather than stored; null when the player has no
    // entry for the current motion.
    MotionEntry* entry = m_motion.findEntry(m_motion.current().id, m_motion.current().sub);
    return entry != nullptr ? entry->resource : nullptr;
}

void AXCharacterBase::copyPoseTo(std::vector<vxgl::S_POSE_BONE>* pose) const {
    const AXClothModelObject* current = getCurrentModelObject();
    // Replaces whatever the vector held. Without a current model it is left untouched, so the
    // caller cannot take old content for a fresh pose.
    if (current != nullptr && pose != nullptr)
        *pose = current->getPose();
}

} // namespace ambrix
