// The forced encounter state.
#include "field/battle/FMStateGimmickForceEncount.h"

#include <vector>

#include "battle/flow/setup/BtlReturn.h"
#include "camera/CameraCFieldMap.h"
#include "core/gamemode/FieldTransition.h"
#include "data/sound/SoundUtil.h"
#include "event/Contrast.h"
#include "event/EventCheck.h"
#include "event/EventCmdArgList.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMCore.h"
#include "field/camera/FMCameraServices.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/character/FMPlayer.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/battle/FMBattleStart.h"
#include "field/battle/FMFieldBattleLog.h"
#include "field/dungeon/FMGimmickServices.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Runs a forced battle from the field as a small mode machine: battle start, battle result and,
// after a win, the kill event, after which the state is done. initialize has to run before the
// first update, because it creates the result object that the start mode hands to the battle and
// the result mode reads. It also records the enemy's position, field id and character number and
// the camera yaw, so that later steps can do without the enemy pointer. Enemies are set waiting
// there and released in the destructor, whichever way the battle ended.
constexpr int32_t kForceGameOverFlag = 5;
constexpr int32_t kForceVoiceChannel = 1;
constexpr uint32_t kSetBrainModeCommand = 0x71000009u; // ECT_FIELDMAP_CHARA_SET_BRAIN_MODE

void standStill(FMICharacter* character) {
    if (character != nullptr)
        character->setMotion(0, -1, 0.0f, true, true);
}

void sendDefaultBrainMode(int32_t charaNo) {
    // The arguments have the shape of an event script command: the command, the character number,
    // the brain mode, then ECT_END to close the list.
    if (FMCore* mode = FMCore::getInstance())
        mode->acceptEventCommand(
            EventCmdArgList({kSetBrainModeCommand, uint32_t(charaNo), uint32_t(BRAIN_MODE_DEFAULT), ECT_END}));
}

} // namespace

FMStateGimmickForceEncount::FMStateGimmickForceEncount()
    : m_runner(std::make_unique<UtilMode<FMStateGimmickForceEncount>>(this)) {
    using S = FMStateGimmickForceEncount;
    // Modes 0 and 1 (the first strike and the start of an ordinary encounter) are not used here.
    m_runner->addMode(&S::enterUnused, nullptr, nullptr);
    m_runner->addMode(&S::enterUnused, nullptr, nullptr);
    // A mode's number is its place in this sequence, so battle start must stay third as mode 2,
    // with the result as 3 and the kill event as 4, to match the MODE_ constants given to
    // changeMode.
    m_runner->addMode(&S::enterBattleStart, &S::updateBattleStart, nullptr);
    m_runner->addMode(&S::enterBattleResult, &S::updateBattleResult, nullptr);
    m_runner->addMode(&S::enterKillEvent, &S::updateKillEvent, nullptr);
    m_runner->setHooks(nullptr, nullptr, nullptr, &S::draw);
}

FMStateGimmickForceEncount::~FMStateGimmickForceEncount() {
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->setEnemiesWaiting(false);
    // Both brains are reset by character number, not by pointer, since the enemy may already have
    // been removed when the state is destroyed.
    sendDefaultBrainMode(UserDataEvent::getFlagValue4());
    sendDefaultBrainMode(m_enemyCharaNo);
}

void FMStateGimmickForceEncount::initialize() {
    m_result = std::make_unique<BtlReturn>();
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->setEnemiesWaiting(true);
    // Without an enemy the field id keeps its initial value; enterBattleResult searches only for
    // ids of 0 or more.
    if (enemy != nullptr) {
        m_enemyPosition = enemy->getPosition();
        m_enemyCharaNo = enemy->getCharaTag();
        m_enemyFieldId = FMCharacterCore::fieldIdOf(enemy);
    }
    SoundUtil::stopVoice(kForceVoiceChannel);
    m_runner->changeMode(MODE_BATTLE_START);
    setStateId(FM_STATE_GIMMICK_FORCE_ENCOUNT);
    // The yaw is kept because enterBattleResult applies the map's camera preset again and then
    // turns the camera back to this angle.
    if (const FMFieldCamera* camera = FMGlobal::getFieldCamera())
        if (CameraCFieldMap* controller = camera->getFieldMapController())
            m_cameraYaw = controller->getYaw();
}

bool FMStateGimmickForceEncount::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    // The end of the state is signalled through setDone by the modes, not by the return value,
    // which is true on every call.
    m_runner->update(dt);
    return true;
}

