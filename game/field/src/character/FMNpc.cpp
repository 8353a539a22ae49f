// NPCs: construction from a placement, the walk and wait motions, the appearance from the people
// record and the parts configuration, the marker, the talk icon, the ground probe and the model
// resources around overlays.
#include "field/character/FMNpc.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include "ambrix/field/AXCollisionScene.h"
#include "core/gamemode/CurrentModeShortcuts.h"
#include "core/gamemode/FieldTransition.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaEffectSlot.h"
#include "event/chara/CharaRegistry.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/brain/FMBrainBase.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/data/FMDataNpcPartsConfigXml.h"
#include "field/data/FMDataNpcTables.h"
#include "field/effect/FMEffectCore.h"
#include "field/world/FMFieldSurroundings.h"
#include "field/mode/FMGlobal.h"
#include "field/world/FMStage.h"

namespace {

// Marker positions are in metres.
constexpr float kNpcMetres = 100.0f;
// The highest character id; carried characters beyond it are ignored.
constexpr int32_t kNpcMaxCharaId = 654;
constexpr int32_t kNpcWalkMotion = 11;
// How far below its origin the NPC's ground probe starts looking.
constexpr float kNpcProbeDepth = 100000.0f;
// The blend of the marker's motion when an event puts the NPC back at its marker.
constexpr float kNpcMarkerBlend = 1.0f;
// The first frame of a loaded model and the cloth's first step.
constexpr float kNpcFirstAnimation = 0.001f;
// The switchable parts: skirt (0, 1), shoes (5, 6, 7) and ribbon (8, 9, 10).
constexpr int32_t kNpcSkirtParts[] = {0, 1};
constexpr int32_t kNpcShoeParts[] = {5, 6, 7};
constexpr int32_t kNpcRibbonParts[] = {8, 9, 10};

vxgl::CScene* npcStageScene() {
    const FMStage* stage = FMGlobal::getStage();
    return stage != nullptr ? stage->scene : nullptr;
}

ambrix::RenderManager* npcStageRenderer() {
    const FMStage* stage = FMGlobal::getStage();
    return stage != nullptr ? stage->renderManager : nullptr;
}

Vector3 npcVector(const float (&v)[3]) { return Vector3(v[0], v[1], v[2]); }

} // namespace

FMNpc::FMNpc(int32_t charaId, int32_t b, int32_t brainMode, int32_t mapIndex, int32_t c, int32_t modelOption,
             const FMDataNpcOutput* placement, bool createNow)
    : FMICharacter(charaId, b, c, modelOption), m_startBrainMode(brainMode) {
    if (FieldTransition::getNpcBatchFlag() && charaId != 0 && !isCharaRegistered(charaId))
        m_builtInBatch = 1;
    if (placement != nullptr) {
        setNpcEntry(*placement);
        if (const FMDataNpcMgr* data = FMDataNpcMgr::getInstance()) {
            setNpcMarker(data->getMarker(mapIndex, placement->markerId));
            setNpcPeople(data->getNpcData(mapIndex, placement->peopleId));
        }
    }
    if (createNow) {
        createModel(charaId, -1, c, modelOption, false);
        createCollision(1.0f, 1.0f);
    }
    setBrainMode(brainMode, true);
}

// ---- frame ----

bool FMNpc::preUpdate(float dt) {
    m_frameStart = m_model != nullptr ? m_model->getPosition() : m_position;
    return preUpdateTracked(dt);
}

bool FMNpc::postUpdate(float dt) {
    // Measured from the start of the frame: an NPC without collision is moved in update already,
    // one with collision only when postUpdate reads its body back.
    const Vector3 before = m_frameStart;
    if (!FMICharacter::postUpdate(dt) || !isNeedMove())
        return true;
    const Vector3 after = m_model->getPosition();
    const float dx = after.getX() - before.getX();
    const float dz = after.getZ() - before.getZ();
    if (dx * dx + dz * dz == 0.0f) {
        // Blocked: the NPC waits where it stands until it can walk on.
        setMotion(0, -1, kWaitBlend, true, false);
        return true;
    }
    const FMBrainBase* brain = getBrain();
    // A brain without a marker motion walks in the walk motion.
    const int32_t walk = brain->getMoveMotionNo() >= 0 ? brain->getMoveMotionNo() : kNpcWalkMotion;
    setMotion(walk, brain->getMoveMotionIndex(), kWalkBlend, true, false);
    setPlaySpeed(1.0f);
    return true;
}

