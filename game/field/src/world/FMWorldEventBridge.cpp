// The field world's side of its event executor.
#include "field/world/FMWorldEventBridge.h"

#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/env/EnvData.h"
#include "ambrix/env/EnvironmentApplication.h"
#include "ambrix/render/RenderManager.h"
#include "camera/Camera.h"
#include "core/event/EventManager.h"
#include "data/story/DungeonData.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaRegistry.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMCore.h"
#include "field/effect/FMEffectCore.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMWorld.h"
#include "field/sky/FMSkyManager.h"
#include "field/dungeon/FMDungeonSetup.h"
#include "field/dungeon/FMGimmickServices.h"
#include "menu/MissionManager.h"
#include "save/party/UserDataParty.h"
#include "vxgl/system/Log.h"

namespace {

// Character 0 is the player; others are looked up by character id.
FMICharacter* findFieldCharacter(int32_t character) {
    // A missing character core and a negative id both give null, so callers have one pointer to
    // test. Id 0 is answered by the player slot and never reaches the id search.
    FMCharacterCore* core = FMGlobal::getCharacterCore();
    if (core == nullptr || character < 0)
        return nullptr;
    return character == 0 ? core->getPlayer() : core->findByCharaId(character);
}

// The stage the executor's light commands change; the world always has one.
FMStage& stageOf(FMWorld& world) { return *world.getStage(); }

// Passes a missing stage on as null, unlike stageOf, which dereferences it. The environment
// methods below test this result before they touch the parameter block.
ambrix::RenderManager* renderManagerOf(const FMWorld& world) {
    const FMStage* stage = world.getStage();
    return stage != nullptr ? stage->renderManager : nullptr;
}

// The 18 shadow values are the environment's shadow-map block in its order.
static_assert(sizeof(ambrix::EnvShadowMap) == sizeof(EventShadowValues));

// Copies only the lights the record has room for, so the block must hold at least that many
// parallel lights. The fields change names on the way: azimuth becomes horizontal and extension
// becomes kind. The fourth colour component is filled with 0, since only three are read from the
// block.
void readEnvironmentRecord(const ambrix::EnvData& block, FMEnvironmentRecord& out) {
    for (size_t i = 0; i < out.lights.size(); ++i) {
        const ambrix::EnvDataParallelLight& light = block.parallelLights[i];
        out.lights[i].color = Vector4(light.color[0], light.color[1], light.color[2], 0.0f);
        out.lights[i].elevation = light.elevation;
        out.lights[i].horizontal = light.azimuth;
        out.lights[i].kind = light.extension;
    }
    // A raw copy, so the two layouts must agree field by field. The assert above checks only the
    // size; swapping two shadow fields of equal size would still compile and mix up the values.
    std::memcpy(out.shadow.data(), &block.shadowMap, sizeof(block.shadowMap));
}

// The inverse of readEnvironmentRecord. It touches only the lights and the shadow block, so
// everything else in the live block keeps its value. A change made to a light colour's fourth
// component is dropped here.
void writeEnvironmentRecord(const FMEnvironmentRecord& record, ambrix::EnvData& block) {
    for (size_t i = 0; i < record.lights.size(); ++i) {
        ambrix::EnvDataParallelLight& light = block.parallelLights[i];
        for (int c = 0; c < 3; ++c)
            light.color[c] = record.lights[i].color[c];
        light.elevation = record.lights[i].elevation;
        light.azimuth = record.lights[i].horizontal;
        light.extension = record.lights[i].kind;
    }
    // The cast to void* marks the byte-wise overwrite of a class object as intended, which
    // compilers may otherwise warn about.
    std::memcpy(static_cast<void*>(&block.shadowMap), record.shadow.data(), sizeof(block.shadowMap));
}

} // namespace

int32_t FMWorldEventBridge::getFieldMapNumber() const { return m_world.getFieldMapId(); }

void FMWorldEventBridge::changeFieldMap(int32_t map) { m_world.loadMapAtEntry(map); }

// Despite the name, this raises two requests on the world, one for the music and one for the
// ambient sound.
void FMWorldEventBridge::clearMapChangeFlags() {
    m_world.keepBgmOnce();
    m_world.keepAmbientOnce();
}