bool FMStateGimmickForceEncount::render() {
    m_runner->draw();
    return true;
}

void FMStateGimmickForceEncount::draw() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}

void FMStateGimmickForceEncount::enterUnused() {}

void FMStateGimmickForceEncount::enterBattleStart() {
    startFieldBattle(encountRow, firstStrikeKind, m_result.get());
}

// Nothing is waited for here: the first update moves on, and enterBattleResult reads m_result as
// soon as it is entered.
int32_t FMStateGimmickForceEncount::updateBattleStart(float) {
    m_runner->changeMode(MODE_BATTLE_RESULT);
    return 0;
}

// Does the whole aftermath in one step: camera, characters, enemy removal, fade and follow-up
// event. Results 2 and 3 clear m_won and keep the enemy; result 0 and unlisted values leave m_won
// as it was and remove the enemy.
void FMStateGimmickForceEncount::enterBattleResult() {
    bool removeEnemy = true;
    UserDataEvent::setFlagValue(kForceGameOverFlag, 0);
    FMFieldBattleLog::noteResult(encountRow, m_result->getResult());
    FMICharacter* player = FMGlobal::getPlayer();
    FMCharacterCore* characters = FMGlobal::getCharacterCore();
    // The enemy is found again by its field id: the pointer of the request may be gone.
    FMICharacter* found = characters != nullptr && m_enemyFieldId >= 0 ? characters->findByFieldId(m_enemyFieldId)
                                                                       : nullptr;

    if (FMFieldCamera* camera = FMGlobal::getFieldCamera(); camera != nullptr && camera->hasController()) {
        camera->setControllerType(FMWorld::kFieldMapController);
        if (CameraCFieldMap* controller = camera->getFieldMapController()) {
            controller->applyPreset(getCurrentFieldMapId());
            if (player != nullptr)
                controller->setTargetId(player->getCharaTag(), 0);
            // The yaw is set after the preset and the target, so that neither of them can override
            // the saved angle.
            controller->setYaw(m_cameraYaw);
            setFieldCameraControl(*controller, true);
        }
        if (FMWorld* world = FMWorld::getInstance())
            world->followPlayerWithCamera(true);
        requestFieldRepeat();
    }
    standStill(player);
    standStill(found);

    switch (m_result->getResult()) {
    case 0:
        if (auto* user = dynamic_cast<FMPlayer*>(player))
            user->startFlash();
        break;
    case 2:
        m_won = false;
        removeEnemy = false;
        FieldTransition::setPendingAction(0, 0);
        break;
    // Result 3 puts the enemy back where it stood at initialize and moves the player to the
    // gimmick's place. If there is no gimmick index, no registered lookup or no place found, the
    // player stays where it is. The yaw comes in degrees, so 90 is set as about 1.571 radians.
    case 3: {
        m_won = false;
        removeEnemy = false;
        if (found != nullptr)
            found->setPosition(m_enemyPosition);
        Vector3 place;
        float yawDegrees = 0.0f;
        const auto lookup = fieldGimmickServices().findGimmickParameterPlace;
        if (player != nullptr && gimmickIndex >= 0 && lookup != nullptr && lookup(gimmickIndex, place, yawDegrees)) {
            player->setPosition(place);
            player->setRotationY(yawDegrees * kFieldDegToRad);
        }
        if (auto* user = dynamic_cast<FMPlayer*>(player))
            user->startFlash();
        break;
    }
    default:
        break;
    }

    // found can be set only when characters was, so the removal needs no null test of its own.
    if (removeEnemy) {
        if (found != nullptr)
            characters->removeEnemyByFieldId(m_enemyFieldId, FMCharacterCore::kEnemyDefeated);
    } else if (found != nullptr) {
        found->unsetEmotionIcon();
    }
    if (FMWorld* world = FMWorld::getInstance())
        world->startContrast(CONTRAST_MODE_WHITE_IN, kContrastSeconds);
    if (!m_won)
        requestLoseOrDrawEvent(*this, m_result->getResult(), encountRow);
}

// The aftermath was finished on entry, so this only picks the way on: a win goes through the kill
// event, any other outcome ends the state.
int32_t FMStateGimmickForceEncount::updateBattleResult(float) {
    if (m_won)
        m_runner->changeMode(MODE_KILL_EVENT);
    else
        setDone(true);
    return 0;
}

void FMStateGimmickForceEncount::enterKillEvent() {
    requestKillEvent(*this, encountRow);
}

int32_t FMStateGimmickForceEncount::updateKillEvent(float) {
    setDone(true);
    return 0;
}
