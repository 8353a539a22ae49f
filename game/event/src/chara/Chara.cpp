// The character model object: creation from the database, build and set-up, the per-frame order
// of work, renderer attachment and release.
#include "event/chara/Chara.h"

#include <cmath>
#include <new>
#include <numbers>
#include <string>

#include "ambrix/core/Framework.h"
#include "ambrix/curve/Easing.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/model/AXEffectPackageList.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/TypedLoaders.h"
#include "data/character/EffectPackData.h"
#include "event/chara/CharaRegistry.h"
#include "event/chara/EventExecChara.h"
#include "platform/threads/Threads.h"
#include "save/sections/UserDataEvent.h"
#include "vxgl/cloth/ClothObject.h"
#include "vxgl/model/MotionData.h"

namespace {

constexpr float kCharaPi = std::numbers::pi_v<float>;
constexpr float kCharaDegree = kCharaPi / 180.0f;
constexpr const char* kCharaResPrefix = "RES:";
constexpr const char* kCharaModelSuffix = ".ambrix.gz";
constexpr const char* kCharaTextureSuffix = ".g1t";
constexpr const char* kCharaBackpackGroup = "BACKPACK";
// Groups a character shows only when asked, and the skirt drawn as cloth rather than weighted.
constexpr const char* kCharaGlassesGroup = "P_Glass_White";
constexpr const char* kCharaBagGroup = "P_Bag";
constexpr const char* kCharaTearGroup = "P_Tear";
constexpr const char* kCharaSkirtClothGroup = "P_Skirt_Cloth";
constexpr const char* kCharaSkirtWeightGroup = "P_Skirt_Weight";
// Base rows without a match (an id outside the tables) read as empty rows.
const CharaDataRow kEmptyCharaRow{};
const CharaBaseRow kEmptyBaseRow{};

bool charaQuitRequested() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

Chara::MoveBuilder g_charaMoveBuilder = nullptr;

bool sameCharaAngles(const Vector3& a, const Vector3& b) {
    return a.getX() == b.getX() && a.getY() == b.getY() && a.getZ() == b.getZ();
}

// Wraps an angle into [-pi, pi).
float wrapCharaAngle(float angle) {
    float wrapped = std::fmod(angle + kCharaPi, 2.0f * kCharaPi);
    if (wrapped < 0.0f)
        wrapped += 2.0f * kCharaPi;
    return wrapped - kCharaPi;
}

// The motion of a settled motion request: a motion file is a container whose first section is
// the motion. Null for no request or one that did not load as a motion.
vxgl::CMotionData* settledMotion(ambrix::AXResourceHandle* handle) {
    if (handle == nullptr || !handle->waitUntilSettled())
        return nullptr;
    auto* motion = dynamic_cast<vxgl::CMotionData*>(handle->getResource());
    if (motion == nullptr)
        motion = dynamic_cast<vxgl::CMotionData*>(handle->getChildResource(0));
    return motion;
}

// A request of a file below "RES:" only when it exists there.
ambrix::AXResourceHandle* requestExistingMotion(const std::string& path, int32_t loadQueue) {
    if (!ambrix::fileExists((std::string(kCharaResPrefix) + path).c_str()))
        return nullptr;
    return ambrix::loadMotion(path.c_str(), 1, loadQueue);
}

} // namespace

Chara::Chara(int32_t charaId, int32_t baseId) : m_charaId(charaId), m_rowCharaId(charaId), m_baseId(baseId) {
    m_partParams.reset(new (std::nothrow) PartParamSet(this));
    m_weaponSwitch.attach(this);
    refreshShadow();
}

Chara::~Chara() {
    releaseAll();
    stopCharaPostEffect();
    // The look poses are the neck motion's: the animator lets go of them before the motion goes;
    // the facial motion likewise.
    setLookAtMotion(nullptr);
    setFacialMotion(nullptr);
    for (ambrix::AXResourceHandle* handle : {m_neckMotion, m_facialMotion}) {
        if (handle == nullptr)
            continue;
        handle->cancelOrWaitUntilSettled();
        handle->release();
    }
    delete m_mover;
    m_mover = nullptr;
    returnCarriedCharas();
}

