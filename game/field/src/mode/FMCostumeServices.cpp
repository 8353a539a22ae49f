// The field's part of the costume screen.
#include "field/mode/FMCostumeServices.h"

#include "ambrix/env/EnvironmentApplication.h"
#include "ambrix/field/AXField.h"
#include "camera/Camera.h"
#include "camera/effect/PostEffectManager.h"
#include "core/gamemode/GameModeManager.h"
#include "event/chara/Chara.h"
#include "field/character/FMCharacterCore.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMStage.h"
#include "field/world/FMWorld.h"
#include "menu/costume/preview/CostumePreview.h"

namespace {

// The player's motion while the costume screen puts it back: motion 0, looping, forced.
constexpr int32_t kRestoreMotion = 0;

} // namespace

// Tells whether the character core is registered. destroyPlayer, destroyNpcs, recreatePlayer and
// createNpcs all work through that core and do nothing while it is null.
bool FMCostumeServices::hasCharacterCore() { return FMGlobal::getCharacterCore() != nullptr; }

// Takes the snapshot that recreatePlayer and restorePlayer consume. Both the player and its model
// must exist; otherwise it returns false before the first write, so the caller's state keeps its
// old values.
bool readFieldPlayerState(costume::CostumePlayerState& state) {
    const FMICharacter* player = FMGlobal::getPlayer();
    const Chara* model = player != nullptr ? player->getModel() : nullptr;
    if (model == nullptr)
        return false;
    state.charaId = model->getCharaId();
    state.position = player->getPosition();
    state.rotation = player->getRotation();
    state.motionTag = player->getMotionTag();
    state.motionNumber = player->getMotionVariation();
    // The speed comes from the model, while recreatePlayer hands it back through the character's
    // setPlaySpeed.
    state.motionSpeed = model->getMotionSpeed();
    return true;
}

void FMCostumeServices::releasePlayerMotions() {
    if (const FMICharacter* player = FMGlobal::getPlayer(); player != nullptr && player->getModel() != nullptr)
        player->getModel()->releaseMotions();
}

void FMCostumeServices::destroyPlayer() {
    if (FMCharacterCore* core = FMGlobal::getCharacterCore())
        core->destroyPlayer();
}

void FMCostumeServices::destroyNpcs() {
    if (FMCharacterCore* core = FMGlobal::getCharacterCore())
        core->removeAllNpcs();
}

// createPlayer is given only the character id, so place, motion and speed have to be applied to
// the new player afterwards. Without a core or a created player the state goes unused.
void FMCostumeServices::recreatePlayer(const costume::CostumePlayerState& state) {
    FMCharacterCore* core = FMGlobal::getCharacterCore();
    FMICharacter* player = core != nullptr ? core->createPlayer(state.charaId) : nullptr;
    if (player == nullptr)
        return;
    player->setPosition(state.position);
    player->setRotation(state.rotation);
    player->setMotion(state.motionTag, state.motionNumber, 0.0f, true, true);
    player->setPlaySpeed(state.motionSpeed);
}

void FMCostumeServices::createNpcs() {
    // The map is looked up at the time of the call, so the NPCs belong to whichever map is current
    // then.
    if (FMCharacterCore* core = FMGlobal::getCharacterCore())
        core->createNpcsForMap(getCurrentFieldMapId(), 0);
}

// Puts the existing player back instead of creating one. Only the position and rotation of the
// state are used; its motion and speed are ignored in favour of kRestoreMotion. A player without a
// model still counts as restored.
bool FMCostumeServices::restorePlayer(const costume::CostumePlayerState& state) {
    FMICharacter* player = FMGlobal::getPlayer();
    if (player == nullptr)
        return false;
    player->setPosition(state.position);
    player->setRotation(state.rotation);
    // The release comes before setMotion so that it hits the old motions and not the one started
    // next.
    if (Chara* model = player->getModel())
        model->releaseMotions();
    player->setMotion(kRestoreMotion, -1, 0.0f, true, true);
    return true;
}

void FMCostumeServices::updateWorld(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
}

// Hooks the field up to its stage's render manager again: glow, attachment, environment,
// post-effect camera, then resources and shader binding. Without a stage or field nothing is
// touched.
void restoreCostumeFieldScene() {
    FMStage* stage = FMGlobal::getStage();
    ambrix::AXField* field = stage != nullptr ? stage->getField() : nullptr;
    if (field == nullptr)
        return;
    ambrix::RenderManager* renderManager = stage->getRenderManager();
    stage->applyGlowSettings();
    field->attachToRenderManager(renderManager);
    // Without an environment of its own the manager's block in force is handed out again.
    ambrix::applyEnvironment(stage->getEnvironmentResource(), renderManager);
    const GameModeManager* modes = getGameModeManager();
    PostEffectManager* postEffects = modes != nullptr ? modes->getPostEffectManager() : nullptr;
    const FMFieldCamera* camera = FMGlobal::getFieldCamera();
    // A missing manager or camera skips only this step; the rebinding below still runs.
    if (postEffects != nullptr && camera != nullptr && camera->getCamera() != nullptr)
        postEffects->setCamera(camera->getCamera());
    field->rebindRenderResources(renderManager);
    if (ambrix::AXFieldShaderBinding* binding = field->getShaderBinding())
        binding->rebind();
}

void installFieldCostumeServices(bool install) {
    // Static because the pointer registered below must stay valid after this function returns.
    static FMCostumeServices services;
    setCostumeFieldServices(install ? &services : nullptr);
    costume::setCostumePlayerReader(install ? &readFieldPlayerState : nullptr);
    CostumePreview::setFieldSceneRestorer(install ? &restoreCostumeFieldScene : nullptr);
}