// The map's characters stand anew; the plain reset holds the new enemies while an event is queued.
void FMWorldEventBridge::resetNpcsAndEnemies(bool sync) {
    // Done on both paths, and before the world replaces the characters.
    releaseIdleMotionsOfAllCharas();
    if (sync)
        m_world.rebuildCharacters();
    else
        m_world.respawnCharacters();
}

void FMWorldEventBridge::setMapVisible(int32_t group, bool visible, bool store) {
    m_world.setMapVisible(group, visible, store);
}

// Every object that carries the group key gets the same range and speed. The result is true when
// at least one object was found, so an unknown group and a missing field both give false.
bool FMWorldEventBridge::startGroupAnimation(int32_t group, float start, float end, float speed, bool flag,
                                             bool loop) {
    const FMStage* stage = m_world.getStage();
    const ambrix::AXField* field = stage != nullptr ? stage->getField() : nullptr;
    if (field == nullptr)
        return false;
    std::vector<ambrix::AXFieldObject*> objects;
    field->findObjectsByKey(group, objects);
    for (ambrix::AXFieldObject* object : objects) {
        // The range is set before the replay, so the restarted motion runs with the new start, end
        // and speed.
        object->setMotionRange(start, end, speed, flag ? 1 : 0, loop);
        object->replayMotion();
    }
    return !objects.empty();
}

void FMWorldEventBridge::setCurrentMission(int32_t mission) {
    if (MissionManager* missions = MissionManager::getInstance())
        missions->setCurrentMission(mission);
}

// The run of the dungeon set is built into the world's record and its floors' gimmicks replace the
// current ones; refused data leaves the record empty and is reported.
void FMWorldEventBridge::enterDungeonRecord(int32_t dungeon, int32_t mission) {
    // A reference to the world's own record, so the build below writes straight into it and not
    // into a copy.
    FMDungeonSetup& setup = m_world.getDungeonSetup();
    std::string failure;
    bool built = buildDungeonRun(setup, mission, dungeon, &failure);
    const auto load = fieldGimmickServices().loadDungeonGimmicks;
    // The gimmicks load only after a successful build. With no loader installed, the built run
    // stands as it is. If the loader refuses, the run already built is cleared again, so a run
    // never stays without the gimmicks it asked for.
    if (built && load != nullptr && !load(setup, nullptr, &failure)) {
        setup.clear();
        built = false;
    }
    if (!built)
        debugPrintf("field: the event's dungeon entry has no run: %s\n", failure.c_str());
}

void FMWorldEventBridge::setReturnMap(int32_t map) { m_world.setReturnMap(map); }

void FMWorldEventBridge::setInDungeon(bool inDungeon) { m_world.setInDungeon(inDungeon); }

void FMWorldEventBridge::resetPartyModifiers() { UserDataParty::clearTempUpParams(); }

// The leading :: picks the free function. Without it the name would find this method, which takes
// no argument.
void FMWorldEventBridge::setDungeonStateFlag() { ::setDungeonStateFlag(1); }

// The encounter record is left pending on the world even when no field mode exists; only the
// repeat request depends on the mode.
void FMWorldEventBridge::requestEncounter(int32_t encountRecord) {
    if (FMCore* mode = FMCore::getInstance())
        mode->setRepeat(true);
    m_world.setPendingEncounterRecord(encountRecord);
}

void FMWorldEventBridge::setModeEventFlag() {
    if (FMCore* mode = FMCore::getInstance())
        mode->setEventFlag();
}

// Every enemy, then every NPC with its balloon.
void FMWorldEventBridge::deleteAllCharacters() {
    if (FMCharacterCore* core = FMGlobal::getCharacterCore()) {
        core->removeAllEnemies();
        core->removeAllNpcs();
    }
}

void FMWorldEventBridge::stopEnemies(bool stop) {
    if (FMCharacterCore* core = FMGlobal::getCharacterCore())
        core->setEnemiesWaiting(stop);
}