void Chara::startCharaPostEffect() {
    // The effect pack table names the package a character's effects come from; it answers none
    // until something loads it.
    const EffectPackData* table = EffectPackData::peekInstance();
    const int32_t package = table != nullptr ? table->findCharaPack(m_charaId) : -1;
    if (package < 0 || m_postEffectPackage >= 0)
        return;
    ambrix::loadEffectPackage(package, true);
    m_postEffectPackage = package;
}

void Chara::stopCharaPostEffect() {
    // Only the reference this character took is given back, so a package the table came to name
    // later keeps the references of its other holders.
    if (m_postEffectPackage < 0)
        return;
    ambrix::unloadEffectPackage(m_postEffectPackage, false);
    m_postEffectPackage = -1;
}

void Chara::createEventExecs() {
    m_eventExec1 = std::make_unique<EventExecChara>(this);
    m_eventExec2 = std::make_unique<EventExecChara>(this);
    m_waitFlagA = m_waitFlagB = false;
}

Chara* Chara::create(int32_t loadQueue, int32_t charaId, int32_t baseId, vxgl::CScene* scene, int32_t weapon,
                     bool noSetup) {
    // Base row and character row; a costume character sizes itself by the character that owns its
    // base, or by its own row (without its texture) when none does.
    bool useRowTexture = true;
    const CharaBaseRow* record = nullptr;
    const CharaDataRow* charaRow = nullptr;
    if (isCostumeChara(charaId) || isCostumePartner(charaId)) {
        if (isCostumeChara(charaId)) {
            record = getCharaDataRecord(baseId);
        } else {
            baseId = resolveCostumeBaseByPartner(baseId);
            record = CharaDataTable::getInstance()->findBaseRow(baseId);
        }
        const int32_t owner = findCharaIdByBase(baseId);
        if (owner >= 0 && owner < kCharaIdCount) {
            charaRow = getCharaRow(owner);
        } else {
            charaRow = getCharaRow(charaId);
            useRowTexture = false;
        }
    } else {
        record = CharaDataTable::getInstance()->findBaseRow(baseId);
        charaRow = getCharaRow(charaId);
    }
    if (record == nullptr)
        record = &kEmptyBaseRow;
    if (charaRow == nullptr)
        charaRow = &kEmptyCharaRow;
    const std::string folder = record->Directory + "/";

    Chara* chara = new Chara(charaId, baseId);
    chara->m_loadQueue = loadQueue;
    chara->setShadowWanted(!charaRow->isHideShadow);
    chara->createEventExecs();
    ambrix::AXCharacterMatrix& layer2 = chara->m_transforms[2];
    layer2.scale = charaRow->Size;
    layer2.translation = Vector3(0.0f, charaRow->High, 0.0f);
    chara->m_boundsScale = charaRow->bbScale;
    chara->m_weaponSwitch.setWeaponNo(weapon);
    chara->startCharaPostEffect();

    ambrix::ModelResourceRequest request;
    if (!record->Model.empty()) {
        const std::string path = folder + record->Model + kCharaModelSuffix;
        // The character's load queue and its memory tag (the party's partners get their own)
        // travel with the request.
        ambrix::S_MODEL_SET_PARAMS params;
        params.allocator = getHeapByKind(ambrix::HEAP_KIND_VXGL_SYSTEM);
        params.argumentA = ambrix::getModelTextureSetting();
        params.scope = loadQueue;
        params.secondValue = getCharaLoadTag(charaId);
        request.container = ambrix::loadModelSet(path.c_str(), 1, params);
    }
    std::string texture;
    if (!charaRow->LoadTexture.empty() && useRowTexture)
        texture = charaRow->LoadTexture;
    else if (!record->defaultTexture.empty())
        texture = record->defaultTexture;
    if (!texture.empty())
        request.texture = ambrix::loadTexture((folder + texture + kCharaTextureSuffix).c_str(), 1, loadQueue);
    chara->m_requestedTexture = texture.empty() ? std::string() : folder + texture + kCharaTextureSuffix;
    chara->setModelRequest(request);

    chara->addMotionSets(*record);
    if (!record->Neck.empty())
        chara->m_neckMotion = requestExistingMotion(folder + record->Neck + kCharaModelSuffix, loadQueue);
    if (!record->Facial.empty())
        chara->m_facialMotion = requestExistingMotion(folder + record->Facial + kCharaModelSuffix, loadQueue);

    if (!noSetup) {
        if (charaQuitRequested())
            return chara;
        chara->build(scene);
        if (charaQuitRequested())
            return chara;
        if (scene != nullptr)
            chara->completeSetup();
    }
    if (record->stageLight != 0)
        chara->setStageLight(true);
    if (charaId == getMasterCharaId())
        chara->updateBackpackPart();
    return chara;
}