void FMNpc::updateVisibility(float dt, const Vector3& cameraEye, float farSquared) {
    const FMBrainBase* brain = getBrain();
    if (brain != nullptr && (brain->isNeedMove() || brain->isAlwaysMove())) {
        // A walking NPC stays visible wherever the camera is.
        m_inView = true;
        return;
    }
    FMICharacter::updateVisibility(dt, cameraEye, farSquared);
}

void FMNpc::createCollision(float radiusScale, float heightScale) {
    FMICharacter::createCollision(radiusScale, heightScale);
    if (ambrix::AXCollisionBody* body = getCollisionBody()) {
        const FMBrainBase* brain = getBrain();
        const bool alwaysMove = brain != nullptr && brain->isAlwaysMove();
        body->setUserValue(alwaysMove ? 0 : 1);
    }
}

bool FMNpc::castRay(const ambrix::AXCollisionRay& ray, ambrix::AXCollisionHit& hit) {
    hit = ambrix::AXCollisionHit{};
    const FMBrainBase* brain = getBrain();
    if (brain == nullptr || !brain->isNeedMove())
        return false;
    const Vector3 origin = ray.start;
    hit.position = Vector3(origin.getX(), origin.getY() - kNpcProbeDepth, origin.getZ());
    bool found = false;
    float terrain = 0.0f;
    Vector3 normal(0.0f, 1.0f, 0.0f);
    if (FMFieldSurroundings::get().getTerrainHeight(origin.getX(), origin.getZ(), terrain, normal) &&
        terrain >= hit.position.getY()) {
        hit.position.y() = terrain;
        hit.normal = normal;
        found = true;
    }
    ambrix::AXCollisionScene* scene = getCollisionScene();
    if (scene != nullptr) {
        std::vector<ambrix::AXCollisionBody*> bodies;
        scene->collectCell(bodies, origin);
        for (ambrix::AXCollisionBody* body : bodies) {
            if (body == nullptr || !body->isFloor() || body == getCollisionBody())
                continue;
            const ambrix::AXCollisionHit floor = scene->castRay(ray, kNpcProbeDepth, body->getGroup());
            if (floor.hit == 0 || floor.object != body->getObject() || floor.position.getY() <= hit.position.getY())
                continue;
            hit.position.y() = floor.position.getY();
            hit.normal = floor.normal;
            hit.object = floor.object;
            found = true;
        }
    }
    hit.hit = found ? 1 : 0;
    return found;
}

// ---- model ----

void FMNpc::peopleMotion(int32_t& motion, int32_t& sub) const {
    const FMDataNpcPeople* people = getNpcPeople();
    motion = people != nullptr ? people->initMotNo : 0;
    sub = people != nullptr ? people->motIdx : -1;
}

void FMNpc::attachToScene(bool keepColour) {
    if (m_model == nullptr)
        return;
    if (!m_attached.load()) {
        if (getNpcPeople() != nullptr) {
            int32_t motion = 0, sub = -1;
            peopleMotion(motion, sub);
            m_model->m_motion.loadEntry(motion, sub, false);
        }
        m_model->load(npcStageScene());
        if (!keepColour) {
            m_model->setColor(Vector4(0.3f, 0.3f, 0.3f, 1.0f));
            m_model->fadeColor(Vector4(1.0f, 1.0f, 1.0f, 1.0f), 0.2f, 0);
        }
    }
    m_model->completeSetup();
    applyAppearance();
    attachCarriedObject();
    attachResidentEffect();
    m_attached.store(true);
}

void FMNpc::onModelLoaded() {
    if (getBrain() == nullptr)
        setBrainMode(BRAIN_MODE_NPC, true);
    int32_t motion = 0, sub = -1;
    const FMDataNpcMarker* marker = getNpcMarker();
    if (getNpcEntry() != nullptr && marker != nullptr) {
        setRotation(Vector3(0.0f, marker->rotateY * kFieldDegToRad, 0.0f));
        peopleMotion(motion, sub);
    }
    setMotion(motion, sub, 0.0f, true, true);
    setRandomMotion();
    if (m_model != nullptr) {
        m_model->animateIfActive(kNpcFirstAnimation);
        m_model->updateCloth(nullptr);
        if (ambrix::RenderManager* renderer = npcStageRenderer())
            m_model->addToRenderer(renderer);
    }
    resetColor();
    updateTalkIcon(true);
    giveFixedByte();
}