// False means that nothing was changed, either because the character was not found or because it
// has no model at the moment.
bool FMWorldEventBridge::setCharacterShadow(int32_t character, bool show) {
    const FMICharacter* found = findFieldCharacter(character);
    Chara* model = found != nullptr ? found->getModel() : nullptr;
    if (model == nullptr)
        return false;
    model->setShadowDisplay(show);
    return true;
}

// On false, out keeps what the caller had in it; the other position and rotation queries do the
// same.
bool FMWorldEventBridge::getCharacterPosition(int32_t character, Vector3& out) const {
    const FMICharacter* found = findFieldCharacter(character);
    if (found == nullptr)
        return false;
    out = found->getPosition();
    return true;
}

// Scripts ask for the rotation in degrees; the field keeps radians.
bool FMWorldEventBridge::getCharacterRotation(int32_t character, Vector3& out) const {
    const FMICharacter* found = findFieldCharacter(character);
    if (found == nullptr)
        return false;
    // Scales all three components, so a turn of pi/2 is reported as 90.
    out = found->getRotation() * (180.0f / std::numbers::pi_v<float>);
    return true;
}

// Where the character's event model stands on its move: the running mover's position, else the
// model's own (the model follows its mover each frame, so it holds where the last move ended).
bool FMWorldEventBridge::getCharacterMovePosition(int32_t character, Vector3& out) const {
    // Reads the event model and not the field character, so a character without a model fails here
    // although getCharacterPosition still answers for it.
    const FMICharacter* found = findFieldCharacter(character);
    const Chara* model = found != nullptr ? found->getModel() : nullptr;
    if (model == nullptr)
        return false;
    out = model->getMover() != nullptr ? model->getMover()->getPosition() : model->getPosition();
    return true;
}

// Takes the joint's position plus the offset through the camera's view-projection matrix and
// divides by the fourth component. A clip result of (2, 1, 3, 4) gives (0.5, 0.25, 0.75). These
// are normalized device coordinates, not pixels.
bool FMWorldEventBridge::projectCharacterJoint(int32_t character, int32_t joint, const Vector3& offset,
                                               Vector3& projected) const {
    const FMICharacter* chara = findFieldCharacter(character);
    const FMFieldCamera* fieldCamera = m_world.getFieldCamera();
    Camera* camera = fieldCamera != nullptr ? fieldCamera->getCamera() : nullptr;
    if (chara == nullptr || camera == nullptr)
        return false;
    Vector4 clip;
    Matrix4::transformVector4(&clip, camera->getViewProjection(),
                              Vector4::fromPoint(chara->getJointPosition(joint) + offset));
    // A point in the camera's plane has no projection.
    if (clip[3] == 0.0f)
        return false;
    projected = Vector3(clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]);
    return true;
}

// Refreshes the bridge's own record from the render manager and hands it out for editing;
// applyEnvironment later writes that same record back. A second call between the two overwrites
// the edits.
FMEnvironmentRecord& FMWorldEventBridge::getLiveEnvironment() {
    const ambrix::RenderManager* manager = renderManagerOf(m_world);
    const ambrix::EnvData* live = manager != nullptr ? manager->getEnvironmentParamBlock() : nullptr;
    // Reset first, so that without a live block the caller gets default values and not those of an
    // earlier call.
    m_environment = FMEnvironmentRecord{};
    if (live != nullptr)
        readEnvironmentRecord(*live, m_environment);
    return m_environment;
}

// The returned pointer refers to a member that the next successful call overwrites, so copy the
// values if they must last longer.
const FMEnvironmentRecord* FMWorldEventBridge::getSkyEnvironment() const {
    const ambrix::RenderManager* manager = renderManagerOf(m_world);
    const ambrix::AXResourceEnv* resource = manager != nullptr ? manager->getEnvironmentResource() : nullptr;
    const FMSkyManager* sky = m_world.getSkyManager();
    const int32_t skyId = sky != nullptr ? sky->getSkyId() : -1;
    if (resource == nullptr || skyId < 0 || skyId >= ambrix::kEnvWeathers * ambrix::kEnvTimesOfDay)
        return nullptr;
    // The sky id counts through the weathers first and then the times of day. If there were 4
    // weathers, id 9 would be weather 9 % 4 = 1 at time 9 / 4 = 2. The range test above keeps both
    // indices inside the table.
    readEnvironmentRecord(resource->presets[skyId % ambrix::kEnvWeathers][skyId / ambrix::kEnvWeathers],
                          m_skyEnvironment);
    return &m_skyEnvironment;
}