void Chara::addMotionSets(const CharaBaseRow& record) {
    CharaDataTable* table = CharaDataTable::getInstance();
    ambrix::MotionTable motions;
    int32_t division = -1;
    int32_t firstSet = -1;
    for (int32_t slot = 0; slot < kMotionSetSlots; ++slot) {
        const int32_t set = record.motionSets[slot];
        if (set == -1)
            continue;
        const CharaModelFileList* files = table->getModelFileList(set);
        if (files == nullptr)
            continue;
        if (firstSet < 0)
            firstSet = set;
        for (const CharaModelFile& file : files->files) {
            ambrix::MotionEntry entry;
            entry.preload = file.isBaseMotion;
            entry.sub = division;
            entry.id = file.motionNo;
            entry.referenceHeight = files->skeletonBase;
            entry.name = file.fileName;
            motions[ambrix::motionKey(file.motionNo, division)] = entry;
        }
        ++division;
    }
    m_motionTableSize = int32_t(motions.size());
    m_motion.setMotionTable(motions);
    const int32_t overrideFacial = record.motionSets[4];
    if (overrideFacial == -1) {
        if (firstSet >= 0)
            setFacialSet(firstSet);
    } else {
        setFacialSet(overrideFacial);
    }
}

void Chara::build(vxgl::CScene* scene) {
    m_scene = scene;
    load(scene);
    m_buildEnded = true;
    m_emissiveParam.captureDefaults();
    m_colorParam.captureColors();
    // The weapon and head nodes are named on the model just built.
    m_weaponSwitch.rebuild();
    findHeadNode();
    setTimedRequest(2, kSwingWarmUpSeconds);
    resetDefaultMeshGroups();
    registerClothObjects();
    handOverNeckMotion();
    handOverFacialMotion();
}

void Chara::handOverNeckMotion() {
    setLookAtMotion(settledMotion(m_neckMotion));
}

void Chara::handOverFacialMotion() {
    setFacialMotion(settledMotion(m_facialMotion));
}

void Chara::registerClothObjects() {
    SkinClothExtensionCore* registry = SkinClothExtensionCore::getInstance();
    if (registry == nullptr)
        return;
    // Entries of an earlier model name cloth objects that went with it.
    registry->unregisterCharacter(this);
    const ambrix::AXClothModelObject* object = getCurrentModelObject();
    const vxgl::ClothObjectSet* set = object != nullptr ? object->getClothObjectSet() : nullptr;
    if (set == nullptr)
        return;
    // A refused record leaves an empty entry that keeps its number.
    for (uint32_t i = 0; i < set->getCount(vxgl::kClothKindCloth); ++i) {
        if (vxgl::CClothBaseObject* cloth = set->getObject(vxgl::kClothKindCloth, i))
            registry->registerCloth(this, int32_t(i), static_cast<vxgl::CClothObject*>(cloth));
    }
}

bool Chara::onLoaded() {
    m_buildFlags |= 1;
    return true;
}

bool Chara::isLoaded() {
    if (m_buildEnded && !m_loaded)
        return true;
    return AXCharacterBase::isLoaded();
}

Chara* Chara::completeSetup() {
    if (m_setupDone)
        return this;
    buildEffectSlots();
    createFollowNode();
    if (m_partParams != nullptr)
        if (CharaEffectHost* manager = getEffectManager())
            m_partParams->setEffectManager(manager);
    m_setupDone = true;
    return this;
}