void FMNpc::giveFixedByte() {
    const FMDataNpcPeople* people = getNpcPeople();
    if (people != nullptr && m_model != nullptr)
        m_model->setFixed(people->rigor);
}

void FMNpc::applyAppearance() {
    const FMDataNpcPeople* people = getNpcPeople();
    if (people == nullptr || m_model == nullptr)
        return;
    FMDataNpcPartsConfig config;
    config.skirt = config.shoes = config.tear = config.ribbon = config.attachGlasses = 0;
    config.hairColor = config.skinColor = Vector4(-1.0f, -1.0f, -1.0f, 0.0f);
    const FMDataNpcPartsConfigXml* table = FMDataNpcPartsConfigXml::getInstance();
    if (const FMDataNpcPartsConfig* row = table != nullptr ? table->getPartsConfig(people->partsConfig) : nullptr)
        config = *row;
    auto colourOf = [](const Vector4& c) { return Vector3(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f); };
    if (config.hairColor[0] >= 0.0f && config.hairColor[1] >= 0.0f && config.hairColor[2] >= 0.0f)
        m_model->getColorParam().setColor1(colourOf(config.hairColor));
    if (config.skinColor[0] >= 0.0f && config.skinColor[1] >= 0.0f && config.skinColor[2] >= 0.0f)
        m_model->getColorParam().setColor2(colourOf(config.skinColor));

    for (int32_t part : kNpcSkirtParts)
        m_model->setSubModelVisible(false, part);
    m_model->setSubModelVisible(true, config.skirt == 1 ? 1 : 0);

    for (int32_t part : kNpcShoeParts)
        m_model->setSubModelVisible(false, part);
    switch (config.shoes) {
    case -1: break;
    case 0: m_model->setSubModelVisible(true, 5); break;
    case 1: m_model->setSubModelVisible(true, 6); break;
    case 2: m_model->setSubModelVisible(true, 7); break;
    default:
        m_model->setSubModelVisible(true, 5);
        if (m_model->isSubModelEnabled(5))
            m_model->setSubModelVisible(true, 7);
        break;
    }

    for (int32_t part : kNpcRibbonParts)
        m_model->setSubModelVisible(false, part);
    switch (config.ribbon) {
    case -1: break;
    case 1: m_model->setSubModelVisible(true, 9); break;
    case 2: m_model->setSubModelVisible(true, 10); break;
    default: m_model->setSubModelVisible(true, 8); break;
    }

    if (config.attachGlasses >= 1 && config.attachGlasses <= kGlassesKinds &&
        !hasChild(kFirstGlasses + config.attachGlasses - 1))
        attachAccessory(kFirstGlasses + config.attachGlasses - 1, kHeadNode, Vector3(0.0f, 0.0f, 0.0f),
                        Vector3(0.0f, 0.0f, 0.0f));
}

bool FMNpc::hasChild(int32_t charaId) const {
    for (const Chara* child : m_model->getChildCharas())
        if (child->getCharaId() == charaId)
            return true;
    return false;
}

void FMNpc::attachAccessory(int32_t charaId, const char* node, const Vector3& offset, const Vector3& rotation) {
    Chara* accessory = ::createChara(charaId, npcStageScene());
    if (accessory == nullptr)
        return;
    m_model->attachChild(accessory);
    accessory->linkToCharacter(m_model, m_model->findNodeIndex(node));
    accessory->setPosition(offset);
    accessory->setRotation(rotation);
    accessory->setScale(Vector3(1.0f, 1.0f, 1.0f));
    accessory->setVisible(true, nullptr);
}

void FMNpc::attachCarriedObject() {
    const FMDataNpcPeople* people = getNpcPeople();
    if (people == nullptr || m_model == nullptr || people->attachChara < 0 || people->attachChara > kNpcMaxCharaId ||
        hasChild(people->attachChara))
        return;
    attachAccessory(people->attachChara, people->attachOid.c_str(), npcVector(people->offset),
                    npcVector(people->rotation) * kFieldDegToRad);
}