// Writes whatever the record holds now, so call getLiveEnvironment first and edit its result.
// Without a live block nothing happens.
void FMWorldEventBridge::applyEnvironment() {
    ambrix::RenderManager* manager = renderManagerOf(m_world);
    ambrix::EnvData* live = manager != nullptr ? manager->getEnvironmentParamBlock() : nullptr;
    if (live == nullptr)
        return;
    writeEnvironmentRecord(m_environment, *live);
    // The block is changed before this call because the render manager is brought up to date from
    // it. The manager needs no test of its own: a live block can only have come from one.
    ambrix::applyEnvironment(manager->getEnvironmentResource(), manager);
}

const FMStage& FMWorldEventBridge::getLoadedStage() const { return *m_world.getStage(); }

Vector4 FMWorldEventBridge::getFieldColor() const { return m_world.getStage()->fieldColor; }

void FMWorldEventBridge::setFieldColor(const Vector4& color) {
    FMStage& stage = stageOf(m_world);
    // A running colour curve is stopped first, as it could otherwise replace the fixed colour set
    // next.
    stage.stopFieldColorCurve();
    stage.setFieldColor(color);
}

// Hands out the stage's own curve, so changes act on the stage directly. The reference must not
// outlive the stage, and setFieldColor stops the curve.
ambrix::AXCurve<Vector4>& FMWorldEventBridge::getFieldColorCurve() { return stageOf(m_world).fieldColorCurve; }

// The light commands change the scene's lights; the stage's loaded values, which the restore
// commands read, stay as the map gave them.
void FMWorldEventBridge::setScattering(const FMScatteringBlock& block) { stageOf(m_world).setSceneScattering(block); }

void FMWorldEventBridge::setDirectionalLight(int32_t index, const Vector3& direction, const Vector4& color) {
    stageOf(m_world).setSceneDirectional(index, direction, color);
}

void FMWorldEventBridge::setAmbientColor(const Vector4& color) { stageOf(m_world).setSceneAmbient(color); }

void FMWorldEventBridge::setCharaLightDir(const Vector3& direction) { stageOf(m_world).setSceneCharaLightDir(direction); }

void FMWorldEventBridge::setRimLightDir(const Vector3& direction) { stageOf(m_world).setSceneRimLightDir(direction); }

// A static call that needs no stage: the list of point lights is shared, and this one light takes
// the place of its contents.
void FMWorldEventBridge::setOnlyPointLight(const FMEventPointLight& light) {
    FMStage::replaceListedPointLights(light.position, light.range, light.color);
}

// The type is lost in the return value, so the caller must cast back to exactly the pointer type
// the effect core returns. Null when the mode, its effect core or the manager is absent.
void* FMWorldEventBridge::getEffectManager() {
    FMCore* mode = FMCore::getInstance();
    FMEffectCore* effects = mode != nullptr ? mode->getEffectCore() : nullptr;
    return effects != nullptr ? static_cast<void*>(effects->getEffectManager()) : nullptr;
}

// ---- the feeling gauge ----

namespace {

// Looked up anew for each command, so no pointer is kept across a change of the notices. While
// there is no gauge, the three commands below do nothing.
FMFieldFeeling* noticesFeeling() {
    FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore();
    return notices != nullptr ? notices->getFeeling() : nullptr;
}

} // namespace

void FMWorldEventBridge::showFeeling(int32_t flagIndex) {
    if (FMFieldFeeling* feeling = noticesFeeling())
        feeling->showSlot(flagIndex);
}

void FMWorldEventBridge::addFeeling(int32_t amount) {
    if (FMFieldFeeling* feeling = noticesFeeling())
        feeling->add(amount);
}

void FMWorldEventBridge::hideFeeling() {
    if (FMFieldFeeling* feeling = noticesFeeling())
        feeling->hide();
}