void Chara::resetDefaultMeshGroups() {
    // Only the extras are hidden: the other groups keep what the parts changes and costumes
    // chose for them.
    for (const char* extra : {kCharaGlassesGroup, kCharaBagGroup, kCharaTearGroup})
        setMeshGroupShownByName(extra, false);
    if (findSubModel(kCharaSkirtClothGroup) >= 0) {
        setMeshGroupShownByName(kCharaSkirtClothGroup, true);
        setMeshGroupShownByName(kCharaSkirtWeightGroup, false);
    }
}

void Chara::updateBackpackPart() {
    const int32_t group = findSubModel(kCharaBackpackGroup);
    if (group >= 0)
        setSubModelVisible(UserDataEvent::getFlagValue(kEventFlagBackpack) != 0, group);
}

// ---- renderer ----

void Chara::addToRenderer(ambrix::RenderManager* renderer) {
    if (renderer == m_renderer)
        return;
    removeFromRenderer(m_renderer);
    AXModelBase::addToRenderer(renderer);
    m_renderer = renderer;
}

void Chara::removeFromRenderer(ambrix::RenderManager* renderer) {
    // The action's effects leave with the character, or they play on where nothing draws it.
    m_timeline.stopEffects();
    AXModelBase::removeFromRenderer(renderer);
    // The renderer lets go of the carried characters too; they keep their own renderer field.
    for (const std::vector<Chara*>* list : {&m_nodeCharas, &m_weapons, &m_childCharas})
        for (Chara* chara : *list)
            chara->AXModelBase::removeFromRenderer(renderer);
    m_renderer = nullptr;
}

// ---- per frame ----

void Chara::animateIfActive(float dt) {
    m_lastDt = dt;
    advanceMultiMotionLoop();
    if (m_mover != nullptr) {
        m_mover->update(dt);
        if (m_mover->isMoving()) {
            m_transforms[0].translation = m_mover->getPosition();
            m_transforms.changed = true;
            Vector3 target;
            if (m_mover->getTurnTarget(target))
                turnTo(target);
        }
    }
    m_rotCurve.update(dt);
    if (m_rotCurve.isPlaying())
        setRotation(m_rotCurve.getValue());
    m_scaleCurve.update(dt);
    if (m_scaleCurve.isPlaying())
        setScale(m_scaleCurve.getValue());
    m_speedCurve.update(dt);
    if (m_speedCurve.isPlaying())
        m_motion.setSpeed(m_speedCurve.getValue());
    if (!m_loaded) {
        // A character whose files did not load still keeps its motion time (so waits for a
        // motion's end end) and finishes its colour fades; the framework animates only built
        // models.
        m_colorCurve.update(dt);
        if (m_colorCurve.isPlaying()) {
            m_color = m_colorCurve.getValue();
            // An eased fade that arrived is over; nothing draws the frame the curve would wait.
            if (isEasingKind(m_colorCurve.getKind()) && m_colorCurve.getFactor() >= 1.0f)
                m_colorCurve.clear();
        }
        if (m_parent == nullptr)
            advanceMotion(dt);
    }
    AXCharacterBase::animateIfActive(dt);
    for (Chara* chara : m_nodeCharas)
        chara->update(dt);
}

void Chara::turnTo(const Vector3& target) {
    const Vector3 current = m_transforms[0].rotation;
    const float currentY = wrapCharaAngle(current.getY());
    const float targetY = wrapCharaAngle(target.getY());
    const Vector3 from(current.getX(), currentY, current.getZ());
    const Vector3 to(current.getX() + shortestAngle(current.getX(), target.getX()),
                     currentY + shortestAngle(currentY, targetY),
                     current.getZ() + shortestAngle(current.getZ(), target.getZ()));
    m_transforms[0].rotation = from;
    setRotCurve(to, std::fabs(currentY - to.getY()) / (kTurnDegreesPerSecond * kCharaDegree), 0);
}

bool Chara::advanceMotion(float dt) {
    return AXCharacterBase::advanceMotion(m_motionPaused ? 0.0f : dt);
}

void Chara::animate(float dt) {
    AXModelBase::animate(dt);
    onAnimate(dt);
    updateResidentEffects(dt);
}