void FMNpc::attachResidentEffect() {
    const FMDataNpcPeople* people = getNpcPeople();
    if (people == nullptr || m_model == nullptr || people->effNo < 0 || FMEffectCore::getInstance() == nullptr ||
        people->effIndex < 0)
        return;
    CharaEffectParams params;
    params.number = people->effNo;
    params.mode = -1;
    params.position = npcVector(people->effOffset);
    params.scale = npcVector(people->effScale);
    params.colour = Vector4(people->effColor[0], people->effColor[1], people->effColor[2], 0.0f);
    params.automatic = true;
    m_model->addNodeEffect(people->effIndex, m_model->getEffectManager(), &params);
}

// ---- marker, talk, resources ----

void FMNpc::placeAtMarker() {
    const FMDataNpcMarker* marker = getNpcMarker();
    if (marker == nullptr)
        return;
    Vector3 position = npcVector(marker->pos) * kNpcMetres;
    position.y() = getGroundHeight(position, false);
    setPosition(position);
    setRotation(Vector3(0.0f, marker->rotateY * kFieldDegToRad, 0.0f));
    int32_t motion = 0, sub = -1;
    peopleMotion(motion, sub);
    setMotion(motion, sub, kNpcMarkerBlend, true, false);
}

bool FMNpc::updateTalkIcon(bool force) {
    if (!force && !m_modelReady)
        return false;
    const FMDataNpcOutput* placement = getNpcEntry();
    const FMDataNpcMgr* data = FMDataNpcMgr::getInstance();
    const FMDataNpcMessage* message =
        placement != nullptr && data != nullptr ? data->getMessage(placement->messageId) : nullptr;
    // Whether the person talks comes from its message record, the same record a talk opens; the
    // start conditions' kinds 12/13 are not asked, so the icon never promises a talk that has no text.
    const bool talks = message != nullptr && message->firstMessage != -1;
    if (m_model == nullptr)
        return false;
    FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore();
    if (advertise == nullptr)
        return false;
    if (talks)
        return advertise->showCharacterIcon(getMapSymbol(), kTalkIconKind, this) != nullptr;
    advertise->hideCharacterIcon(getMapSymbol());
    return false;
}

void FMNpc::unloadModelResources() {
    if (!m_modelReady || m_model == nullptr || !isCharaRegistered(m_model->getCharaId()))
        return;
    // Only a running event sets the model up again first; the field-map camera, which the field
    // has on every map, does not.
    if (isEventRunning())
        attachToScene(true);
    if (FMBrainBase* brain = getBrain())
        brain->setState(0);
    m_fadeState = FADE_STATE_UNDECIDED;
    m_fadeMove.setValue(1.0f);
    // The reset only lets go of the carried characters; the glasses and the carried object are
    // the NPC's own, so they are given back here rather than left standing where they hung.
    releaseChildModels();
    // The reset also takes the model back to the origin and out of its renderer's bookkeeping; a
    // standing NPC's frames never place it again, so it keeps where it stands and what draws it.
    const Vector3 position = m_model->getPosition();
    const Vector3 rotation = m_model->getRotation();
    const Vector3 scale = m_model->getScale();
    ambrix::RenderManager* renderer = m_model->getRenderer();
    m_model->releaseAll();
    m_model->setPosition(position);
    m_model->setRotation(rotation);
    m_model->setScale(scale);
    if (renderer != nullptr)
        m_model->addToRenderer(renderer);
    m_model->clearLook();
    m_model->getNodeTransforms().clear();
}

void FMNpc::reloadModelResources() {
    if (!m_modelReady || m_model == nullptr || !isCharaRegistered(m_model->getCharaId()))
        return;
    m_model->completeSetup();
    m_model->load(npcStageScene());
    // The reset of the unload took the NPC's dress with it (parts, glasses, carried object,
    // resident effect, cloth registration and fixed byte); it is put on again from the records.
    m_model->resetDefaultMeshGroups();
    m_model->registerClothObjects();
    applyAppearance();
    attachCarriedObject();
    attachResidentEffect();
    giveFixedByte();
    setMotion(0, -1, 0.0f, true, true);
}