Vector3 Chara::lookTurnedForB0(const Vector3& angles) {
    // A quarter turn about z, then a half turn about y.
    const Vector3 aboutZ(-angles.getY(), angles.getX(), angles.getZ());
    return Vector3(-aboutZ.getX(), aboutZ.getY(), -aboutZ.getZ());
}

Matrix4* Chara::getHeadMatrix() {
    ambrix::AXClothModelObject* object = getCurrentModelObject();
    if (m_headNode < 0 || object == nullptr)
        return nullptr;
    return object->getNodeMatrix(m_headNode);
}

void Chara::turnHeadNode(const Vector3& euler) {
    Matrix4* head = getHeadMatrix();
    if (head == nullptr)
        return;
    Matrix4 rotation;
    Matrix4::setEulerAngles(&rotation, euler);
    Matrix4::multiply(head, *head, rotation);
}

void Chara::findHeadNode() {
    m_headNode = -1;
    m_headIsB0 = false;
    const int32_t b0 = findNodeIndex("B_0_Head");
    const int32_t head = findNodeIndex("SK_Head");
    // A skeleton with both heads turns B_0_Head for the event look and leaves SK_Head to the
    // framework's look toward the camera; a model without both must not keep an earlier model's.
    setSecondaryHeadNode(b0 > 0 ? head : -1);
    if (b0 > 0) {
        m_headNode = b0;
        m_headIsB0 = true;
        return;
    }
    if (head > 0)
        m_headNode = head;
}

void Chara::onAnimate(float dt) {
    if (m_followNode != nullptr)
        m_followNode->update(dt);
    updateAttachGroups();
    m_weaponSwitch.apply();
    if (m_lookActive)
        updateLook(dt);
    m_nodeTransforms.update(dt);
    updateMotionSounds();
    m_timeline.update();
    if (m_partParams != nullptr)
        m_partParams->update(dt);
    m_tintMover.update(dt);
    m_emissiveParam.update(dt);
}

void Chara::updatePhysics(const ambrix::FieldWindSource* wind) {
    // The step works on this frame's pose and placement, and what it moves is drawn: the
    // drawing's update evaluates the pose again and would otherwise put every bone back.
    const bool simulates = hasSecondaryMotion();
    if (simulates)
        beginSimulation();
    updateCloth(wind);
    updateSwing(wind);
    if (simulates)
        endSimulation();
}

void Chara::updateIfActive() {
    if (m_parent != nullptr)
        return;
    if (!m_updatePending && m_childCharas.empty())
        return;
    AXCharacterBase::updateIfActive();
    // A character moves: its culling box follows its new matrices, or the visibility pass would
    // test the box of the place it was loaded at.
    refresh();
    // The post step's head turn, pitch and yaw exchanged into the node's own axes; after the
    // framework's step, which evaluates the node matrices afresh.
    if (m_lookActive) {
        Vector3 turn(0.0f, m_lookAngles.getY(), m_lookAngles.getX());
        if (m_headIsB0)
            turn = lookTurnedForB0(turn);
        turnHeadNode(Vector3(turn.getX(), -turn.getY(), turn.getZ()));
    }
    for (Chara* chara : m_childCharas)
        chara->updateTransform();
    updateEmitterCenters();
    // Following effects take the node matrices the post step has just placed in the world.
    m_timeline.follow();
}

void Chara::updateTransform() {
    if (getCurrentModelObject() == nullptr || !m_loaded || !m_transforms.changed)
        return;
    AXModelBase::update();
    // The transform's head turn, the same for every skeleton; after the node matrices are
    // evaluated from the new world matrix.
    if (m_lookActive)
        turnHeadNode(lookTurnedForB0(m_lookAngles));
    m_transforms.changed = false;
    updateEmitterCenters();
}

void Chara::setNodeVisible(int32_t node, bool visible) {
    if (node < 0)
        return;
    // The drawing leaves the meshes of a hidden node out; the weapon switch sends every node again
    // each frame, so a model built anew takes the state on its first frame.
    if (ambrix::AXClothModelObject* object = getCurrentModelObject())
        object->setNodeHidden(node, !visible);
}

// ---- placement and curves ----

void Chara::setPosition(const Vector3& position) {
    m_transforms[0].translation = position;
    m_transforms.changed = true;
}

void Chara::setRotation(const Vector3& rotation) {
    m_transforms[0].rotation = rotation;
    m_transforms.changed = true;
}

void Chara::setScale(const Vector3& scale) {
    m_transforms[0].scale = scale;
    m_transforms.changed = true;
}

void Chara::setVisible(bool shown, const char* meshGroup) {
    AXModelBase::setVisible(shown, meshGroup);
    if (CharaEffectHost* manager = getEffectManager())
        for (const CharaEffectSlot* slot : m_effectSlots)
            if (slot->getParams().followAlpha && slot->getHandle() != -1 &&
                manager->isEffectAlive(slot->getHandle()))
                manager->setEffectAlpha(slot->getHandle(), shown ? 1.0f : 0.0f);
    for (Chara* chara : m_nodeCharas)
        chara->setVisible(shown, meshGroup);
}

void Chara::setMover(CharaMover* mover) {
    if (mover != m_mover)
        delete m_mover;
    m_mover = mover;
}

void Chara::setMoveBuilder(MoveBuilder builder) {
    g_charaMoveBuilder = builder;
}

void Chara::startMove(const EventCmdArgList& cmd, int32_t& cursor) {
    if (g_charaMoveBuilder == nullptr)
        return;
    if (CharaMover* mover = g_charaMoveBuilder(cmd, cursor, m_transforms[0].translation))
        setMover(mover);
}

void Chara::setRotCurve(const Vector3& target, float seconds, int32_t curve) {
    const Vector3 current = m_transforms[0].rotation;
    if (sameCharaAngles(current, target))
        return;
    if (seconds == 0.0f) {
        // The target itself, not the end of the short turn.
        m_rotCurve.clear();
        setRotation(target);
        return;
    }
    const Vector3 end(current.getX() + shortestAngle(current.getX(), target.getX()),
                      current.getY() + shortestAngle(current.getY(), target.getY()),
                      current.getZ() + shortestAngle(current.getZ(), target.getZ()));
    m_rotCurve.setCurveData(curve, current, end, seconds);
}

void Chara::setRotCurveWithoutSortRot(const Vector3& target, float seconds, int32_t curve) {
    const Vector3 current = m_transforms[0].rotation;
    if (sameCharaAngles(current, target))
        return;
    if (seconds == 0.0f) {
        m_rotCurve.clear();
        setRotation(target);
        return;
    }
    m_rotCurve.setCurveData(curve, current, target, seconds);
}

void Chara::setScaleCurve(const Vector3& target, float seconds, int32_t curve) {
    if (seconds == 0.0f) {
        m_scaleCurve.clear();
        setScale(target);
        return;
    }
    m_scaleCurve.setCurveData(curve, m_transforms[0].scale, target, seconds);
}

void Chara::setSpeedCurve(float target, float seconds, int32_t curve) {
    if (seconds == 0.0f) {
        m_speedCurve.clear();
        m_motion.setSpeed(target);
        return;
    }
    m_speedCurve.setCurveData(curve, m_motion.current().speed, target, seconds);
}

float Chara::shortestAngle(float current, float target) {
    constexpr float kTurn = 2.0f * kCharaPi;
    const float d = target - current;
    if (d < 0.0f)
        return d + kTurn > -d ? d : d + kTurn;
    if (d > 0.0f)
        return d < kTurn - d ? d : d - kTurn;
    return 0.0f;
}

// ---- carried characters ----

void Chara::attachNodeChara(ambrix::RenderManager* renderer, Chara* other, int32_t node) {
    if (other == nullptr || node < 0)
        return;
    if (renderer == nullptr)
        renderer = m_renderer;
    if (renderer == nullptr)
        return;
    other->addToRenderer(renderer);
    other->setVisible(true, nullptr);
    other->linkToCharacter(this, node);
    m_nodeCharas.push_back(other);
}

ambrix::AXEffectNode* Chara::getEffectNode(int32_t node) {
    if (node < 0)
        return nullptr;
    if (m_effectNode == nullptr) {
        m_effectNode = std::make_unique<ambrix::AXEffectNode>();
        m_effectNode->modelPointer = static_cast<ambrix::AXModelBase*>(this);
    }
    m_effectNode->modelObject = getCurrentModelObject();
    m_effectNode->attachment = uint32_t(node);
    return m_effectNode.get();
}

void Chara::addWeaponChara(Chara* chara, const WeaponEquipRecord* record) {
    if (chara == nullptr)
        return;
    m_weapons.push_back(chara);
    m_weaponRecords.push_back(record);
    if (m_firstWeapon == nullptr)
        m_firstWeapon = chara;
}

void Chara::returnCarriedCharas() {
    for (std::vector<Chara*>* list : {&m_nodeCharas, &m_weapons}) {
        std::vector<Chara*> carried;
        carried.swap(*list);
        for (Chara* chara : carried) {
            if (chara->getParent() == this)
                chara->unlink();
            if (chara->m_renderer != nullptr)
                chara->removeFromRenderer(chara->m_renderer);
            destroyChara(chara);
        }
    }
    m_weaponRecords.clear();
    m_firstWeapon = nullptr;
}

// ---- model changes ----

bool Chara::changeAddObjectAlt(int32_t first, int32_t last, int32_t) {
    constexpr int32_t kLastPart = 4;
    const bool wasSetUp = m_setupDone;
    const Vector3 position = m_transforms[0].translation;
    const Vector3 home = m_homePosition;
    const Vector3 rotation = m_transforms[0].rotation;
    const bool fading = m_colorCurve.isPlaying();
    if (first >= last || first < 0 || first > kLastPart || last < 0 || last > kLastPart)
        return false;
    if (wasSetUp) {
        releaseAll();
        completeSetup();
    }
    if (!wasSetUp)
        return true;
    m_transforms[2].rotation = Vector3(-90.0f * kCharaDegree, 0.0f, 0.0f);
    m_transforms[2].scale = getCharaSize(m_charaId);
    m_transforms[0].translation = position;
    m_homePosition = home;
    m_transforms[0].rotation = rotation;
    m_transforms.changed = true;
    if (!fading)
        setColor(m_color);
    return true;
}

// ---- release ----

void Chara::killTimelineEffects() {
    if (!m_timelineEffects.empty())
        m_timeline.killEffectsIn(m_timelineEffects);
}

void Chara::releaseAll() {
    m_motionPaused = false;
    m_colorParam.restoreColors();
    if (m_partParams != nullptr)
        m_partParams->reset();
    m_timeline.stop();
    killTimelineEffects();
    m_timelineEffects.clear();
    // The resident effects go with the character unless their manager is no longer its own.
    if (m_residentEffects.getManager() != nullptr && m_residentEffects.getManager() == getEffectManager())
        m_residentEffects.stopAll();
    m_residentEffects.unbind();
    m_effectNode.reset();
    detachAllChildren();
    detachFromParent();
    m_followNode.reset();
    freeEffectSlots();
    m_setupDone = false;
    m_drawEnabled = true;
    m_partsChange.fill(-1);
    // The attach groups stay: they were bound when the model was built, and a later user's build
    // of the same model does not bind them again.
    // Slot 2 carries the database's size and height offset, which the character keeps for its
    // next user.
    m_transforms[0].reset();
    m_transforms[1].reset();
    m_transforms.changed = true;
    setMover(nullptr);
    m_rotCurve.clear();
    m_scaleCurve.clear();
    m_colorCurve.clear();
    m_lookCurve.clear();
    m_speedCurve.clear();
    m_motionQueue.clear();
    m_motion.resetStates();
    m_motionSounds.clear();
    m_waitFlagA = m_waitFlagB = m_useSecondExec = false;
    m_fixed = false;
    m_scene = nullptr;
    for (ambrix::SubModelEntry& entry : m_subModels)
        entry.enabled = true;
    returnCarriedCharas();
    m_renderer = nullptr;
    // The cloth registry may already be gone at shut-down.
    if (SkinClothExtensionCore* cloth = SkinClothExtensionCore::getInstance())
        cloth->unregisterCharacter(this);
}

void Chara::stopCurves() {
    m_rotCurve.clear();
    m_scaleCurve.clear();
    m_colorCurve.clear();
    m_speedCurve.clear();
    m_lookCurve.clear();
}
